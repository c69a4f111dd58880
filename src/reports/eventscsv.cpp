/*
 * Flattens the events grid into "|" separated text and saves it to a file the user picks. The grid
 * alternates person rows and event rows; EventsCsvBytes repeats the person's fields before every
 * event, SaveEventsCsv stops if nothing came out, and SaveReportFile asks for the path, writes and
 * reports the result.
 */
#include "reports/eventscsv.h"

#include "platform/dialogs/messages.h"
#include "platform/text/cp1251.h"
#include "reports/eventsreport.h"
#include "reports/log.h"

#include <QFileInfo>
#include <QSaveFile>

namespace vessar::reports {

QString PipeField(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return text + QLatin1Char('|');
}

QByteArray EventsCsvBytes(const ResultGrid& list)
{
    QString text;
    // Tab number and name of the latest person row. A person without events only replaces it and
    // gives no line.
    QString prefix;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (list.cell(2, row) == QLatin1String(kPersonRowMark)) {
            prefix = PipeField(list.cell(0, row)) + PipeField(list.cell(1, row));
            continue;
        }
        text += prefix;
        for (int col = 0; col < 4; ++col)
            text += PipeField(list.cell(col, row));
        text += QStringLiteral("\r\n");
    }
    return vessar::text::toCp1251(text);
}

bool WriteEventsCsv(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves the old file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCWarning(lcReports) << "events file not written:" << path << file.errorString();
        return false;
    }
    return true;
}

void SaveReportFile(const QByteArray& bytes, const QString& filter, const QString& defaultSuffix, QWidget* parent)
{
    using namespace vessar::ui;
    QString path = saveFileName(QStringLiteral("Сохранить как"), {}, filter, parent);
    if (path.isEmpty())
        return;
    // Only a name without any suffix is extended: with "txt", "list" becomes "list.txt" while
    // "list.v2" stays.
    if (!defaultSuffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + defaultSuffix;
    if (WriteEventsCsv(path, bytes))
        message(QString::fromUtf8(kFileSavedText), QString::fromUtf8(kSaveCaption), Icon::Information, {Button::Ok},
                Button::Ok, parent);
    else
        message(QString::fromUtf8(kFileSaveFailedText), QString::fromUtf8(kSaveCaption), Icon::Critical, {Button::Ok},
                Button::Ok, parent);
}

void SaveEventsCsv(const ResultGrid& list, QWidget* parent)
{
    const QByteArray bytes = EventsCsvBytes(list);
    if (bytes.isEmpty()) {
        vessar::ui::message(QString::fromUtf8(kNoEventsText), {}, vessar::ui::Icon::None, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, parent);
        return;
    }
    SaveReportFile(bytes, QString::fromUtf8(kTextFilesFilter), {}, parent);
}

void RegisterEventsCsvReport()
{
    ReportBuilder b;
    // true joins the controllers strictly, so events whose controller has no fb_dvs row are left
    // out.
    b.build = [](ReportWork& w) { return BuildEvents(w, true); };
    b.finish = [](const ReportResult& r, const ReportSelection&, QWidget* parent) { SaveEventsCsv(r.list, parent); };
    RegisterReportBuilder(5, std::move(b));
}

} // namespace vessar::reports
