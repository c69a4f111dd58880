#pragma once
// The reads of the key table: the condition built from the type filter, the quick search and the
// key range, the count and one page of the filtered and sorted directory, the export read, the
// jump's row number, and the rows of the non-paged loader.
#include "platform/db/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace vessar::keys {

// The nine items of the type filter, in combo-box order.
const QStringList& KeyTypeFilterItems();
// "ключ", "пользователь", "комментарий".
enum class KeySearchField { Key = 0, Holder = 1, Comment = 2 };

// What the table is filtered by, as the toolbar holds it.
struct KeyTableFilter {
    int typeFilter = 0;               // 0-8
    KeySearchField field = KeySearchField::Key;
    bool searchDown = false;          // the search button is down
    QString keyword;                  // the search button's keyword
    QString range;                    // the range button's keyword "t1,t2" (empty: none)
};

// The condition of one read: " WHERE ..." text (or empty), its bound values, and whether it needs
// the holder table joined.
struct KeyCondition {
    QString where;
    vessar::db::Params params;
    bool holderJoin = false;
    bool searchApplied = false; // a search condition is part of it (the search button stays down)
};
// With withSearch false the search is left out (the non-paged loader); with withRange false the
// range (the export).
KeyCondition BuildKeyCondition(const KeyTableFilter& filter, bool withSearch = true, bool withRange = true);

// The range keyword as two 64-bit patterns; nothing when the keyword holds no range or the range
// is the whole directory.
struct KeyRange {
    qint64 t1 = 0;
    qint64 t2 = 0;
};
std::optional<KeyRange> ParseKeyRange(const QString& keyword);

// The ORDER BY list for a sort column 2-7 (any other: the key), descending when asked. Rows equal
// in the sort column keep the key order, so pages never overlap or skip rows.
QString KeyOrderBy(int sortColumn, bool descending);

// One key as the table reads it.
struct KeyListRow {
    qint64 id = 0;
    QDate expd;
    QString descr;
    QDate gdate;
    int fblock = 0;
    QString lname, fname;
    QString flag1, expt, flag2, guid, flag3, flag4, odo, extcode; // texts; empty for NULL
    QString uid;
    QString podr;
};

// The total under the condition.
int CountKeys(vessar::db::Session& db, const KeyCondition& condition);
// Rows first..last (1-based, inclusive) under the condition in the sort order; first 0 reads all.
QVector<KeyListRow> ReadKeys(vessar::db::Session& db, const KeyCondition& condition, const QString& orderBy,
                             int first = 0, int last = 0);
// The count statement's text (the grid keeps it as its help keyword).
QString CountStatement(const KeyCondition& condition);

// True when the directory holds the key.
bool KeyExists(vessar::db::Session& db, qint64 id);
// The number of keys before the key in the table's key order.
int KeysBefore(vessar::db::Session& db, qint64 id);

// The 16 cells of a table row (columns 0-15; column 0 empty) with the facility-card view as given.
QStringList KeyGridCells(const KeyListRow& row, bool wiegandView);
// The six cells of an export row: key, expiry, blocked, issued, holder, comment.
QStringList KeyExportCells(const KeyListRow& row, bool wiegandView);
// The tint of a row (expired or blocked) as the table paints it: 15132415 as a colour value.
bool KeyRowTinted(const KeyListRow& row, const QDateTime& now);
inline constexpr unsigned kTintColourValue = 15132415; // 0x00E6E6FF, blue-green-red order

// The non-paged loader's department test: a key held by a person (guid of more than 10
// characters) is shown only when the holder's department is one of the comma list; free keys
// always; an empty list shows all.
bool KeyVisibleForDepartments(const KeyListRow& row, const QString& departmentFilter);

} // namespace vessar::keys
