/*
 * Gathers the data of one pass holder: the name and similar fields come from a grid row, while
 * keys, car number and photo are queried by person id. The caller chooses the session, and the
 * photo reader expects the one for images. Nothing is cached, so each reader runs its query at
 * every call.
 */
#include "printing/passperson.h"

#include "platform/db/db.h"

#include <QStringList>

namespace vessar::printing {

namespace {
// "SELECT id FROM fb_key WHERE guid=:user" and its siblings asked once per variable, each taking
// "the first row returned"; one ordered read gives every variable the same key.
QString passKeysSql() { return QStringLiteral("SELECT id,expd,expt,dn FROM fb_key WHERE guid=:user ORDER BY dn,id"); }
// The order by car id makes "first 1" repeatable. A link whose car row is gone yields a null
// number, which ReadCarNumber turns into an empty string.
QString carNumberSql() {
    return QStringLiteral(
        "select first 1 b.rn from fb_cars_usr a left join fb_cars b on (b.id=a.car) where a.usr=:user order by a.car");
}
QString photoSql() { return QStringLiteral("SELECT photo FROM uph WHERE userid=:user"); }

PassKey keyOf(const vessar::db::Result& r, int row) {
    PassKey k;
    k.number = static_cast<quint64>(r.value(row, 0).toLongLong());
    k.expiryDate = r.value(row, 1).toDate();
    // toInt would turn a null into 0, which could not be told from a stored 0, hence the -1.
    k.expiryMinute = r.value(row, 2).isNull() ? -1 : r.value(row, 2).toInt();
    return k;
}
} // namespace

PassKeys ReadPassKeys(vessar::db::Session& main, qint64 personId, bool withSecond) {
    const auto r = main.query(passKeysSql(), {{QStringLiteral("user"), personId}});
    PassKeys keys;
    if (!withSecond) {
        if (!r.isEmpty()) keys.first = keyOf(r, 0);
        return keys;
    }
    for (int i = 0; i < r.size(); ++i) {
        const QVariant dn = r.value(i, 3);
        // A null dn counts as a first key. Each slot keeps the earliest row that fits: rows with
        // dn 1, 2, 2 fill first from row 0 and second from row 1, and row 2 is dropped.
        const bool second = !dn.isNull() && dn.toInt() == 2;
        if (second && !keys.second) keys.second = keyOf(r, i);
        if (!second && !keys.first) keys.first = keyOf(r, i);
    }
    return keys;
}

QString ReadCarNumber(vessar::db::Session& main, qint64 personId) {
    return main.scalar(carNumberSql(), {{QStringLiteral("user"), personId}}).toString();
}

QByteArray ReadPersonPhoto(vessar::db::Session& image, qint64 personId) {
    const auto r = image.query(photoSql(), {{QStringLiteral("user"), personId}});
    return r.isEmpty() ? QByteArray() : r.value(0, 0).toByteArray();
}

PassPerson PassPersonFromRow(const QStringList& row, PersonGrid grid) {
    // Column of each field in the two grid layouts.
    struct Columns {
        int id, tabnum, lname, position, department, props, address, departmentShort, departmentId;
    };
    // The values follow the member order of Columns, with departmentId last. Names and properties
    // are runs of adjoining columns: in the picker layout the names are 3 to 5 and the properties
    // 10 to 13.
    const Columns c = grid == PersonGrid::PeopleTable ? Columns{0, 1, 2, 5, 7, 9, 17, 19, 8}
                                                      : Columns{1, 2, 3, 6, 8, 10, 14, 15, 9};
    PassPerson p;
    p.id = row.value(c.id).toLongLong();
    p.tabnum = row.value(c.tabnum);
    p.lname = row.value(c.lname);
    p.fname = row.value(c.lname + 1);
    p.sname = row.value(c.lname + 2);
    p.position = row.value(c.position);
    p.department = row.value(c.department);
    for (int i = 0; i < 4; ++i) p.props[i] = row.value(c.props + i);
    p.address = row.value(c.address);
    p.departmentShort = row.value(c.departmentShort);
    p.departmentId = row.value(c.departmentId);
    return p;
}

} // namespace vessar::printing
