/*
 * Reduces journal passes to a first entry and last exit per person and date, measures both against
 * a schedule or a fixed time range, and fills report matrices with the result. ReadLatenessDays
 * gathers the days, MeasureLateness turns one pass into a lateness text, and the builders write
 * either a cell per date or totals per person. Row 0 of a matrix is reserved for dates or blanks,
 * so people start at row 1 and out.people runs one index behind. LatenessBriefLayout reads its
 * matrix by column number, so it has to change together with BuildLatenessBrief.
 */
#include "reports/latenessreports.h"

#include "platform/db/russianorder.h"
#include "platform/report/reportengine.h"
#include "reports/listlook.h"
#include "reports/memoindex.h"
#include "reports/passquery.h"

#include <QSet>

#include <tuple>

namespace vessar::reports {

namespace {

// The hour has no leading zero (8:05:00), unlike the two-digit hours of the lateness text printed
// beside it.
QString lrTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("H:mm:ss"));
}

// The selection over whole days: the times of day of the period do not restrict these reports.
ReportSelection lrWholeDays(const ReportSelection& s)
{
    ReportSelection out = s;
    out.start = QDateTime(s.start.date(), QTime(0, 0));
    // The end reaches the last millisecond of the day, so a pass at 23:59:59 on the final date
    // still counts. Only the copy is changed; the caller's selection keeps its times.
    out.end = QDateTime(s.end.date(), QTime(23, 59, 59, 999));
    return out;
}

QStringList lrDateRow(const ReportSelection& s)
{
    // The empty first cell keeps column 0 free for the person key, so the n-th date sits in column
    // n. Both end dates are included: 1 to 3 March gives four cells, in step with dayCount in the
    // builders.
    QStringList row{QString()};
    for (QDate d = s.start.date(); d <= s.end.date(); d = d.addDays(1))
        row << d.toString(QStringLiteral("dd.MM.yyyy"));
    return row;
}

void lrProgressTo(ReportWork& work, int n)
{
    // The callback is optional; without one the report is built with no progress shown.
    if (work.progress)
        work.progress(n);
}

} // namespace

QString LatenessPeriodLine(const ReportSelection& s)
{
    return QStringLiteral("период c ") + s.start.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" по ")
        + s.end.date().toString(QStringLiteral("dd.MM.yyyy"));
}

LatenessDays ReadLatenessDays(ReportWork& work)
{
    const ReportSelection sel = lrWholeDays(work.selection);
    PassQuery q;
    // The row handler below reads these columns by position (0 usr, 1 dt, 2 evn, 5 dvs, 7 vor), so
    // a change in this list must be carried over there.
    q.columns = QStringLiteral("a.usr,a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor");
    q.wholeDays = true;
    q.person = PersonScope::Any;
    // Person first, then time. The handler relies on both: a person's rows must be contiguous for
    // the change of usr to be noticed once, and times must rise for the last row written to be the
    // latest exit.
    q.orderBy = QStringLiteral("1, 2");
    const PassStatement st = BuildPassStatement(q, sel, work.archiveTables);
    QSet<qint64> ticked;
    for (const ReportPerson& p : sel.people)
        ticked.insert(p.id());
    LatenessDays out;
    qint64 current = -1;
    bool keep = false;
    // Points into the hash at the current person's days. It stays valid because the hash only
    // gains an element when the person changes, and the pointer is taken anew at that moment.
    QMap<QDate, LatenessDay>* days = nullptr;
    ReadJournalRows(work.db, st, [&](const vessar::db::Row& row) {
        const qint64 usr = row.value(0).toLongLong();
        if (usr != current) {
            current = usr;
            keep = ticked.contains(usr);
            days = keep ? &out[usr] : nullptr;
        }
        // Returning true goes on to the next row; people who are not ticked are passed over here
        // and get no element in the result.
        if (!keep)
            return true;
        const QDateTime dt = row.value(1).toDateTime();
        const QString dvs = row.value(5).toString().trimmed();
        const int vor = row.value(7).isNull() ? 0 : row.value(7).toInt();
        LatenessDay& day = (*days)[dt.date()];
        // Whatever PassIsEntry does not accept counts as an exit. Passes in at 8:00, out at 12:00,
        // in at 13:00 and out at 18:00 leave firstEntry 8:00 and lastExit 18:00; the break between
        // them is not measured.
        if (PassIsEntry(row.value(2).toInt(), vor)) {
            if (!day.firstEntry || dt < *day.firstEntry) {
                day.firstEntry = dt;
                day.entryController = dvs;
            }
        } else {
            day.lastExit = dt;
            day.exitController = dvs;
        }
        day.lastController = dvs;
        return true;
    });
    return out;
}

