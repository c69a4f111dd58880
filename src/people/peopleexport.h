#pragma once
// Writing the people the users table selects into a file: the catalogue of twenty fields, the
// rows as the export writes them, the delimited text file and the Word (RTF) table. The work
// runs on a worker thread's own connections; the window only shows its progress.
#include "people/userfilters.h"
#include "platform/db/db.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace vessar::people {

// Field positions (1..20) of the catalogue.
enum ExportField : int {
    ExportId = 1, ExportTabNumber, ExportSurname, ExportFirstName, ExportPatronymic, ExportPosition, ExportDepartment,
    ExportDop1, ExportDop2, ExportDop3, ExportDop4, ExportMailing, ExportBalance, ExportPhone, ExportEmail,
    ExportKey1, ExportControlKey1, ExportKey2, ExportControlKey2, ExportPhoto
};
inline constexpr int kExportFieldCount = 20;
// The check box caption of each position (index 0 = position 1).
QStringList ExportFieldCaptions(const QStringList& propertyCaptions);
// Positions ticked when the window opens: 1 to 15.
bool ExportFieldTickedAtStart(int position);

struct ExportRequest {
    QVector<int> fields; // ticked positions, ascending
    SqlConditions conditions;
    bool wiegand = false;  // [dops] keyview3b
    QString photoFolder;   // where "<id>.jpg" files go (the output file's folder)
};

struct ExportSummary {
    int rows = 0;
    int photosNotWritten = 0; // stored photos that could not be decoded or written
};

// The main statement of the export with the conditions appended.
QString ExportQuery(const SqlConditions& conditions);

// Runs the selection and hands each person's values (one per ticked field, in position order)
// to onRow. rowCount gets the number of people before the first row. Key numbers are written
// unsigned (or in the facility-card form); a photo field names the file written beside the
// output, and is empty when the person has none or it could not be written.
ExportSummary CollectExportRows(vessar::db::Session& main, vessar::db::Session& image, const ExportRequest& request,
                                const std::function<void(int rowCount)>& rowCount,
                                const std::function<void(const QStringList& values)>& onRow);

// A balance as the export writes it: in hundredths (rounded half to even, as the import rounds),
// with a decimal comma, without an exponent or trailing zeros ("1000000000000000", "-0,5").
QString BalanceExportText(double balance);

// One line of the text file: the values joined by the delimiter; a value holding the delimiter, a
// double quote or a line break, blanks at an end, or that is an empty text (not a missing value)
// is put in double quotes, its own quotes doubled (RFC 4180), so that a spreadsheet and the
// people import read it back as it was.
QString ExportTextLine(const QStringList& values, QChar delimiter);

// The text export: UTF-8 without a byte-order mark, CR LF after every line. The file is written
// under a temporary name and takes the chosen name only when complete, so a failed export leaves
// no half file (and an old file of that name unchanged). progress gets the rows written.
ExportSummary ExportPeopleToText(vessar::db::Session& main, vessar::db::Session& image, const ExportRequest& request,
                                 QChar delimiter, const QString& fileName, const std::function<void(int, int)>& progress,
                                 QString* error);

// "%d мин. %.2d сек." of whole seconds.
QString ExportDurationText(qint64 seconds);
// The closing box's text.
QString ExportSummaryText(const ExportSummary& summary, qint64 seconds);

// An RTF document holding one table (cells as text, non-ASCII as Unicode escapes).
QByteArray RtfTable(const QVector<QStringList>& rows);

} // namespace vessar::people
