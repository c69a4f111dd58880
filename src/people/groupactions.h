#pragma once
// Group actions on people: the list the filter of the group-processing wizard yields, and the
// two bulk writes it runs on the ticked people (one property for all of them; next year's
// schedule for the accesses that use a chosen schedule this year). Every value the operator typed
// travels as a bound parameter.
#include "people/standingpeople.h"
#include "people/userfilters.h"
#include "platform/db/db.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

namespace vessar::people {

// The filter lines of the wizard's first step, in the order their conditions are joined.
enum GroupFilterLine : int {
    GroupTabNumber = 0, GroupSurname, GroupFirstName, GroupPatronymic, GroupPosition, GroupDepartment,
    GroupDop1, GroupDop2, GroupDop3, GroupDop4, GroupBalance, GroupPhone, GroupEmail,
};
inline constexpr int kGroupFilterLines = 13;

enum class GroupExtraCondition { None, EmployeesOnly, GuestsOnly, WithKeys, WithoutKeys };

struct GroupFilterLineState {
    bool on = false;
    bool negated = false;             // "<>": the condition negated (not for the balance)
    QString text;                     // text lines: the LIKE pattern (% and _ are wildcards)
    std::optional<qint64> id;         // position and department: the chosen id
    std::optional<BalanceOp> balanceOp; // balance: no operator chosen leaves the line out
    double number = 0;                // balance: the number compared with
};

struct GroupFilter {
    std::array<GroupFilterLineState, kGroupFilterLines> lines;
    GroupExtraCondition extra = GroupExtraCondition::None;

    // No line ticked and no additional condition: the list shows everybody.
    bool empty() const;
    // The first ticked position or department line without a chosen value, or -1.
    int lineWithoutValue() const;
};

// The operator's text as it goes into the condition: trimmed at both ends. Quotes and semicolons
// stay: the text is a bound value, and a name such as O'Neil must still be found.
QString CleanFilterText(const QString& text);

struct GroupQuery {
    QString sql;
    vessar::db::Params params;
};
GroupQuery BuildGroupQuery(const GroupFilter& filter, const QString& departmentFilter);

// Columns of the wizard's list (0 is the tick box; 1 .. 15 are the picker's columns, read by
// position by the pass printing).
enum GroupColumn : int {
    GroupColTick = 0, GroupColId, GroupColTabNumber, GroupColSurname, GroupColFirstName, GroupColPatronymic,
    GroupColPosition, GroupColPositionId, GroupColDepartment, GroupColDepartmentId, GroupColDop1,
    GroupColDop4 = 13, GroupColMail, GroupColDepartmentAbbrev, GroupColBalance, GroupColPhone, GroupColEmail,
};
inline constexpr int kGroupColumns = 19;

// The rows of the list: cells of columns 1 .. 18 each, the balance as a number text.
QVector<QStringList> LoadGroupRows(vessar::db::Session& db, const GroupQuery& query);

// ---- changing one property of many people ---------------------------------------------------
enum class GroupProperty { Position, Department, Dop1, Dop2, Dop3, Dop4, Balance, MailAddress, MailUntil };
// The statement that writes the property ("UPDATE fb_usr SET dolz=:v1 WHERE id=:id", ...).
QString PropertyUpdateSql(GroupProperty property);

inline constexpr int kGroupCommitBatch = 10;
// Writes the value to every person, `batch` people by one statement in a transaction of their
// own. An error rolls back the open batch (the committed ones stay) and is thrown. `progress`
// gets each person done; `written`, when given, counts the people changed in committed batches
// and lists those passed over because another workstation deleted them.
void ChangeProperty(vessar::db::Session& db, GroupProperty property, const QVariant& value, const QStringList& personIds,
                    const std::function<void(int done)>& progress = {}, int batch = kGroupCommitBatch,
                    PeopleWritten* written = nullptr);

// ---- extending yearly schedules -------------------------------------------------------------
// "SELECT id,name FROM fb_gra WHERE vyear=:y ORDER BY name".
struct YearSchedule {
    qint64 id = 0;
    QString name;
};
QVector<YearSchedule> LoadYearSchedules(vessar::db::Session& db, int year);

// For every access of a ticked person that uses `fromSchedule` this year (`year`), next year's
// slot gets `toSchedule` (a this-year schedule kept in the next-year slot first moves to the
// this-year slot), and the access's key, unless a guest key, is queued for the controllers.
// Commits after every `batch` rows written; an error rolls back the open batch and is thrown. A
// person deleted on another workstation since the rows were read is passed over (nothing queued
// for the key the deletion freed). Returns the number of ticked people touched. `rows` gets the
// number of rows read before the first one is processed, `progress` each row number; `run`, when
// given, after each commit: the people whose every row is written, those passed over, and the
// ticked people the rows read name (planned).
int ExtendSchedules(vessar::db::Session& db, const QSet<QString>& tickedIds, qint64 fromSchedule, qint64 toSchedule,
                    int year, const std::function<void(int rows)>& rows = {},
                    const std::function<void(int row)>& progress = {}, int batch = kGroupCommitBatch,
                    PeopleWritten* run = nullptr);

} // namespace vessar::people
