/*
 * Checks the page's input and turns it into the selection that builders read. CheckReportSelection
 * stops at the first failed check and returns just its error text; otherwise it copies the ticked
 * rows, pads the time edits and derives start and end from them. The other helpers print or adjust
 * that result, or, like firstRows, lead from an id back to its ticked person.
 */
#include "reports/reportselection.h"

#include <QSet>

#include <algorithm>

namespace vessar::reports {

namespace {

// A number outside the range is clamped, not refused: with max 23, "99" gives 23 and "-5" gives 0,
// so the QTime built from it stays valid.
int number(const QString& text, int max)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::clamp(v, 0, max) : 0;
}

} // namespace

QString ReportPerson::fullName() const
{
    return cells.value(PeopleSurname) + QLatin1Char(' ') + cells.value(PeopleFirstName) + QLatin1Char(' ')
        + cells.value(PeoplePatronymic);
}

QString ReportSelection::periodLine() const
{
    const auto d = [](const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); };
    return QStringLiteral("период c ") + d(period.startDate) + QLatin1Char(' ') + period.startHour + QLatin1Char(':')
        + period.startMinute + QStringLiteral(" по ") + d(period.endDate) + QLatin1Char(' ') + period.endHour
        + QLatin1Char(':') + period.endMinute;
}

// The pointers lead into people, so the hash must not outlive this selection or a change to that
// list.
QHash<QString, const ReportPerson*> ReportSelection::firstRows() const
{
    QHash<QString, const ReportPerson*> out;
    if (listIds.isEmpty()) {
        for (const ReportPerson& p : people)
            if (!out.contains(p.idText()))
                out.insert(p.idText(), &p);
        return out;
    }
    QHash<int, const ReportPerson*> byRow;
    for (const ReportPerson& p : people)
        if (!byRow.contains(p.row))
            byRow.insert(p.row, &p);
    QSet<QString> seen;
    for (qsizetype i = 0; i < listIds.size(); ++i) {
        if (seen.contains(listIds[i]))
            continue;
        // Marked before the tick is looked up: with id 7 in rows 1 and 3 and only row 3 ticked,
        // row 1 claims the id and 7 gets no entry.
        seen.insert(listIds[i]);
        // ReportPerson::row counts from 1, i from 0.
        if (const ReportPerson* p = byRow.value(int(i) + 1))
            out.insert(listIds[i], p);
    }
    return out;
}

QString PadReportTimeEdit(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("00");
    if (text.size() == 1)
        return QLatin1Char('0') + text;
    return text;
}

bool ReportPeriodInOrder(const ReportPeriodInput& in)
{
    if (in.startDate != in.endDate)
        return in.startDate < in.endDate;
    const int sh = number(in.startHour, 23), eh = number(in.endHour, 23);
    if (sh != eh)
        return sh < eh;
    // Equal times pass: 08:15 to 08:15 on one day still spans 59 seconds, since
    // CheckReportSelection ends the period at second 59.
    return number(in.startMinute, 59) <= number(in.endMinute, 59);
}

SelectionCheck CheckReportSelection(const ReportPageInput& in)
{
    SelectionCheck out;
    if (!ReportPeriodInOrder(in.period)) {
        out.error = QString::fromUtf8(kPeriodOrderText);
        return out;
    }
    ReportSelection s;
    for (int i = 0; i < in.peopleRows.size(); ++i)
        if (in.peopleRows[i].value(PeopleTick) == QLatin1String("+"))
            s.people.push_back(ReportPerson{in.peopleRows[i], i + 1});
    if (s.people.isEmpty()) {
        out.error = QString::fromUtf8(kNoPeopleText);
        return out;
    }
    for (const QStringList& row : in.controllerRows)
        if (row.value(ControllerTick) == QLatin1String("+"))
            s.controllerIds << row.value(ControllerId);
    if (s.controllerIds.isEmpty()) {
        out.error = QString::fromUtf8(kNoControllersText);
        return out;
    }
    s.peopleRows = int(in.peopleRows.size());
    for (const QStringList& row : in.peopleRows)
        s.listIds << row.value(PeopleId);
    s.period = in.period;
    s.period.startHour = PadReportTimeEdit(in.period.startHour);
    s.period.startMinute = PadReportTimeEdit(in.period.startMinute);
    s.period.endHour = PadReportTimeEdit(in.period.endHour);
    s.period.endMinute = PadReportTimeEdit(in.period.endMinute);
    s.start = QDateTime(in.period.startDate,
                        QTime(number(s.period.startHour, 23), number(s.period.startMinute, 59), 0));
    s.end = QDateTime(in.period.endDate, QTime(number(s.period.endHour, 23), number(s.period.endMinute, 59), 59));
    s.options = in.options;
    s.report = in.report;
    out.selection = std::move(s);
    return out;
}

ReportPeriodInput WholeMonthPeriod(const QDate& anyDay)
{
    const QDate first(anyDay.year(), anyDay.month(), 1);
    // A month on from the first day, then one day back, gives the last day at any month length: 1
    // February leads to 1 March, then to 28 or 29 February.
    return {first, QStringLiteral("0"), QStringLiteral("00"), first.addMonths(1).addDays(-1), QStringLiteral("23"),
            QStringLiteral("59")};
}

// Changes start and end alone; period keeps the edits, so periodLine prints the same text as
// before the call.
void ForceWholeMonth(ReportSelection& selection)
{
    const QDate first(selection.start.date().year(), selection.start.date().month(), 1);
    selection.start = QDateTime(first, QTime(0, 0));
    selection.end = QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999));
}

} // namespace vessar::reports
