#pragma once
// Small text helpers: Base64 decoding, control characters, counting, capitals, transliteration
// and search masks.
#include <QByteArray>
#include <QChar>
#include <QString>

namespace vessar::text {

// Standard Base64; characters outside the alphabet are skipped; decoding stops at the first "="
// in the third or fourth place of a four-character block.
QByteArray Base64Decode(const QString& text);
// Every CR, LF, TAB and NUL removed. A NUL would otherwise reach the database driver, which takes
// a text parameter as a C string and stores it cut at the NUL.
QString StripControlChars(const QString& text);
int CountChar(const QString& text, QChar ch);
// Number of single characters of text equal to sub (only a one-character sub can match).
int CountSubText(const QString& text, const QString& sub);
// First character upper-cased, the rest unchanged; a letter whose capital the databases cannot
// store (code page 1251) stays as it is.
QString CapitalizeFirst(const QString& text);
// Upper-cased as far as the databases can store it: a letter whose capital has no cp1251 form
// ("µ", whose capital is the Greek "Μ") stays as it is, so a text that can be stored still can.
QString UpperWithinCp1251(const QString& text);
// Lower-cased, then every Russian letter replaced by its Latin form.
QString TransliterateText(const QString& text);
// Every run of spaces wrapped in double quotes ("a  b" -> "a\"  \"b"), also at the end.
QString makesearchmask(const QString& text);

// A title made a file name every file system takes: the characters some refuse (< > : " / \ | ? *
// and control characters) become blanks, runs of blanks one blank, blanks and dots at the ends
// go; `fallback` when nothing is left.
QString FileNameFromTitle(const QString& title, const QString& fallback);
// A title made the name of a spreadsheet sheet: the characters the workbook format refuses
// ([ ] : * ? / \) become blanks, apostrophes at the ends go, at most 31 characters; "Лист1" when
// nothing is left. Part 2, 3... of a table that goes on over several sheets is that name (cut
// shorter where needed) with " (2)", " (3)"... after it, within the same 31 characters.
QString SheetNameFromTitle(const QString& title, int part = 1);

} // namespace vessar::text
