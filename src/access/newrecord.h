#pragma once
// What adding a time mode and adding a schedule share: the refusal of a name of spaces, and the
// new row's code id2 (the smallest free one) with the refusal at the limit of rows.
#include "platform/db/db.h"

#include <QString>

#include <functional>

namespace vessar::access {

// Throws AccessRefusal(blankMessage) when the name holds nothing but spaces, and AccessRefusal
// naming the field `fieldCaption` when the database cannot store it (a letter outside its code
// page, more than the 255 characters of the name columns).
void RefuseUnfitName(const QString& name, const QString& blankMessage, const QString& fieldCaption);
// Adds row `id` to `table` (a table of this program with the columns id and id2) under the
// smallest code id2 from 1 to maxCode that no row uses: `insert` writes the row with the code it
// is given, in one transaction that first reads the codes in use. Throws AccessRefusal(fullMessage)
// when `limit` rows exist. Two workstations adding at once may read the same codes, so the code is
// then settled: with every row of the table locked (a concurrent settle waits, and starts again
// on what this one leaves), a row that shares its code with another moves to the smallest free
// code. Of two adds that took one code the one settling later sees the other and moves. Returns
// the code the row keeps.
int InsertWithFreeCode(db::Session& session, const QString& table, qint64 id, int limit, int maxCode,
                       const QString& fullMessage, const std::function<void(int code)>& insert);
// Throws AccessRecordGone(message) when a write that must change a row found none (another
// workstation deleted it): the caller's transaction is then rolled back.
void RefuseIfGone(long long affectedRows, const QString& message);
// A new record id from the clock.
qint64 NewRecordId();
// A name between double quotes, as the messages and journal rows show it.
QString QuotedName(const QString& name);

} // namespace vessar::access
