#pragma once
// The archive of deleted people (fb_usr_del, uph_del, udc_del): the conditions of its filter
// dialog, the list as read through them and the purge of archived people. Every value the
// operator typed or ticked is a bound parameter; the operator's department limit applies to the
// archived department as it does to the people table.
#include "people/userfilters.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace vessar::db { class Session; }

namespace vessar::people {

struct ArchiveFilter {
    bool byTime = false;
    QDate from, to;
    bool byAuthor = false;
    QStringList authors;  // every author listed
    QStringList ticked;   // those ticked
    bool bySurname = false;
    QString surname;
    bool byPosition = false;
    QString position;
    bool byDepartment = false;
    QString department;
    bool any() const { return byTime || byAuthor || bySurname || byPosition || byDepartment; }
};

// One text criterion on `column`: "*" any run, "?" one character, "&" AND, "^" OR; an empty text
// asks for an empty or missing value. Empty when the text adds no condition. The terms go to
// `params` as <prefix>1, <prefix>2, ...
QString ArchivePatternCondition(const QString& column, const QString& text, const QString& prefix,
                                vessar::db::Params& params);
// The WHERE clause of the filter and the operator's department limit (on podr).
SqlConditions BuildArchiveConditions(const ArchiveFilter& filter, const QString& departmentFilter);

struct ArchivedPerson {
    qint64 id = 0;
    QString tabnum, fname, lname, sname, position, department;
    QDateTime deleted;
    QString author;
    qint64 dolz = 0, podr = 0;
};
// "SELECT max(deldate),min(deldate) FROM fb_usr_del": the newest and the oldest deletion time, or
// nothing when the archive is empty.
std::optional<std::pair<QDateTime, QDateTime>> ArchiveDeletionSpan(vessar::db::Session& db);
// "SELECT distinct delauthor FROM fb_usr_del ORDER by delauthor".
QStringList ArchiveAuthors(vessar::db::Session& db);

// The list ordered by a column of the list (1..8; other: the deletion time).
QVector<ArchivedPerson> LoadArchive(vessar::db::Session& db, const SqlConditions& where, int sortColumn, bool descending);

// The archived person, photo and document go for good: the image side in one transaction, then
// the row.
void PurgeArchived(vessar::db::Session& main, vessar::db::Session& image, qint64 id);

} // namespace vessar::people
