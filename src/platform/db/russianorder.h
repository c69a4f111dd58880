#pragma once
// Texts in the order a Russian reader expects: case-blind, with Ё among the Е (Абрамов, ..., Ёлкин,
// Ершов). The databases keep their WIN1251 columns: WIN1251's own order puts Ё before А and after
// the small letters, and its PXW_CYRL collation puts Ё after Е as a letter of its own. The
// statements therefore order by the text cast to UTF8 under Firebird's case-insensitive Unicode
// collation, which takes Ё as Е with a mark; the schema stays as it is.
#include <QString>

namespace vessar::db {

// "CAST(expression AS VARCHAR(length) CHARACTER SET UTF8) COLLATE UNICODE_CI", for ORDER BY and
// for comparisons that must agree with that order. `length` must hold the longest value of the
// expression (the name columns hold at most 255 characters).
QString RussianOrder(const QString& expression, int length = 255);

} // namespace vessar::db
