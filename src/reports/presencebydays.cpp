#include "reports/presencebydays.h"

#include "platform/text/cp1251.h"
#include "reports/daycrosstablayouts.h"
#include "reports/eventscsv.h"
#include "reports/reportoptions.h"

#include <QLocale>

#include <optional>

namespace vessar::reports {

namespace {

const QLocale& russian()
{
    static const QLocale l(QLocale::Russian, QLocale::Russia);
    return l;
}

QDateTime midnightAfter(QDate day) { return QDateTime(day.addDays(1), QTime(0, 0)); }

// The cell as a number with two decimals ("24,00", "0,00").
QString twoDecimals(const QString& cell)
{
    QString number = cell;
    return russian().toString(number.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(), 'f', 2);
}

// & < > " as entities.
QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

QString PresenceHoursText(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("0");
    QString text = russian().toString(double(seconds) / 3600.0, 'g', 15);
    text.remove(russian().groupSeparator());
    return text;
}

QStringList PresenceDayCells(const QVector<PassRow>& passes, QDate first, QDate last, bool openPeriods)
{
    const int days = int(first.daysTo(last)) + 1;
    QStringList cells;
    for (int d = 0; d < days; ++d)
        cells << QStringLiteral("0");
    auto put = [&](QDate day, const QString& text) {
        const qint64 i = first.daysTo(day);
        if (i >= 0 && i < days)
            cells[int(i)] = text;
    };
    QDate current = first;
    qint64 seconds = 0;
    std::optional<QDateTime> entry;
    int passesToday = 0;
    for (const PassRow& p : passes) {
        const QDate day = p.dt.date();
        const bool exit = !p.entry();
        if (day != current) {
            // A stay that goes on over midnight counts to midnight, and the days it spans whole
            // are spent inside; one broken off by a later entry counts nothing after midnight.
            const bool through = entry && exit;
            if (through)
                seconds += entry->secsTo(midnightAfter(current));
            put(current, PresenceHoursText(seconds));
            for (QDate d = current.addDays(1); d < day; d = d.addDays(1))
                put(d, through ? QStringLiteral("24") : QStringLiteral("0"));
            seconds = 0;
            passesToday = 0;
            if (entry)
                entry = QDateTime(day, QTime(0, 0));
            current = day;
        }
        ++passesToday;
        if (!exit) {
            entry = p.dt;
            continue;
        }
        if (passesToday == 1 && day == first) {
            // Inside when the period began: counted from midnight only with openPeriods.
            if (openPeriods)
                seconds = QDateTime(day, QTime(0, 0)).secsTo(p.dt);
            entry.reset();
        } else if (entry) {
            seconds += entry->secsTo(p.dt);
            entry.reset();
        }
    }
    const bool open = entry && openPeriods;
    if (open)
        seconds += entry->secsTo(midnightAfter(current));
    put(current, PresenceHoursText(seconds));
    for (QDate d = current.addDays(1); d <= last; d = d.addDays(1))
        put(d, open ? QStringLiteral("24") : QStringLiteral("0"));
    return cells;
}

ReportResult BuildDayMatrix(ReportWork& work, const DayRowMaker& personRow)
{
    return BuildDayMatrixFrom(work, ReadPassesByPerson(work.db, work.selection, work.archiveTables), personRow);
}

ReportResult BuildDayMatrixFrom(ReportWork& work, const PassesByPerson& all, const DayRowMaker& personRow)
{
    const ReportSelection& sel = work.selection;
    ReportResult out;
    QStringList header{QString()};
    for (QDate d = sel.start.date(); d <= sel.end.date(); d = d.addDays(1))
        header << d.toString(QStringLiteral("dd.MM.yyyy"));
    out.matrix.addRow(header);
    for (const ReportPerson& person : sel.people) {
        QVector<PassRow> passes = all.value(person.id());
        // The period's bounds themselves are outside it.
        passes.removeIf([&](const PassRow& p) { return p.dt <= sel.start || p.dt >= sel.end; });
        out.matrix.addRow(personRow(person, passes));
        out.people << person.idText();
        if (work.progress)
            work.progress(person.row);
    }
    if (work.progress)
        work.progress(sel.peopleRows);
    return out;
}

ReportResult BuildPresenceByDays(ReportWork& work)
{
    return BuildPresenceByDaysFrom(work, ReadPassesByPerson(work.db, work.selection, work.archiveTables));
}

ReportResult BuildPresenceByDaysFrom(ReportWork& work, const PassesByPerson& all)
{
    const ReportSelection& sel = work.selection;
    ReportResult out = BuildDayMatrixFrom(work, all, [&](const ReportPerson& person, const QVector<PassRow>& passes) {
        QString key;
        for (int col : {int(PeopleTabNumber), int(PeopleSurname), int(PeopleFirstName), int(PeoplePatronymic),
                        int(PeoplePosition), int(PeopleDepartment), int(PeopleProperty1), PeopleProperty1 + 1,
                        PeopleProperty1 + 2, PeopleProperty1 + 3})
            key += PipeField(person.cells.value(col));
        return QStringList{key} + PresenceDayCells(passes, sel.start.date(), sel.end.date(), sel.options.openPeriods);
    });
    if (sel.options.skipEmpty)
        DayCrossTabLayouts::dropEmptyPeople(out.matrix, [](const QString& cell) { return cell == QLatin1String("0"); });
    return out;
}

QByteArray PresenceByDaysText(const ResultGrid& matrix)
{
    const QStringList& header = matrix.row(0);
    QString text = QStringLiteral("tabnum|name|");
    for (int c = 1; c < header.size(); ++c)
        text += header[c] + QLatin1Char('|');
    text += QStringLiteral("\r\n");
    for (int r = 1; r < matrix.rowCount(); ++r) {
        const QStringList f = matrix.cell(0, r).split(QLatin1Char('|'));
        text += f.value(0) + QLatin1Char('|') + QStringList{f.value(1), f.value(2), f.value(3)}.join(QLatin1Char(' '))
            + QLatin1Char('|');
        for (int c = 1; c < header.size(); ++c) {
            const QString cell = matrix.cell(c, r);
            text += (cell == QLatin1String("0") ? cell : twoDecimals(cell)) + QLatin1Char('|');
        }
        text += QStringLiteral("\r\n");
    }
    return vessar::text::toCp1251(text);
}

QByteArray PresenceByDaysXml(const ResultGrid& matrix)
{
    static const char* const names[] = {"Фамилия",   "Имя",       "Отчество",  "ТабельныйНомер",
                                        "Должность", "Подразделение", "Свойство1", "Свойство2",
                                        "Свойство3", "Свойство4"};
    static const int fieldOf[] = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9};
    QVector<QStringList> fields;
    for (int r = 1; r < matrix.rowCount(); ++r)
        fields << matrix.cell(0, r).split(QLatin1Char('|'));
    const QString nl = QStringLiteral("\r\n");
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + nl
        + QStringLiteral("<ВыгрузкаДанных>") + nl;
    const QStringList& header = matrix.row(0);
    for (int c = 1; c < header.size(); ++c) {
        const QString& d = header[c]; // dd.mm.yyyy
        const QString iso = d.mid(6, 4) + QLatin1Char('-') + d.mid(3, 2) + QLatin1Char('-') + d.mid(0, 2);
        x += QStringLiteral("  <ДанныеСотрудников ДатаФормирования=\"") + xmlEscaped(iso) + QStringLiteral("\">") + nl;
        for (int r = 1; r < matrix.rowCount(); ++r) {
            x += QStringLiteral("    <Сотрудник Нпп=\"%1\">").arg(r) + nl;
            for (int i = 0; i < 10; ++i) {
                const QString name = QString::fromUtf8(names[i]);
                x += QStringLiteral("      <") + name + QLatin1Char('>') + xmlEscaped(fields[r - 1].value(fieldOf[i]))
                    + QStringLiteral("</") + name + QLatin1Char('>') + nl;
            }
            x += QStringLiteral("      <ВремяПрисутствия>") + twoDecimals(matrix.cell(c, r))
                + QStringLiteral("</ВремяПрисутствия>") + nl;
            x += QStringLiteral("    </Сотрудник>") + nl;
        }
        x += QStringLiteral("  </ДанныеСотрудников>") + nl;
    }
    x += QStringLiteral("</ВыгрузкаДанных>") + nl;
    return vessar::text::toCp1251(x);
}

void SavePresenceByDays(const ResultGrid& matrix, PresenceFile kind, QWidget* parent)
{
    if (kind == PresenceFile::Xml)
        SaveReportFile(PresenceByDaysXml(matrix), QStringLiteral("XML-документы (*.xml)"), QStringLiteral("xml"), parent);
    else
        SaveReportFile(PresenceByDaysText(matrix), QString::fromUtf8(kTextFilesFilter), QStringLiteral("txt"), parent);
}

ReportBuilder PresenceByDaysReport()
{
    ReportBuilder b;
    b.build = BuildPresenceByDays;
    b.layout = [](const ReportResult& r, const ReportSelection& s) {
        const auto* options = std::any_cast<PresenceByDaysOptions>(&s.builderOptions);
        return DayCrossTabLayouts::presence({r.matrix, s.periodLine(), s.options.skipEmpty, s.options.noPageBreaks},
                                            options ? options->numberFormat : kDecimalHours);
    };
    b.previewTitle = QStringLiteral("Отчет \"время присутствия (с разбивкой по дням)\"");
    return b;
}

ReportBuilder PresenceByDaysFile(PresenceFile kind)
{
    ReportBuilder b;
    b.build = BuildPresenceByDays;
    b.finish = [kind](const ReportResult& r, const ReportSelection&, QWidget* parent) {
        SavePresenceByDays(r.matrix, kind, parent);
    };
    return b;
}

} // namespace vessar::reports
