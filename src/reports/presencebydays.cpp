/*
 * Turns a person's passes into hours spent inside per calendar day and puts them out as a preview,
 * a text file or an XML file. The passes of the selected people are read together, cut to the
 * period and handed person by person to a row maker, whose rows form one grid. The layout and both
 * file writers start from that grid, so they share its shape: dates in row 0, the person's fields
 * joined by "|" in column 0, one day in each further column. The cell text "0" is also a signal:
 * the dropping of empty people and the text writer compare with it literally.
 */
#include "reports/presencebydays.h"

#include "platform/text/cp1251.h"
#include "reports/daycrosstablayouts.h"
#include "reports/eventscsv.h"
#include "reports/reportoptions.h"

#include <QLocale>

#include <cstdio>

namespace vessar::reports {

namespace {

const QLocale& russian()
{
    // Built on the first call and then reused, since the cells of every person and day go through
    // it.
    static const QLocale l(QLocale::Russian, QLocale::Russia);
    return l;
}

// The cell as a number with two decimals ("24,00", "0,00") appended to `out` as the file's bytes:
// below a thousand the locale writes the digits with a decimal comma and no group separator,
// which the C formatting gives at a fraction of the cost; larger numbers take the locale's form.
void appendTwoDecimals(QByteArray& out, const QString& cell)
{
    QString number = cell;
    const double value = number.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    if (!(value > -1000 && value < 1000)) {
        out += vessar::text::toCp1251(russian().toString(value, 'f', 2));
        return;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.2f", value);
    // The decimal point becomes a comma and other characters pass unchanged: 2.75 leaves as
    // "2,75", 24 as "24,00".
    for (int i = 0; i < n; ++i)
        out += text[i] == '.' ? ',' : text[i];
}

// & < > " as entities.
QString xmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

} // namespace

QString PresenceHoursText(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("0");
    // 9900 s / 3600 gives "2,75". Group separators are taken out because appendTwoDecimals parses
    // this text again and could not read a number containing them.
    QString text = russian().toString(double(seconds) / 3600.0, 'g', 15);
    text.remove(russian().groupSeparator());
    return text;
}

QStringList PresenceDayCells(const QVector<PassRow>& passes, QDate first, QDate last, bool openPeriods)
{
    // Both end days count, so a period with first equal to last has one cell.
    const int days = int(first.daysTo(last)) + 1;
    QStringList cells;
    for (int d = 0; d < days; ++d)
        cells << QStringLiteral("0");
    // A day outside first..last is ignored, so the walk may write without checking its dates.
    auto put = [&](QDate day, const QString& text) {
        const qint64 i = first.daysTo(day);
        if (i >= 0 && i < days)
            cells[int(i)] = text;
    };
    // The walk counts in milliseconds since the epoch: each pass's time and each midnight of the
    // period converted once instead of at every comparison and difference (a local time converts
    // through the system's time zone each time). Whole seconds are cut as QDateTime::secsTo cuts them.
    QVector<qint64> midnights(days + 1);
    // One midnight more than there are days: the last one closes a stay that is cut at the end of
    // the last day.
    for (int d = 0; d <= days; ++d)
        midnights[d] = QDateTime(first.addDays(d), QTime(0, 0)).toMSecsSinceEpoch();
    auto midnight = [&](QDate day) {
        const qint64 i = first.daysTo(day);
        return i >= 0 && i <= days ? midnights[int(i)] : QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    };
    // Starting at the first day, not at the first pass, lets the day change below also fill the
    // days before that pass with "0".
    QDate current = first;
    qint64 seconds = 0;
    bool inside = false; // an entry is open
    qint64 entry = 0;
    int passesToday = 0;
    for (const PassRow& p : passes) {
        const QDate day = p.dt.date();
        const qint64 at = p.dt.isValid() ? p.dt.toMSecsSinceEpoch() : 0;
        const bool exit = !p.entry();
        // A new day first settles the one before it. Entry on the 1st at 22:00, exit on the 3rd at
        // 02:00: the 1st gets 7200 s, "2"; the 2nd gets "24"; the entry moves to midnight of the
        // 3rd, and the exit then adds another 7200 s.
        if (day != current) {
            // A stay that goes on over midnight counts to midnight, and the days it spans whole
            // are spent inside; one broken off by a later entry counts nothing after midnight.
            const bool through = inside && exit;
            if (through)
                seconds += (midnight(current.addDays(1)) - entry) / 1000;
            put(current, PresenceHoursText(seconds));
            for (QDate d = current.addDays(1); d < day; d = d.addDays(1))
                put(d, through ? QStringLiteral("24") : QStringLiteral("0"));
            seconds = 0;
            passesToday = 0;
            // Moved even when the next pass is another entry; that entry then replaces this
            // midnight below, so nothing is counted from it.
            if (inside)
                entry = midnight(day);
            current = day;
        }
        ++passesToday;
        // Replaces an entry that is still open: entries at 08:00 and 08:05 with an exit at 09:00
        // count 55 minutes.
        if (!exit) {
            inside = true;
            entry = at;
            continue;
        }
        // Holds for an exit that is the first pass of the first day: at 08:30 with openPeriods it
        // gives 30600 s, "8,5". On a later day an exit without an open entry matches neither
        // branch and adds nothing.
        if (passesToday == 1 && day == first) {
            // Inside when the period began: counted from midnight only with openPeriods.
            if (openPeriods)
                seconds = (at - midnight(day)) / 1000;
            inside = false;
        } else if (inside) {
            seconds += (at - entry) / 1000;
            inside = false;
        }
    }
    // The loop settles a day when the next one begins, so the last day is still unwritten here. A
    // last entry at 18:00 gives "6" for its day with openPeriods and "24" after it. Without
    // passes, current is still the first day and all cells become "0".
    const bool open = inside && openPeriods;
    if (open)
        seconds += (midnight(current.addDays(1)) - entry) / 1000;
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
    // The empty first cell stands over the column of person fields, so a date has the same column
    // number as its cells below.
    QStringList header{QString()};
    for (QDate d = sel.start.date(); d <= sel.end.date(); d = d.addDays(1))
        header << d.toString(QStringLiteral("dd.MM.yyyy"));
    out.matrix.addRow(header);
    const qint64 start = sel.start.toMSecsSinceEpoch(), end = sel.end.toMSecsSinceEpoch();
    for (const ReportPerson& person : sel.people) {
        // A copy, empty for a person without passes: such a person still gets a row, and the
        // filter below leaves the caller's map untouched.
        QVector<PassRow> passes = all.value(person.id());
        // The period's bounds themselves are outside it.
        passes.removeIf([&](const PassRow& p) {
            const qint64 at = p.dt.toMSecsSinceEpoch(); // once per pass, not once per bound
            return at <= start || at >= end;
        });
        out.matrix.addRow(personRow(person, passes));
        out.people << person.idText();
        if (work.progress)
            work.progress(person.row);
    }
    // A closing call with the full row count, made even when the list of people is empty.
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
        // The order is a contract with the writers, which split this key at "|": number first,
        // then surname, first name and patronymic, then position, department and four properties.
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
    QString head = QStringLiteral("tabnum|name|");
    for (int c = 1; c < header.size(); ++c)
        head += header[c] + QLatin1Char('|');
    QByteArray out = vessar::text::toCp1251(head) + "\r\n";
    for (int r = 1; r < matrix.rowCount(); ++r) {
        // value() gives an empty string for a field that is not there, so a short key still yields
        // both leading columns.
        const QStringList f = matrix.cell(0, r).split(QLatin1Char('|'));
        out += vessar::text::toCp1251(f.value(0) + QLatin1Char('|')
                                      + QStringList{f.value(1), f.value(2), f.value(3)}.join(QLatin1Char(' ')) + QLatin1Char('|'));
        for (int c = 1; c < header.size(); ++c) {
            const QString& cell = matrix.cell(c, r);
            // No time is written as a bare "0", while a short stay keeps its decimals: 10 s are
            // 0.0028 hours and appear as "0,00".
            if (cell == QLatin1String("0"))
                out += '0';
            else
                appendTwoDecimals(out, cell);
            out += '|';
        }
        out += "\r\n";
    }
    return out;
}

QByteArray PresenceByDaysXml(const ResultGrid& matrix)
{
    static const char* const names[] = {"Фамилия",   "Имя",       "Отчество",  "ТабельныйНомер",
                                        "Должность", "Подразделение", "Свойство1", "Свойство2",
                                        "Свойство3", "Свойство4"};
    // Parallel to names: element i takes key field fieldOf[i]. The surname (field 1) comes first
    // and the tab number (field 0) fourth, so both arrays must change together.
    static const int fieldOf[] = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9};
    auto bytes = [](const char* utf8) { return vessar::text::toCp1251(QString::fromUtf8(utf8)); };
    // Each person's ten field lines are the same on every day: made once.
    QVector<QByteArray> fieldLines;
    for (int r = 1; r < matrix.rowCount(); ++r) {
        const QStringList fields = matrix.cell(0, r).split(QLatin1Char('|'));
        QByteArray lines;
        for (int i = 0; i < 10; ++i) {
            const QByteArray name = bytes(names[i]);
            lines += "      <" + name + '>' + vessar::text::toCp1251(xmlEscaped(fields.value(fieldOf[i]))) + "</" + name
                + ">\r\n";
        }
        // Entry r - 1 belongs to grid row r, because row 0 holds the dates; the day loop below
        // relies on this offset.
        fieldLines << lines;
    }
    const QByteArray person = bytes("    <Сотрудник Нпп=\""), time = bytes("      <ВремяПрисутствия>"),
                     personEnd = bytes("</ВремяПрисутствия>\r\n    </Сотрудник>\r\n");
    QByteArray out = bytes("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ВыгрузкаДанных>\r\n");
    const QStringList& header = matrix.row(0);
    // A size estimate for reserve: if it is too low, the array merely grows again.
    qsizetype perDay = 0;
    for (const QByteArray& lines : fieldLines)
        perDay += lines.size() + 120;
    out.reserve(out.size() + perDay * (header.size() - 1) + 64);
    for (int c = 1; c < header.size(); ++c) {
        const QString& d = header[c]; // dd.mm.yyyy
        // "05.03.2024" becomes "2024-03-05"; the fixed positions depend on the dd.MM.yyyy header
        // of BuildDayMatrixFrom.
        const QString iso = d.mid(6, 4) + QLatin1Char('-') + d.mid(3, 2) + QLatin1Char('-') + d.mid(0, 2);
        out += bytes("  <ДанныеСотрудников ДатаФормирования=\"") + vessar::text::toCp1251(xmlEscaped(iso)) + "\">\r\n";
        for (int r = 1; r < matrix.rowCount(); ++r) {
            // The number is the grid row, so it starts again at 1 on each day and a person keeps
            // the same one throughout.
            out += person + QByteArray::number(r) + "\">\r\n" + fieldLines[r - 1] + time;
            appendTwoDecimals(out, matrix.cell(c, r));
            out += personEnd;
        }
        out += bytes("  </ДанныеСотрудников>\r\n");
    }
    out += bytes("</ВыгрузкаДанных>\r\n");
    return out;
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
        // The pointer form of any_cast returns null instead of throwing when the selection holds
        // no options of this type; decimal hours are then used.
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
    // kind is captured by value because the lambda outlives this call.
    b.finish = [kind](const ReportResult& r, const ReportSelection&, QWidget* parent) {
        SavePresenceByDays(r.matrix, kind, parent);
    };
    return b;
}

} // namespace vessar::reports