QString MeasureLateness(int basis, int position, const LatenessTables& tables, const PersonSchedules& schedules,
                        qint64 person, const QString& controller, const QString& kind, const QDateTime& pass,
                        const QString& noRow)
{
    // The range basis needs no person, controller or tables, so it is settled before any schedule
    // lookup and never returns noRow.
    if (basis == BasisRange)
        return rangelateness(position, kind, pass);
    const std::optional<QString> graph = schedules.scheduleFor(person, pass.date().year(), controller);
    if (!graph)
        return noRow;
    // An empty text means nothing to report, which differs from noRow: here the person has a
    // schedule, but one that is exempt from measuring.
    if (*graph == QLatin1String(kAlwaysSchedule))
        return {};
    return schedulelateness(tables, *graph, kind, pass);
}

// The caller must pass an empty a when the day has no entry and an empty b when it has no exit;
// the dereferences below rest on that. An entry at 8:15:00 with a "(00:15)" and no exit gives
// "8:15:00 (00:15)", a line break and "-". When both passes exist and only one text is filled,
// both times are still printed. Two empty texts give an empty cell, even if the day has passes.
QString LatenessCell(const LatenessDay& day, const QString& a, const QString& b)
{
    static const QString crlf = QStringLiteral("\r\n");
    if (!day.firstEntry && !b.isEmpty())
        return QStringLiteral("-") + crlf + lrTimeText(*day.lastExit) + QLatin1Char(' ') + b;
    if (!day.lastExit && !a.isEmpty())
        return lrTimeText(*day.firstEntry) + QLatin1Char(' ') + a + crlf + QStringLiteral("-");
    if (!a.isEmpty() || !b.isEmpty())
        return lrTimeText(*day.firstEntry) + QLatin1Char(' ') + a + crlf + lrTimeText(*day.lastExit) + QLatin1Char(' ') + b;
    return {};
}

namespace {

struct lrMeasure {
    LatenessTables tables;
    PersonSchedules schedules;
};

// Loads the tables for the two schedule bases only; for the range basis both members stay empty,
// as MeasureLateness does not touch them. The loaded tables are also stored as the shared copy,
// replacing what an earlier report left there.
lrMeasure lrPrepareMeasure(ReportWork& work, int basis)
{
    lrMeasure m;
    if (basis == BasisAccessSchedules || basis == BasisReportSchedules) {
        m.tables = LoadLatenessTables(work.db, basis);
        m.schedules = PersonSchedules::load(work.db, basis);
        StoreSharedLatenessTables(m.tables);
    }
    return m;
}

} // namespace

