#pragma once
// The person a pass is printed for, as the opener's grid row gives it, with the keys and the
// vehicle read from the database.
#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace vessar::db {
class Session;
}

namespace vessar::printing {

struct PassPerson {
    qint64 id = 0;
    QString tabnum, lname, fname, sname;
    QString position, department, departmentShort;
    QString address; // mailing address
    std::array<QString, 4> props;
    QString departmentId;
    QString carNumber; // the first vehicle's registration number (card page only)
};

struct PassKey {
    quint64 number = 0;
    QDate expiryDate;    // 01.01.1900: no expiry
    int expiryMinute = -1;
};

// The person's keys, read once for all variables of a pass: the first key with `dn` empty or not
// 2 and the key with `dn` 2, each the lowest number of its kind, so number and expiry always come
// from one key.
struct PassKeys {
    std::optional<PassKey> first, second;
};

// withSecond false: the first key of any kind (the pass window knows one key only).
PassKeys ReadPassKeys(vessar::db::Session& main, qint64 personId, bool withSecond);
// Empty without a vehicle.
QString ReadCarNumber(vessar::db::Session& main, qint64 personId);
// The JPEG of `uph`, empty without a row.
QByteArray ReadPersonPhoto(vessar::db::Session& image, qint64 personId);

// Column layouts of the grids that hand people over: the people table (card page and source 1)
// and the picker and mass-operation grids (sources 2 and 3).
enum class PersonGrid { PeopleTable, Picker };
PassPerson PassPersonFromRow(const QStringList& row, PersonGrid grid);

} // namespace vessar::printing
