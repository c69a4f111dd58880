/*
 * Composes the WHERE clause of the users table's queries from the slots of a UserFilters and a
 * separate department limit. Slot values are bound under names made from the slot number. The text
 * slots share one array guarded by isPatternSlot(); the others are optionals.
 * BuildUserConditions() joins whatever is set with AND and leaves the clause empty when nothing
 * is.
 */
#include "people/userfilters.h"

#include "platform/db/idlist.h"

#include "mainwindow/mainwindowcreation.h"

#include <QStringList>

namespace vessar::people {

QString BalanceOpSql(BalanceOp op)
{
    switch (op) {
    case BalanceOp::Less:
        return QStringLiteral("<");
    case BalanceOp::Equal:
        return QStringLiteral("=");
    case BalanceOp::Greater:
        return QStringLiteral(">");
    case BalanceOp::NotEqual:
        return QStringLiteral("<>");
    }
    return QStringLiteral("=");
}

// Slot 11, the balance, interrupts the text slots, so 12 and 13 are named singly. This is also the
// bounds check for m_patterns.
bool UserFilters::isPatternSlot(int slot)
{
    return (slot >= SurnameSlot && slot <= Dop4Slot) || slot == PhoneSlot || slot == EmailSlot;
}

QString UserFilters::patternColumn(int slot)
{
    switch (slot) {
    case SurnameSlot:
        return QStringLiteral("a.lname");
    case FirstNameSlot:
        return QStringLiteral("a.fname");
    case PatronymicSlot:
        return QStringLiteral("a.sname");
    case TabNumberSlot:
        return QStringLiteral("a.tabnum");
    case PhoneSlot:
        return QStringLiteral("a.phone");
    case EmailSlot:
        return QStringLiteral("a.email");
    default:
        // Slot 8 gives 8 - 7 + 1 = 2, so a.dop2.
        if (slot >= Dop1Slot && slot <= Dop4Slot)
            return QStringLiteral("a.dop%1").arg(slot - Dop1Slot + 1);
        return {};
    }
}

QString UserFilters::pattern(int slot) const
{
    return isPatternSlot(slot) ? m_patterns[static_cast<size_t>(slot)] : QString();
}

void UserFilters::setPattern(int slot, const QString& value)
{
    if (isPatternSlot(slot))
        m_patterns[static_cast<size_t>(slot)] = value;
}

void UserFilters::clearColumnFilters()
{
    position.reset();
    department.reset();
    balance.reset();
    m_patterns.fill(QString());
}

bool UserFilters::anyColumnFilter() const
{
    // Neither the switch nor the guest slot counts here: a filter filled in but switched off still
    // gives true.
    if (position || department || balance)
        return true;
    for (const QString& p : m_patterns)
        if (!p.isEmpty())
            return true;
    return false;
}

void UserFilters::reset()
{
    clearColumnFilters();
    guests = GuestFilter::Everybody;
    on = false;
}

SqlConditions BuildUserConditions(const UserFilters& f, const QString& departmentFilter)
{
    SqlConditions out;
    QStringList parts;
    // The parentheses keep the OR together, since AND binds tighter and further conditions are
    // appended with it.
    if (f.guests == GuestFilter::EmployeesOnly)
        parts << QStringLiteral("(a.guest=0 OR a.guest IS NULL)");
    else if (f.guests == GuestFilter::GuestsOnly)
        parts << QStringLiteral("a.guest=1");
    if (f.on) {
        // Department 7 and surname pattern "iv%" give "WHERE a.podr=:f2 AND UPPER(a.lname) LIKE
        // CAST(:f3 AS VARCHAR(8000))" with f2 = 7 and f3 = "IV%". The queries add juser, jperson
        // and needle to the same parameters, so slot names must not clash with those.
        for (int slot = 1; slot < kUserSlotCount; ++slot) {
            const QString name = QStringLiteral("f%1").arg(slot);
            if (slot == PositionSlot && f.position) {
                parts << QStringLiteral("a.dolz=:%1").arg(name);
                out.params.set(name, *f.position);
            } else if (slot == DepartmentSlot && f.department) {
                parts << QStringLiteral("a.podr=:%1").arg(name);
                out.params.set(name, *f.department);
            } else if (slot == BalanceSlot && f.balance) {
                parts << QStringLiteral("a.balance%1:%2").arg(BalanceOpSql(f.balance->op), name);
                out.params.set(name, f.balance->value);
            } else if (UserFilters::isPatternSlot(slot) && !f.pattern(slot).isEmpty()) {
                // The cast lets a pattern longer than the column through as a parameter.
                parts << QStringLiteral("UPPER(%1) LIKE CAST(:%2 AS VARCHAR(%3))")
                             .arg(UserFilters::patternColumn(slot), name)
                             .arg(kMaxPatternLength);
                // Cut after upper-casing, because that can lengthen a text ("ß" becomes "SS") and
                // the bound value has to fit the cast.
                out.params.set(name, f.pattern(slot).toUpper().left(kMaxPatternLength));
            }
        }
    }
    // Outside the switch, so the limit holds with the filter off too; a department chosen in slot
    // 2 can only narrow it.
    const QString limit = DepartmentCondition(QStringLiteral("a.podr"), departmentFilter);
    if (!limit.isEmpty())
        parts << limit;
    if (!parts.isEmpty())
        out.where = QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND "));
    return out;
}

QString DepartmentCondition(const QString& column, const QString& departmentFilter)
{
    if (departmentFilter.trimmed().isEmpty())
        return {};
    // Any number of departments: a large installation's filter holds thousands.
    return vessar::db::IdListCondition(column, vessar::mainwindow::DepartmentIdsOf(departmentFilter));
}

} // namespace vessar::people