// Person rows are added first and their day cells filled in a second walk over sel.people in the
// same order, so the row counter must keep step with that order.
ReportResult BuildLatenessByDays(ReportWork& work, const LatenessOptions& o)
{
    const ReportSelection& sel = work.selection;
    ReportResult out;
    out.matrix.addRow(lrDateRow(sel));
    for (const ReportPerson& p : sel.people) {
        out.matrix.addRow({p.tabNumber() + QLatin1Char('|') + p.fullName()});
        out.people << p.idText();
    }
    const lrMeasure m = lrPrepareMeasure(work, o.basis);
    const LatenessDays days = ReadLatenessDays(work);
    const QDate first = sel.start.date();
    // daysTo counts the steps between the dates, so one is added to include both ends: 1 to 3
    // March is 2 + 1 = 3 columns.
    const int dayCount = int(first.daysTo(sel.end.date())) + 1;
    const bool controllerKeyed = o.basis == BasisAccessSchedules;
    int row = 0;
    for (const ReportPerson& p : sel.people) {
        ++row;
        const QMap<QDate, LatenessDay> personDays = days.value(p.id());
        for (int c = 1; c <= dayCount; ++c) {
            const auto it = personDays.constFind(first.addDays(c - 1));
            if (it == personDays.constEnd()) {
                out.matrix.setCell(c, row, QStringLiteral("X"));
                continue;
            }
            const LatenessDay& d = *it;
            // With access schedules each pass is looked up on its own controller, so entry and
            // exit of one day may be held against different schedules. The other bases get an
            // empty controller. A missing schedule shows as kNoScheduleRow in the cell.
            const QString a = d.firstEntry ? MeasureLateness(o.basis, o.left, m.tables, m.schedules, p.id(),
                                                             controllerKeyed ? d.entryController : QString(),
                                                             QStringLiteral("min"), *d.firstEntry, QString::fromLatin1(kNoScheduleRow))
                                           : QString();
            const QString b = d.lastExit ? MeasureLateness(o.basis, o.right, m.tables, m.schedules, p.id(),
                                                           controllerKeyed ? d.exitController : QString(),
                                                           QStringLiteral("max"), *d.lastExit, QString::fromLatin1(kNoScheduleRow))
                                         : QString();
            out.matrix.setCell(c, row, LatenessCell(d, a, b));
        }
        lrProgressTo(work, row * dayCount);
    }
    // Every row as wide as the dates.
    for (int r = 1; r < out.matrix.rowCount(); ++r)
        if (out.matrix.row(r).size() <= dayCount)
            out.matrix.setCell(dayCount, r, out.matrix.cell(dayCount, r));
    return out;
}

// Totals per person over the days that have passes. Days without a pass add nothing, and a person
// without any keeps cells 2 to 6 empty, not zero, which the layout uses to tell the two cases
// apart.
ReportResult BuildLatenessBrief(ReportWork& work, const LatenessOptions& o)
{
    const ReportSelection& sel = work.selection;
    ReportResult out;
    out.matrix.addRow(QStringList(7, QString()));
    const lrMeasure m = lrPrepareMeasure(work, o.basis);
    const LatenessDays days = ReadLatenessDays(work);
    const bool controllerKeyed = o.basis == BasisAccessSchedules;
    int row = 0;
    for (const ReportPerson& p : sel.people) {
        ++row;
        QStringList cells{p.tabNumber(), p.fullName(), {}, {}, {}, {}, {}};
        const auto it = days.constFind(p.id());
        if (it != days.constEnd() && !it->isEmpty()) {
            int dayCount = 0, lateDays = 0, earlyDays = 0, lateMinutes = 0, earlyMinutes = 0;
            for (const LatenessDay& d : *it) {
                ++dayCount;
                // Basis 1 looks the schedule up on the scheme of the day's last controller.
                const QString controller = controllerKeyed ? d.lastController : QString();
                if (d.firstEntry) {
                    // Here noRow is an empty string, so a day without a schedule still counts as a
                    // day with passes but adds no lateness.
                    const QString a = MeasureLateness(o.basis, o.left, m.tables, m.schedules, p.id(), controller,
                                                      QStringLiteral("min"), *d.firstEntry, QString());
                    // Only a real "(HH:MM)" text yields minutes; an empty text or a mark such as
                    // "(?3)" gives nullopt and leaves the totals alone. "(00:15)" adds one late
                    // day and 15 minutes.
                    if (const std::optional<int> minutes = LatenessMinutes(a)) {
                        ++lateDays;
                        lateMinutes += *minutes;
                    }
                }
                if (d.lastExit) {
                    const QString b = MeasureLateness(o.basis, o.right, m.tables, m.schedules, p.id(), controller,
                                                      QStringLiteral("max"), *d.lastExit, QString());
                    if (const std::optional<int> minutes = LatenessMinutes(b)) {
                        ++earlyDays;
                        earlyMinutes += *minutes;
                    }
                }
            }
            cells[2] = QString::number(dayCount);
            cells[3] = QString::number(lateDays);
            cells[4] = QString::number(earlyDays);
            cells[5] = QString::number(lateMinutes);
            cells[6] = QString::number(earlyMinutes);
        }
        out.matrix.addRow(cells);
        out.people << p.idText();
        lrProgressTo(work, p.row);
    }
    return out;
}

