#pragma once
// Delimited text files as RFC 4180 writes them, with the delimiter the operator chose: a field
// in double quotes may hold the delimiter, line breaks and doubled quotes; and the encoding of a
// text file written elsewhere (UTF-8 with or without a byte-order mark, else code page 1251).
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
struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    // Not empty when the bytes cannot be read: no text at all (a NUL byte: a picture, a workbook,
    // ...), or an encoding that cannot be told (the message names a line and what to save the
    // file as).
    QString error;
    // The lines (from 1; CR LF, CR or LF end a line) that do not read in the file's encoding: in
    // UTF-8 those holding bytes that are no UTF-8 (a field cut inside a letter, a line pasted in
    // another encoding); in cp1251 those that look more like UTF-8 than cp1251, or hold the one
    // byte cp1251 has no character for. Their text cannot be trusted.
    QVector<int> badLines;
};
// The evidence: a byte-order mark; UTF-8 letters (a lead byte with its continuation bytes); and
// cp1251 letter pairs (two bytes C0-FF in a row, which UTF-8 never has and cp1251 words almost
// always do). The file is UTF-8 with its mark, when it reads whole as UTF-8, or when its UTF-8
// letters outnumber its pairs; cp1251 when its pairs are at least as many. A file with neither
// kind of letter but a lone letter byte cannot be told and is refused (error); one with only lone
// signs (80-BF) is cp1251.
DecodedText DecodeTextFile(const QByteArray& bytes);

// Marks the records that cover a bad line as unreadable, naming the line.
void MarkBadLines(QVector<CsvRecord>& records, const QVector<int>& badLines);

} // namespace vessar::text
