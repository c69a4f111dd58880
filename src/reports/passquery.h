#pragma once
// The one statement builder for every journal query of the reports, and the reader of its rows.
//
// A query reads the journal fb_evn (alias a, the controller fb_dvs joined as c) inside the period
// of the selection, at its ticked controllers; with the archive switch on, the same selection from
// every archive table follows by UNION (rows equal in every column are read once), and the
// report's ORDER BY (by column position, as UNION needs) closes the statement:
//
//   SELECT <columns> FROM fb_evn a left join fb_dvs c  on (a.dvs=c.id)
//     WHERE a.dt>=:st AND a.dt<=:et AND a.usr=:usr AND a.dvs in (:k0,:k1) AND <events>
//   UNION SELECT <columns> FROM "ARCH_FB_EVN_20240101000000" a left join ...
//     WHERE a.dt>=:st1 AND a.dt<=:et1 AND a.usr=:usr1 AND a.dvs in (:k0_1,:k1_1) AND <events>
//   ORDER BY 1, 2
//
// Nothing from outside enters the SQL text: the period, the person and the controller ids are
// bound (each UNION branch binds its own copies); archive table names are checked and quoted
// (session/archivetables.h). Past kMaxBoundControllers bound ids the controller condition is
// left out and the reader drops the rows of other controllers instead.
#include "platform/db/db.h"
#include "reports/reportselection.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vessar::reports {

// The pass columns most reports read, and the journal's joins.
inline constexpr char kPassColumns[] = "a.dt,a.evn,a.evnh,a.uid,a.dvs,c.name,c.vor";
inline constexpr char kPassJoins[] = " a left join fb_dvs c  on (a.dvs=c.id)";
// A pass: qualifier 0, reader 1 (evn 3) or reader 2 (evn 5).
inline constexpr char kPassCondition[] = "a.evnh=0 AND (a.evn=5 or a.evn=3)";
// The strict entry condition of the builders that select entries in SQL: a controller whose vor
// is neither 1 nor 2 gives no entry.
inline constexpr char kStrictEntryCondition[] = "a.evnh=0 and ((c.vor=1 and a.evn=3) or (c.vor=2 and a.evn=5))";
// Bound controller ids over all UNION branches; past it the reader filters.
inline constexpr int kMaxBoundControllers = 600;
// Bound person ids of PersonScope::Listed over all UNION branches; past it every person's rows
// are read ("a.usr>0") and the reader drops those of other people.
inline constexpr int kMaxBoundPeople = 500;

// A pass is an entry when it came through reader 1 (evn 3) of a normally oriented controller or
// through reader 2 (evn 5) of a reversed one (vor 2); a controller without its fb_dvs row (vor
// null, read as 0) counts as normally oriented.
bool PassIsEntry(int evn, int vor);

enum class PersonScope {
    One, // "a.usr=:usr": the person is set per run with PassStatement::setPerson
    Any, // "a.usr>0": every row with a person
    All, // no person condition
    Listed, // the selection's people: "a.usr in (:u0,:u1)" (see kMaxBoundPeople)
};

struct PassQuery {
    QString columns = QString::fromLatin1(kPassColumns);
    QString joins = QString::fromLatin1(kPassJoins);
    PersonScope person = PersonScope::One;
    QString events = QString::fromLatin1(kPassCondition); // a fixed condition of the report, no values
    QString orderBy = QStringLiteral("1, 2");
    // Whole days: from 00:00 of the start date to before 00:00 of the day after the end date,
    // whatever the times of the selection, so that no fraction of the last second is lost.
    bool wholeDays = false;
};

struct PassStatement {
    QString sql;
    vessar::db::Params params;
    int branches = 1;           // fb_evn and each archive table
    bool controllersBound = true; // false: the reader keeps only the rows of `controllers`
    QSet<QString> controllers;  // the ticked ids
    int controllerColumn = -1;  // position of a.dvs among the columns (-1: not read)
    bool peopleBound = true;    // PersonScope::Listed: false when the statement reads everybody
    QSet<qint64> people;        // PersonScope::Listed: the selection's person ids

    // Binds the person of PersonScope::One in every branch.
    void setPerson(qint64 personId);
    // Whether a row read by this statement belongs to a ticked controller.
    bool keepsRow(const vessar::db::Row& row) const;
};

// archiveTables: the names read with ReadArchiveTables (empty when the switch is up); names of
// another form are left out.
// The end of a period names its last second, which counts whole: a pass stamped 23:59:59.500
// lies within a period that ends at 23:59:59.
QDateTime ThroughItsLastSecond(const QDateTime& end);

PassStatement BuildPassStatement(const PassQuery& query, const ReportSelection& selection,
                                 const QStringList& archiveTables);

// A row of the pass columns.
struct PassRow {
    QDateTime dt;
    int evn = 0;
    int evnh = 0;
    QString uid;
    QString dvs;
    QString controllerName;
    int vor = 0; // 0 when the controller has no fb_dvs row
    bool entry() const { return PassIsEntry(evn, vor); }
};

// Reads the statement's rows (kPassColumns) in order, the ticked controllers' only. Throws DbError.
QVector<PassRow> ReadPasses(vessar::db::Session& db, const PassStatement& statement);
// The same, one row at a time, for statements of other columns; onRow returns false to stop.
void ReadJournalRows(vessar::db::Session& db, const PassStatement& statement,
                     const std::function<bool(const vessar::db::Row&)>& onRow);

// Every selected person's passes (kPassColumns, the period's bounds included) read by one
// statement for all of them instead of one per person: for each person id the rows its own
// PersonScope::One statement gives, in the same order (time, then code). People without passes
// are absent. Throws DbError.
using PassesByPerson = QHash<qint64, QVector<PassRow>>;
PassesByPerson ReadPassesByPerson(vessar::db::Session& db, const ReportSelection& selection,
                                  const QStringList& archiveTables);

} // namespace vessar::reports
