#pragma once
// What adding a time mode and adding a schedule share: the refusal of a name of spaces, and the
// new row's code id2 (the smallest free one) with the refusal at the limit of rows.
#include "platform/db/db.h"

#include <QString>

namespace vessar::access {

// Throws AccessRefusal(message) when the name holds nothing but spaces.
void RefuseBlankName(const QString& name, const QString& message);
// Reads the codes in use with codesSql; throws AccessRefusal(fullMessage) when `limit` rows exist,
// else gives the smallest code from 1 to maxCode not in use.
int AllocateCode(db::Session& session, const QString& codesSql, int limit, int maxCode, const QString& fullMessage);
// A new record id from the clock.
qint64 NewRecordId();
// A name between double quotes, as the messages and journal rows show it.
QString QuotedName(const QString& name);

} // namespace vessar::access
