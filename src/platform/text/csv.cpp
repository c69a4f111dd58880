#include "platform/text/csv.h"

#include "platform/text/cp1251.h"

#include <algorithm>

namespace vessar::text {

QVector<CsvRecord> ParseCsv(const QString& text, QChar delimiter)
{
    QVector<CsvRecord> records;
    const QChar quote = QLatin1Char('"');
    const qsizetype n = text.size();
    auto isBreak = [&](qsizetype i) { return text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r'); };
    // Past the line break at i (CR LF counts as one).
    auto pastBreak = [&](qsizetype i) {
        return (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ? i + 2 : i + 1;
    };
    // The end of the physical line that starts at i and the position after its break.
    auto lineEnd = [&](qsizetype i) {
        while (i < n && !isBreak(i))
            ++i;
        return i;
    };

    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        CsvRecord rec;
        rec.line = line;
        const qsizetype start = i;
        int linesInside = 0; // line breaks inside quoted fields
        bool done = false;
        while (!done) {
            QString field;
            const bool wasQuoted = i < n && text[i] == quote;
            if (wasQuoted) {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            field += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (isBreak(i)) {
                        const qsizetype next = pastBreak(i);
                        field += text.mid(i, next - i);
                        ++linesInside;
                        i = next;
                        continue;
                    }
                    field += text[i++];
                }
                if (!closed)
                    rec.error = QStringLiteral("кавычка, открытая в поле %1, не закрыта").arg(rec.fields.size() + 1);
                else if (i < n && text[i] != delimiter && !isBreak(i))
                    rec.error = QStringLiteral("после закрывающей кавычки поля %1 стоит \"%2\" вместо разделителя")
                                    .arg(rec.fields.size() + 1)
                                    .arg(text[i]);
                if (!rec.error.isEmpty()) {
                    // The record is given up; reading goes on with the next line of the file.
                    rec.fields << field;
                    rec.quoted << true;
                    const qsizetype end = lineEnd(start);
                    rec.raw = text.mid(start, end - start);
                    i = end < n ? pastBreak(end) : n;
                    linesInside = 0;
                    break;
                }
            } else {
                const qsizetype from = i;
                while (i < n && text[i] != delimiter && !isBreak(i))
                    ++i;
                field = text.mid(from, i - from);
            }
            rec.quoted << wasQuoted;
            rec.fields << field;
            if (i < n && text[i] == delimiter) {
                ++i;
                continue;
            }
            // A line break or the end of the text ends the record.
            rec.raw = text.mid(start, i - start);
            if (i < n)
                i = pastBreak(i);
            done = true;
        }
        line += 1 + linesInside;
        records.push_back(rec);
    }
    return records;
}

namespace {

// Whether the value must go in double quotes to read back as it was (see CsvField).
bool needsQuotes(const QString& value, QChar delimiter)
{
    if (value.isEmpty())
        return !value.isNull();
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (const QChar c : value)
        if (c == delimiter || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

void appendQuoted(QString& line, const QString& value)
{
    line += QLatin1Char('"');
    line += QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\""));
    line += QLatin1Char('"');
}

} // namespace

QString CsvField(const QString& value, QChar delimiter)
{
    if (!needsQuotes(value, delimiter))
        return value;
    QString field;
    appendQuoted(field, value);
    return field;
}

QString CsvLine(const QStringList& values, QChar delimiter)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            line += delimiter;
        if (needsQuotes(values[i], delimiter))
            appendQuoted(line, values[i]);
        else
            line += values[i];
    }
    return line;
}

namespace {

// How a stretch of bytes reads as UTF-8: its well-formed multi-byte letters and the bytes that
// break UTF-8 (each counted once; reading goes on with the next byte).
struct Utf8Reading {
    int letters = 0;
    int broken = 0;
};

Utf8Reading readUtf8(const char* data, qsizetype n)
{
    Utf8Reading r;
    qsizetype i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        unsigned char lo = 0x80, hi = 0xBF; // the range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        }
        bool whole = follow > 0 && i + follow < n;
        for (int k = 1; whole && k <= follow; ++k) {
            const auto b = static_cast<unsigned char>(data[i + k]);
            whole = b >= (k == 1 ? lo : 0x80) && b <= (k == 1 ? hi : 0xBF);
        }
        if (whole) {
            ++r.letters;
            i += follow + 1;
        } else {
            ++r.broken;
            ++i;
        }
    }
    return r;
}

} // namespace

DecodedText DecodeTextFile(const QByteArray& bytes)
{
    DecodedText out;
    if (bytes.contains('\0')) {
        out.error = QStringLiteral("файл не текстовый (в нём есть двоичные данные)");
        return out;
    }
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    // Each line read as UTF-8; CR and LF never occur inside a letter of either encoding.
    QVector<int> utf8Lines, brokenLines;
    qint64 letters = 0, broken = 0;
    const char* data = body.constData();
    const qsizetype n = body.size();
    qsizetype start = 0;
    int line = 1;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        const Utf8Reading r = readUtf8(data + start, end - start);
        letters += r.letters;
        broken += r.broken;
        if (r.broken > 0)
            brokenLines << line;
        else if (r.letters > 0)
            utf8Lines << line;
        if (end >= n)
            break;
        start = (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? end + 2 : end + 1;
        ++line;
    }
    // UTF-8 on evidence, however many lines are broken: the byte-order mark; a line with letters
    // beyond ASCII that is whole UTF-8 (a cp1251 line with letters practically never is); or more
    // UTF-8 letters than breaking bytes (a file whose only such line lost one byte). A cp1251 text
    // breaks UTF-8 at almost every letter, and its rare chance pairs ("ЖЁ" in capitals reads as one
    // UTF-8 letter) stay far fewer than its breaking bytes.
    if (marked || !utf8Lines.isEmpty() || letters > broken) {
        out.text = QString::fromUtf8(body);
        out.encoding = marked ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
        out.badLines = brokenLines;
        return out;
    }
    out.text = fromCp1251(body);
    out.encoding = TextEncoding::Cp1251;
    return out;
}

void MarkBadLines(QVector<CsvRecord>& records, const QVector<int>& badLines)
{
    if (badLines.isEmpty())
        return;
    for (CsvRecord& rec : records) {
        // The lines the record spans: its first and one more per line break inside it.
        int breaks = 0;
        for (qsizetype i = 0; i < rec.raw.size(); ++i) {
            const QChar c = rec.raw.at(i);
            if (c == QLatin1Char('\n') || (c == QLatin1Char('\r') && (i + 1 >= rec.raw.size() || rec.raw.at(i + 1) != QLatin1Char('\n'))))
                ++breaks;
        }
        const auto it = std::lower_bound(badLines.begin(), badLines.end(), rec.line);
        if (it == badLines.end() || *it > rec.line + breaks)
            continue;
        rec.error = QStringLiteral("строка %1 не читается в кодировке файла (испорченные или чужие байты)").arg(*it);
    }
}

} // namespace vessar::text
