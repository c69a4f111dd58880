#pragma once
// Delimited text files as RFC 4180 writes them, with the delimiter the operator chose: a field
// in double quotes may hold the delimiter, line breaks and doubled quotes; and the encoding of a
// text file written elsewhere (UTF-8 with or without a byte-order mark, or code page 1251).
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vessar::text {

// One record of a delimited text: its fields, the file line it starts on (from 1), and, when it
// cannot be read, why (the fields are then what could be read).
struct CsvRecord {
    QStringList fields;
    // Per field: whether it stood in double quotes (its blanks, and its emptiness, are meant).
    QVector<bool> quoted;
    int line = 1;
    QString error;
    // The record as it stands in the text, without its line break.
    QString raw;
};

// Cuts the text into records. A record ends at CR LF, CR or LF outside quotes; a double quote
// opens a quoted field only at the start of a field, and a doubled quote inside it is one quote;
// a quote in the middle of an unquoted field is an ordinary character (O"Neil, 5"). A closing
// quote followed by anything but the delimiter or a line break, and a quote still open at the
// end of the text, make the record unreadable; reading goes on with the line after the one the
// record started on. The text after the last line break is a record only when not empty.
QVector<CsvRecord> ParseCsv(const QString& text, QChar delimiter);

// A field as RFC 4180 writes it: in double quotes, with its quotes doubled, when it holds the
// delimiter, a double quote, CR or LF, or blanks at either end, or when it is empty but not null
// (an empty text, written "" so that a reader tells it from no value); otherwise as it is.
QString CsvField(const QString& value, QChar delimiter);
// The fields joined by the delimiter, each as CsvField writes it.
QString CsvLine(const QStringList& values, QChar delimiter);

enum class TextEncoding { Utf8, Utf8WithBom, Cp1251 };
// A line (from 1; CR LF, CR or LF end a line) whose text cannot be trusted, and why.
struct BadLine {
    int line = 0;
    QString why;
};
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    // Not empty when the file cannot be read at all: no text (a NUL byte: a picture, a workbook,
    // ...), UTF-16 (the message says to save it as UTF-8), or no line that reads (the message says
    // what is wrong with the first, or that the file is Latin-1 and what to save it as).
    QString error;
    // The lines that do not read, in order: in UTF-8 those holding bytes that are no UTF-8 (a field
    // cut inside a letter, a line pasted in another encoding); in cp1251 those that look more like
    // UTF-8 than cp1251, or hold the one byte cp1251 has no character for; with the encoding in
    // doubt every line that reads differently in the two.
    QVector<BadLine> badLines;
};
// The file should be UTF-8, and is read so unless cp1251 clearly has the better of the evidence.
// The evidence: a byte-order mark; UTF-8 letters of the characters a file for this system holds
// (cp1251's and accented Latin letters); cp1251 letter pairs (two cp1251 letters side by side
// outside those UTF-8 letters) and lone cp1251 signs. The file is UTF-8 with its mark, when it
// reads whole as UTF-8, or when its UTF-8 letters are more than twice the cp1251 evidence; cp1251
// when that evidence is at least 2 and more than twice the UTF-8 letters. Otherwise the encoding
// is in doubt: the text is read as UTF-8 and every line that would read differently in cp1251
// (any byte above ASCII) is a bad line, so only what reads the same in both is taken. A line that
// looks like Latin-1 (an accented letter inside a Latin word) says so and what to save the file as.
DecodedText DecodeTextFile(const QByteArray& bytes);

// Marks the records that cover a bad line as unreadable, with the line's reason.
void MarkBadLines(QVector<CsvRecord>& records, const QVector<BadLine>& badLines);

} // namespace vessar::text
