#pragma once
// "События CSV" (position 5, makeReport2_csv): the rows of the events report, the controllers
// joined strictly, as a text file for other programs: code page 1251, lines ended by CR LF, no
// byte-order signature, one line per event: tab number|full name|time|event|direction|controller|
// (each field followed by "|"). A "|", CR or LF inside a field is written as a blank so that the
// columns stay where the readers of the file expect them.
#include "reports/reportdispatcher.h"
#include "reports/resultgrid.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace vessar::reports {

inline constexpr char kNoEventsText[] = "Событий, удовлетворяющих запросу, не найдено";
inline constexpr char kFileSavedText[] = "Файл успешно сохранен";
inline constexpr char kFileSaveFailedText[] = "Ошибка сохранения файла";
inline constexpr char kSaveCaption[] = "Сохранение";
inline constexpr char kTextFilesFilter[] = "Текстовые документы (*.txt)";

// A field of a "|" file: the text with every "|", CR and LF made a blank, then "|".
QString PipeField(QString text);
// The file's bytes from StringGrid1 of BuildEvents; empty when the grid holds no event row.
QByteArray EventsCsvBytes(const ResultGrid& list);
// Writes the bytes over the file (nothing left of its old contents); false when it failed.
bool WriteEventsCsv(const QString& path, const QByteArray& bytes);
// The save dialog of a report's file: a cancel writes nothing; a name without an extension gets
// defaultSuffix (none when empty); the bytes are written whole and the result is shown
// ("Файл успешно сохранен" / "Ошибка сохранения файла", caption "Сохранение").
void SaveReportFile(const QByteArray& bytes, const QString& filter, const QString& defaultSuffix, QWidget* parent);
// After the rows are read (UI thread): no event gives kNoEventsText; else SaveDialog7 asks for
// the file (a cancel writes nothing) and the result is shown.
void SaveEventsCsv(const ResultGrid& list, QWidget* parent);

void RegisterEventsCsvReport();

} // namespace vessar::reports
