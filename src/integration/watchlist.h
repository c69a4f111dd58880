#pragma once
// The watch list of "Уведомления": people the operator watches, and the check that reports a
// watched person's passage at a chosen controller in the chosen direction. The list lives in
// memory only. Each check looks back to where the entry's last completed check began (at least
// 15 s), so a late tick loses no passage, and reports wait in a queue so that one box is shown at
// a time while ticks go on.
#include "integration/choice.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace vessar::db { class Session; }

namespace vessar::integration {

// ---- the people grid ------------------------------------------------------------------------

// The staff/guest button's states by their pictures: 34 all people (start), 35 staff, 33 guests.
enum class PeopleFilter { Guests = 33, All = 34, Staff = 35 };
// Each click: 33 -> 34 -> 35 -> 33.
PeopleFilter NextPeopleFilter(PeopleFilter f);

// The people grid's columns: id (hidden), "Табельный №", "Фамилия", "Имя", "Отчество",
// "Должность", position id (hidden), "Подразделение", department id (hidden), the four
// properties, guest (hidden, "1"/"0").
QStringList NotifyPeopleHeaders(const QStringList& propCaptions);
inline constexpr int kPeopleGuestColumn = 13;

// The number of people under the filter and the operator's departments (DepartmentFilter, a
// comma list of department ids; empty: all), and their rows ordered by personnel number, each
// handed to onRow as the grid's cells. Throws DbError.
qint64 CountNotifyPeople(vessar::db::Session& db, PeopleFilter filter, const QString& departmentFilter);
void ReadNotifyPeople(vessar::db::Session& db, PeopleFilter filter, const QString& departmentFilter,
                      const std::function<void(const QStringList& cells)>& onRow);

// Search columns of ComboBox24 after "По всем полям": the grid column of each choice.
inline constexpr int kSearchColumns[] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12};

// ---- entries --------------------------------------------------------------------------------

struct WatchEntry {
    QString userId;
    QString tabnum, lname, fname, sname;
    bool exit = false;            // watched direction: "выход" (else "вход")
    QStringList controllerIds;
    QStringList controllerNames;
    bool repeating = false;
    QString repeatMark;           // "+" until the first report of a repeating entry, then its time text
    QDateTime checkedFrom;        // database time at which the last completed check began

    QString fullName() const;
};

// Controllers offered in the dialog: by name, those outside AllowedDevices and, for an observer
// (type 3), those of the first observer list left out.
QVector<Choice> WatchControllers(vessar::db::Session& db, const QString& allowedDevices, int operatorType,
                                 const QStringList& observerLists);

// ---- the check ------------------------------------------------------------------------------

struct Passage {
    QDateTime dt;
    int evn = 0;
    QString dvs;
    int vor = 0;
    QString controllerName;
    QString timeText() const; // dd.MM.yyyy hh:mm:ss
};
// The person's newest successful passage (code 3 or 5, qualifier 0) at one of the controllers
// after `since`. Throws DbError.
std::optional<Passage> LatestPassage(vessar::db::Session& db, const QString& userId, const QStringList& controllerIds,
                                     const QDateTime& since);
// 1 entry, 2 exit, 0 neither (by the code and the controller's reader orientation).
int PassageDirection(int evn, int vor);
QString PassageReport(const WatchEntry& entry, const Passage& p);

inline constexpr int kCheckWindowSeconds = 15;

class WatchList {
public:
    const QVector<WatchEntry>& entries() const { return m_entries; }
    bool contains(const QString& userId) const;
    void add(WatchEntry entry);
    void remove(int index);
    bool isEmpty() const { return m_entries.isEmpty(); }

    // One tick: the entries from the top; the first matching passage is reported (a one-time
    // entry removed, a repeating one marked) and ends the tick. `now` is the database's clock.
    // Returns the report text, nothing when none. Throws DbError (the entry's window is kept).
    std::optional<QString> check(vessar::db::Session& db, const QDateTime& now);

private:
    QVector<WatchEntry> m_entries;
};

// The database server's clock. Throws DbError.
QDateTime DatabaseNow(vessar::db::Session& db);

} // namespace vessar::integration
