#pragma once
// The statements of the paged users table: the count, one page, the list number of a person and
// the list numbers of the people whose value in a search column contains a text. All take the
// same conditions (userfilters.h) and sort (usersortlist.h), so they agree on which people are
// in the list and in what order.
#include "people/userfilters.h"
#include "people/usersortlist.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::db { class Session; }

namespace vessar::people {

// Grid columns of the users table.
enum UserColumn : int {
    ColId = 0,
    ColTabNumber = 1,
    ColSurname = 2,
    ColFirstName = 3,
    ColPatronymic = 4,
    ColPosition = 5,
    ColPositionId = 6,
    ColDepartment = 7,
    ColDepartmentId = 8,
    ColDop1 = 9, // .. ColDop4 = 12
    ColGuest = 13,
    ColWebLogin = 14,
    ColWebPass = 15,
    ColBalance = 16,
    ColMailTo = 17,
    ColMailUntil = 18,
    ColDepartmentShort = 19,
    ColPhone = 20,
    ColEmail = 21,
};
inline constexpr int kUserColumnCount = 22;

// "SELECT count(id) FROM fb_usr a" with the conditions.
int CountUsers(vessar::db::Session& db, const SqlConditions& cond);

// The people of list rows first .. last (1-based, inclusive) as grid rows of 22 cells.
QVector<QStringList> LoadUsersPage(vessar::db::Session& db, const SqlConditions& cond, const UserSortList& sort,
                                   int first, int last);

// 1-based list number of the person under the conditions and sort; -1 when the person does not
// exist or is not in the list.
int UserListNumber(vessar::db::Session& db, const SqlConditions& cond, const UserSortList& sort, qint64 personId);

// Search columns of the next-match search (grid column numbers): 1 tab number, 2 surname, 3 first
// name, 4 patronymic, 5 position name, 7 department name.
bool IsSearchColumn(int col);
// List numbers and ids, in list order, of the people whose value in the search column contains
// the text (case-insensitive; the text is taken literally, "%" and "_" included).
struct UserMatch {
    int number = 0;
    qint64 id = 0;
};
QVector<UserMatch> UserMatches(vessar::db::Session& db, const SqlConditions& cond, const UserSortList& sort,
                               int searchColumn, const QString& text);
// What the next-match walk needs of the matches: the first in list order, and the first that
// sorts after the person `afterId` (not asked when 0). Each is looked up on the matching rows
// alone, and numbered by counting the people before it.
struct UserMatchWalk {
    std::optional<UserMatch> first;
    std::optional<UserMatch> next;
};
UserMatchWalk FindUserMatches(vessar::db::Session& db, const SqlConditions& cond, const UserSortList& sort,
                              int searchColumn, const QString& text, qint64 afterId);

// A balance as the grid shows it ("12,5"; empty = "0").
QString BalanceText(const QVariant& value);

} // namespace vessar::people
