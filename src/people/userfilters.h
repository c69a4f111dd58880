#pragma once
// The conditions of the users table: fourteen slots, each empty or holding one condition over
// fb_usr (alias a), and the filter switch that says whether slots 1 to 13 apply. The text of each
// condition is fixed; the operator's values always travel as bound parameters.
#include "platform/db/db.h"

#include <QString>

#include <array>
#include <optional>

namespace vessar::people {

// Slot numbers.
enum UserSlot : int {
    GuestSlot = 0,
    PositionSlot = 1,
    DepartmentSlot = 2,
    SurnameSlot = 3,
    FirstNameSlot = 4,
    PatronymicSlot = 5,
    TabNumberSlot = 6,
    Dop1Slot = 7, // .. Dop4Slot = 10
    Dop4Slot = 10,
    BalanceSlot = 11,
    PhoneSlot = 12,
    EmailSlot = 13,
};
inline constexpr int kUserSlotCount = 14;

// Slot 0: employees, guests or both.
enum class GuestFilter { Everybody, EmployeesOnly, GuestsOnly };
// Slot 11: how the balance compares with the value.
enum class BalanceOp { Less, Equal, Greater, NotEqual };
QString BalanceOpSql(BalanceOp op); // "<", "=", ">", "<>"

struct BalanceCondition {
    BalanceOp op = BalanceOp::Equal;
    double value = 0;
    bool operator==(const BalanceCondition&) const = default;
};

class UserFilters {
public:
    GuestFilter guests = GuestFilter::Everybody;
    // The filter switch: slots 1 to 13 apply only while it is on.
    bool on = false;
    std::optional<qint64> position;   // slot 1
    std::optional<qint64> department; // slot 2
    std::optional<BalanceCondition> balance; // slot 11

    // LIKE patterns of the text slots (3 .. 10, 12, 13); empty = slot empty. Other slots: ignored.
    QString pattern(int slot) const;
    void setPattern(int slot, const QString& value);
    static bool isPatternSlot(int slot);
    // The fb_usr column a pattern slot matches ("a.lname", ...), empty for other slots.
    static QString patternColumn(int slot);

    // Empties slots 1 to 13 (slot 0 and the switch stay).
    void clearColumnFilters();
    bool anyColumnFilter() const;
    // Everything back to the state of a new table: all slots empty, switch off.
    void reset();

    bool operator==(const UserFilters&) const = default;

private:
    std::array<QString, kUserSlotCount> m_patterns;
};

// A WHERE clause (with "WHERE ", or empty) and its bound values.
struct SqlConditions {
    QString where;
    vessar::db::Params params;
};

// The conditions in their order: slot 0, slots 1 to 13 while the switch is on, then the
// operator's department limit.
SqlConditions BuildUserConditions(const UserFilters& filters, const QString& departmentFilter);

// The department limit as a condition on `column` ("a.podr"): "a.podr in (1,2,3)", composed only
// of the ids that read as 64-bit integers; empty when the limit is empty. A limit that names no
// valid id lets nothing through rather than everything.
QString DepartmentCondition(const QString& column, const QString& departmentFilter);

// Longest pattern bound (in characters): longer texts are cut to it, so an operator's long paste
// stays a parameter the database accepts.
inline constexpr int kMaxPatternLength = 8000;

} // namespace vessar::people