// Measures entries only, always on the report schedules. Matrix rows follow the sorted employee
// list and not the order of the selection, and a ticked guest gets no row because the query leaves
// guests out.
ReportResult BuildEditionLateness(ReportWork& work)
{
    const ReportSelection& sel = work.selection;
    ReportResult out;
    // StringGridTarvel: the employees (no guests) by department name, personnel number, surname.
    QSet<QString> ticked;
    for (const ReportPerson& p : sel.people)
        ticked.insert(p.idText());
    // Row numbers in out.list of the ticked employees; the matrix is built from them after the
    // query has ended.
    QVector<int> reportRows;
    work.db.queryEach(QStringLiteral("SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id FROM fb_usr a "
                                     "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id) "
                                     "WHERE a.guest=0 ORDER BY %1,a.tabnum,%2")
                          .arg(vessar::db::RussianOrder(QStringLiteral("c.name")), vessar::db::RussianOrder(QStringLiteral("a.lname"))),
                      {}, [&](const vessar::db::Row& r) {
                          const QString id = r.value(0).toString();
                          const bool mark = ticked.remove(id); // the first row of a person only
                          const int n = out.list.addRow({mark ? QStringLiteral("+") : QString(), id, r.value(1).toString(),
                                                         r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                                                         r.value(8).toString(), r.value(7).toString(), r.value(5).toString()});
                          if (mark)
                              reportRows << n;
                          return true;
                      });
    out.matrix.addRow(lrDateRow(sel));
    for (int n : reportRows) {
        const QStringList& e = out.list.row(n);
        // The key is personnel number, full name and department id (e[6], taken from c.id), each
        // closed by a bar except that the name parts are joined by spaces.
        out.matrix.addRow({e[2] + QLatin1Char('|') + e[3] + QLatin1Char(' ') + e[4] + QLatin1Char(' ') + e[5]
                           + QLatin1Char('|') + e[6] + QLatin1Char('|')});
        out.people << e[1];
    }
    const lrMeasure m = lrPrepareMeasure(work, BasisReportSchedules);
    const LatenessDays days = ReadLatenessDays(work);
    const QDate first = sel.start.date();
    const int dayCount = int(first.daysTo(sel.end.date())) + 1;
    for (int r = 0; r < out.people.size(); ++r) {
        const qint64 id = out.people[r].toLongLong();
        const QMap<QDate, LatenessDay> personDays = days.value(id);
        for (int c = 1; c <= dayCount; ++c) {
            const auto it = personDays.constFind(first.addDays(c - 1));
            QString cell;
            if (it == personDays.constEnd()) {
                cell = QStringLiteral("X");
            } else if (it->firstEntry) {
                // Position 0 is a filler, since a schedule basis does not use it. A day with
                // passes but no entry, or with an entry in time, leaves the cell empty, while "X"
                // is kept for a day without passes.
                const QString a = MeasureLateness(BasisReportSchedules, 0, m.tables, m.schedules, id, QString(),
                                                  QStringLiteral("min"), *it->firstEntry, QString::fromLatin1(kNoScheduleRow));
                if (!a.isEmpty())
                    cell = it->firstEntry->toString(QStringLiteral("H:mm:ss")) + QLatin1Char(' ') + a + QStringLiteral("\r\n");
            }
            out.matrix.setCell(c, r + 1, cell);
        }
        lrProgressTo(work, (r + 1) * dayCount);
    }
    return out;
}

