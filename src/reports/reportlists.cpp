/*
 * Reads the people, access schemes and controllers offered on the report page and shapes them into
 * grid rows or parallel lists. Each reader runs its own query and applies the operator's limits
 * partly in SQL and partly while going through the rows. The readers share no state apart from the
 * session passed in, and text turns database nulls into empty cells for all of them.
 */
#include "reports/reportlists.h"

#include "platform/db/russianorder.h"
#include "mainwindow/mainwindowcreation.h"
#include "platform/text/network.h"
#include "reports/log.h"
#include "session/workstationstate.h"

#include <QSet>

namespace vessar::reports {

namespace {

// Department ids past this are filtered after the read rather than bound.
constexpr int kMaxBoundDepartments = 1000;

QString text(const vessar::db::Row& row, int col)
{
    const QVariant& v = row.value(col);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QList<QStringList> ReadReportPeople(vessar::db::Session& db, PeopleKind kind, const QString& departmentFilter)
{
    QStringList conditions;
    vessar::db::Params params;
    QSet<qint64> departments;
    bool filterAfter = false;
    if (!departmentFilter.trimmed().isEmpty()) {
        const QVector<qint64> ids = vessar::mainwindow::DepartmentIdsOf(departmentFilter);
        // A filter that is set but yields no ids must show nobody; without this condition the
        // query would return everyone.
        if (ids.isEmpty()) {
            conditions << QStringLiteral("1=0");
        } else if (ids.size() > kMaxBoundDepartments) {
            // Too many ids for bound parameters: the query runs without the department condition
            // and the rows are checked against this set as they arrive.
            departments = QSet<qint64>(ids.begin(), ids.end());
            filterAfter = true;
        } else {
            QStringList names;
            // Only the generated names enter the SQL, the ids go in as parameters: two ids give
            // "a.podr in (:p0,:p1)".
            for (int i = 0; i < ids.size(); ++i) {
                names << QStringLiteral(":p%1").arg(i);
                params.set(QStringLiteral("p%1").arg(i), ids[i]);
            }
            conditions << QStringLiteral("a.podr in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    }
    // Everyone adds no condition.
    if (kind == PeopleKind::Employees)
        conditions << QStringLiteral("GUEST=0");
    else if (kind == PeopleKind::Guests)
        conditions << QStringLiteral("GUEST=1");
    QString sql = QStringLiteral(
        "SELECT a.id,a.tabnum,a.lname,a.fname,a.sname,b.name,b.id,c.name,c.id,a.dop1,a.dop2,a.dop3,a.dop4 FROM fb_usr a "
        "left join fb_dol b  on (a.dolz=b.id) left join fb_pod c  on (a.podr=c.id)");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY a.tabnum,") + vessar::db::RussianOrder(QStringLiteral("a.lname"));
    QList<QStringList> out;
    db.queryEach(sql, params, [&](const vessar::db::Row& row) {
        // Column 8 is c.id, the department's id.
        if (filterAfter && !departments.contains(row.value(8).toLongLong()))
            return true;
        QStringList cells;
        cells.reserve(16);
        cells << QString();
        // The empty check box cell shifts everything by one: query column 8 lands in cell 9. With
        // the two empty cells at the end this makes 1 + 13 + 2 = 16.
        for (int c = 0; c < 13; ++c)
            cells << text(row, c);
        cells << QString() << QString();
        out.push_back(std::move(cells));
        return true;
    });
    return out;
}

SchemeChoices ReadReportSchemes(vessar::db::Session& db, const QString& restrictedSchemes)
{
    SchemeChoices out;
    // The prompt and "%" form the pair at index 0; from here on both lists must grow together,
    // since a scheme's controllers are found by the index of its name.
    out.names << QStringLiteral("выбрать из схемы доступа:");
    out.controllers << QStringLiteral("%");
    const QStringList restrictedList = restrictedSchemes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QSet<QString> restricted(restrictedList.begin(), restrictedList.end());
    // The join gives one row per controller of a scheme. Sorting by a.id after the name keeps the
    // rows of one scheme together even when two schemes share a name; the grouping below relies on
    // that.
    const vessar::db::Result r =
        db.query(QStringLiteral("SELECT a.id,a.name,b.kont FROM fb_odo a LEFT JOIN fb_odo2 b ON (b.ob=a.id) ORDER BY %1,a.id")
                     .arg(vessar::db::RussianOrder(QStringLiteral("a.name"))));
    QString currentId, currentName, currentText;
    bool started = false;
    // Closes the scheme being gathered. One without controllers has an empty text and is left out
    // of both lists, so their indexes stay matched.
    auto flush = [&] {
        if (started && !currentText.isEmpty()) {
            out.names << currentName;
            out.controllers << currentText;
        }
    };
    for (const vessar::db::Row& row : r.rows) {
        const QString id = text(row, 0).trimmed();
        // The restricted list is matched against the first 13 characters of the id, not the whole
        // of it.
        if (restricted.contains(id.left(13)))
            continue;
        // A new id ends the previous scheme. The started flag keeps the first row from closing a
        // scheme that was never begun.
        if (!started || id != currentId) {
            flush();
            started = true;
            currentId = id;
            currentName = text(row, 1);
            currentText.clear();
        }
        const QString kont = text(row, 2).trimmed();
        // Each id brings its own comma in front, so controllers 1 and 2 give ",1,2".
        if (!kont.isEmpty())
            currentText += QLatin1Char(',') + kont;
    }
    // The last scheme has no following row to close it; with no rows at all this does nothing.
    flush();
    return out;
}

QList<ControllerRow> ReadReportControllers(vessar::db::Session& db, const ReportListLimits& limits, bool withJournalOnly)
{
    QList<ControllerRow> out;
    const vessar::db::Result r = db.query(QStringLiteral("SELECT id,name FROM fb_dvs ORDER BY %1").arg(vessar::db::RussianOrder(QStringLiteral("name"))));
    for (const vessar::db::Row& row : r.rows) {
        const QString id = text(row, 0).trimmed();
        if (!vessar::session::DeviceAllowedIn(limits.allowedDevices, id))
            continue;
        // Being denied in either of the two lists is enough to hide the controller.
        if (vessar::session::ObserverDeniedIn(limits.observerLists, 0, id)
            || vessar::session::ObserverDeniedIn(limits.observerLists, 5, id))
            continue;
        out.push_back({{QString(), id, vessar::text::FormatMac(id), text(row, 1), QString()}, false});
    }
    if (withJournalOnly) {
        const vessar::db::Result j = db.query(QStringLiteral(
            "SELECT distinct(a.dvs) FROM fb_evn a LEFT JOIN fb_dvs b on (b.id=a.dvs) where b.name is null"));
        // These rows come after the sorted ones and have no order of their own. With no name to
        // show, the MAC form stands in for it.
        for (const vessar::db::Row& row : j.rows) {
            const QString id = text(row, 0).trimmed();
            const QString mac = vessar::text::FormatMac(id);
            out.push_back({{QString(), id, mac, mac + QStringLiteral(" (архив)"), QString()}, true});
        }
    }
    return out;
}

} // namespace vessar::reports