vessar::report::Report LatenessBriefLayout(const ResultGrid& matrix, const ReportSelection& selection,
                                           const QString& basisLine)
{
    using namespace vessar::report;
    constexpr HAlign R = HAlign::Right;
    const QString period = LatenessPeriodLine(selection);
    // Heads: "Всего дней" in one memo, "Опозданий" and "Ранних уходов" over "дней" and "минут".
    const QList<ListColumn> columns{{"Таб. №", "Memo3", "Memo7", 20, R},   {"", "Memo4", "Memo10", 80},
                                    {"Всего\nдней", "Memo9", "Memo8", 18, R}, {"дней", "Memo16", "Memo14", 18, R},
                                    {"минут", "Memo17", "Memo20", 18, R},    {"дней", "Memo18", "Memo15", 18, R},
                                    {"минут", "Memo19", "Memo21", 18, R}};
    Report r;
    ReportPage& p = AddListPage(r, "Memo1", QStringLiteral("Отчет \"опоздания, ранние уходы (краткий)\""), &period, columns,
                                selection.options.noPageBreaks);
    // The method line under the period.
    Band& title = *p.bandOf(BandType::ReportTitle);
    title.height = 27;
    Memo& method = title.add<Memo>(QStringLiteral("Memo5"), {0, 19, 190, 7});
    method.text = basisLine;
    method.literal = true;
    method.hAlign = HAlign::Center;
    method.vAlign = VAlign::Center;
    // The heads in two rows: the single heads span both, the two group heads sit above their pairs.
    Band& heads = *p.bandOf(BandType::PageHeader);
    heads.height = 12;
    // This loop has to run before the two group heads are added: it stretches every memo outside
    // the four named ones to the full height of 12, and would do the same to them.
    for (auto& o : heads.objects) {
        Memo* h = dynamic_cast<Memo*>(o.get());
        if (!h)
            continue;
        const bool grouped = h->name == QLatin1String("Memo16") || h->name == QLatin1String("Memo17")
            || h->name == QLatin1String("Memo18") || h->name == QLatin1String("Memo19");
        h->rect = grouped ? QRectF(h->rect.x(), 6, h->rect.width(), 6) : QRectF(h->rect.x(), 0, h->rect.width(), 12);
    }
    // The lefts follow from the column widths: 20 + 80 + 18 = 118 for the first pair, and 118 + 2
    // * 18 = 154 for the second. A changed width means changing these too.
    for (const auto& [name, text, left] : {std::tuple{"Memo11", "Опозданий", 118.0}, std::tuple{"Memo12", "Ранних уходов", 154.0}}) {
        Memo& g = heads.add<Memo>(QLatin1String(name), {left, 0, 36, 6});
        g.text = QString::fromUtf8(text);
        g.literal = true;
        g.font = Memo::defaultFont(13, true);
        g.hAlign = HAlign::Center;
        g.vAlign = VAlign::Center;
        g.frame = Frame::all();
        g.fill = QColor(0xF0, 0xF0, 0xF0);
    }
    AddListRowBand(p, "MasterData1", columns);
    const bool skipEmpty = selection.options.skipEmpty;
    // The matrix and the flag are captured by value, so the build does not depend on the arguments
    // of this function still existing when the engine runs it.
    r.manualBuild = [matrix, skipEmpty](ReportEngine& e) {
        MemoIndex memos(e.report());
        for (int row = 1; row < matrix.rowCount(); ++row) {
            // An empty day count marks a person without passes; a person with passes always has at
            // least "1" here.
            if (skipEmpty && matrix.cell(2, row).isEmpty())
                continue;
            memos.set("Memo7", matrix.cell(0, row));
            memos.set("Memo10", matrix.cell(1, row));
            memos.set("Memo8", matrix.cell(2, row).isEmpty() ? QStringLiteral("0") : matrix.cell(2, row));
            // The print order differs from the matrix order: days and minutes stand side by side
            // on paper, so columns 3 and 5 form the lateness pair and 4 and 6 the early-leave
            // pair.
            memos.set("Memo14", matrix.cell(3, row));
            memos.set("Memo20", matrix.cell(5, row));
            memos.set("Memo15", matrix.cell(4, row));
            memos.set("Memo21", matrix.cell(6, row));
            memos.showBand(e, "MasterData1");
        }
    };
    return r;
}

} // namespace vessar::reports
