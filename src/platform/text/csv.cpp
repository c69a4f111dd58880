#include "platform/text/csv.h"

#include "platform/text/cp1251.h"
#include "platform/text/storabletext.h"

#include <algorithm>
#include <vector>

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

// The characters a UTF-8 import file for this system is expected to hold above ASCII: those the
// databases can store (cp1251: Cyrillic, signs, dashes and quotes) and the accented Latin letters
// of foreign names. A byte run that decodes to anything else (a combining mark, a Greek or
// Armenian letter) is rather a cp1251 capital followed by "ё", "Ё" or a sign.
bool expectedInUtf8(char32_t c)
{
    if (c >= 0xC0 && c <= 0xFF)
        return c != 0xD7 && c != 0xF7;
    if (c < 0xA0 || c > 0x2122)
        return false;
    static const std::vector<bool> fits = [] {
        std::vector<bool> t(0x2123, false);
        for (char16_t u = 0xA0; u <= 0x2122; ++u)
            t[u] = FitsCp1251(QString(QChar(u)));
        return t;
    }();
    return fits[c];
}

// A byte that is a letter in cp1251: А-я, Ё, ё, and the Ukrainian and Belarusian letters.
bool cp1251Letter(unsigned char b)
{
    switch (b) {
    case 0xA1: case 0xA2: case 0xA5: case 0xA8: case 0xAA: case 0xAF:
    case 0xB2: case 0xB3: case 0xB4: case 0xB8: case 0xBA: case 0xBF:
        return true;
    default:
        return b >= 0xC0;
    }
}

// What the bytes of one line say about their encoding.
struct LineEvidence {
    // Letters in UTF-8 form that a file for this system holds: a lead byte with all its
    // continuation bytes, or (a letter cut at the end of a field) with those that can only lead to
    // such a letter.
    int utf8 = 0;
    // Two cp1251 letters side by side outside such UTF-8 letters: almost every cp1251 word of two
    // letters or more has them; UTF-8 has them only inside characters of other scripts.
    int pairs = 0;
    // Lone bytes 80-BF beside no other byte above ASCII: cp1251 signs (№, «», dashes) or "Ё"; in
    // UTF-8 each is what the loss of a lead byte leaves.
    int signs = 0;
    // Bytes that break UTF-8, and whether one of them is a letter cut short (a lead byte without
    // all its continuation bytes) rather than a byte no letter starts with.
    int broken = 0;
    bool cut = false;
    // Any byte above ASCII: the line reads differently in the two encodings.
    bool high = false;
    // A lone byte C0-FF between two Latin letters and no other evidence: an accented letter of a
    // one-byte Western code page ("J\xE9r\xF4me").
    bool latin1 = false;
    // The byte 98, which is no character in cp1251.
    bool outside1251 = false;
};

bool isAsciiLetter(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

LineEvidence readLine(const unsigned char* data, qsizetype n)
{
    // Per byte: whether it belongs to an expected UTF-8 letter, or to a whole character of three or
    // four bytes of another script (neither counts towards cp1251 pairs), or to nothing whole.
    enum Role : unsigned char { Ascii, Expected, Wide, Loose };
    std::vector<Role> role(size_t(n), Loose);
    LineEvidence e;
    bool latinInside = false;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            role[size_t(i)] = Ascii;
            ++i;
            continue;
        }
        e.high = true;
        if (c == 0x98)
            e.outside1251 = true;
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
        int got = 0; // continuation bytes in place
        char32_t code = follow == 1 ? (c & 0x1F) : follow == 2 ? (c & 0x0F) : (c & 0x07);
        while (got < follow && i + 1 + got < n) {
            const unsigned char b = data[i + 1 + got];
            if (b < (got == 0 ? lo : 0x80) || b > (got == 0 ? hi : 0xBF))
                break;
            code = (code << 6) | (b & 0x3F);
            ++got;
        }
        if (follow > 0 && got == follow) {
            const Role r = expectedInUtf8(code) ? Expected : follow == 1 ? Loose : Wide;
            if (r == Expected)
                ++e.utf8;
            for (int k = 0; k <= got; ++k)
                role[size_t(i + k)] = r;
            i += got + 1;
            continue;
        }
        if (follow > 0) {
            // A letter cut short; with two of three bytes in place, still a letter of this system
            // when some last byte makes it one (a dash, a quote, "№", "€").
            e.cut = true;
            e.broken += got + 1;
            bool expected = false;
            if (follow == 2 && got == 1)
                for (unsigned char last = 0x80; last <= 0xBF && !expected; ++last)
                    expected = expectedInUtf8((code << 6) | (last & 0x3F));
            if (expected) {
                ++e.utf8;
                for (int k = 0; k <= got; ++k)
                    role[size_t(i + k)] = Expected;
            }
            i += got + 1;
            continue;
        }
        ++e.broken;
        ++i;
    }
    for (i = 0; i < n; ++i) {
        if (role[size_t(i)] != Loose)
            continue;
        const unsigned char c = data[i];
        const bool highBefore = i > 0 && data[i - 1] >= 0x80;
        const bool highAfter = i + 1 < n && data[i + 1] >= 0x80;
        if (i + 1 < n && role[size_t(i + 1)] == Loose && cp1251Letter(c) && cp1251Letter(data[i + 1]))
            ++e.pairs;
        if (c <= 0xBF && c != 0x98 && !highBefore && !highAfter)
            ++e.signs;
        if (c >= 0xC0 && i > 0 && i + 1 < n && isAsciiLetter(data[i - 1]) && isAsciiLetter(data[i + 1]))
            latinInside = true;
    }
    e.latin1 = latinInside && e.utf8 == 0 && e.pairs == 0;
    return e;
}

// Whether the bytes are UTF-16 text: by its byte-order mark, or by NUL bytes all on one side of the
// 16-bit units, which read so hold no control character but tab, CR and LF.
bool isUtf16(const QByteArray& bytes)
{
    if (bytes.size() % 2 != 0)
        return false;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++(i % 2 ? odd : even);
    if ((even == 0) == (odd == 0))
        return false;
    const bool little = even == 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        const char16_t u = little ? char16_t(a | b << 8) : char16_t(a << 8 | b);
        if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n')
            return false;
    }
    return true;
}

} // namespace

DecodedText DecodeTextFile(const QByteArray& bytes)
{
    DecodedText out;
    if (isUtf16(bytes)) {
        out.error = QStringLiteral("файл в кодировке UTF-16: сохраните его в кодировке UTF-8 и выберите снова");
        return out;
    }
    if (bytes.contains('\0')) {
        out.error = QStringLiteral("файл не текстовый (в нём есть двоичные данные)");
        return out;
    }
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray body = marked ? bytes.mid(3) : bytes;
    // Each line read on its own; CR and LF never occur inside a letter of either encoding.
    QVector<LineEvidence> lines;
    QVector<bool> blank;
    int utf8 = 0, cp1251 = 0, broken = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(body.constData());
    const qsizetype n = body.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        bool empty = true;
        while (end < n && data[end] != '\n' && data[end] != '\r') {
            empty = empty && (data[end] == ' ' || data[end] == '\t');
            ++end;
        }
        const LineEvidence e = readLine(data + start, end - start);
        lines << e;
        blank << empty;
        utf8 += e.utf8;
        cp1251 += e.pairs + e.signs;
        broken += e.broken;
        if (end >= n)
            break;
        start = (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? end + 2 : end + 1;
    }
    // UTF-8 is the form the file should have: taken with its byte-order mark, when the file reads
    // whole in it, or when its UTF-8 letters clearly outnumber the cp1251 evidence; cp1251 only when
    // its evidence clearly outweighs the UTF-8 letters. In between the encoding is in doubt, and
    // only the lines that read the same in both (ASCII) are taken.
    enum class Reading { Utf8, Cp1251, InDoubt };
    Reading reading = Reading::InDoubt;
    if (marked || broken == 0)
        reading = Reading::Utf8;
    else if (cp1251 >= 2 && cp1251 > 2 * utf8)
        reading = Reading::Cp1251;
    else if (utf8 >= 1 && utf8 > 2 * cp1251)
        reading = Reading::Utf8;

    const auto notUtf8 = [](const LineEvidence& e) {
        return e.cut ? QStringLiteral("буква обрезана") : QStringLiteral("в ней испорченные или чужие байты");
    };
    for (int i = 0; i < lines.size(); ++i) {
        const LineEvidence& e = lines[i];
        const int line = i + 1;
        QString why;
        if (reading == Reading::Cp1251) {
            if (e.outside1251)
                why = QStringLiteral("в строке %1 байт 98, которого в кодировке Windows-1251 нет").arg(line);
            else if (e.utf8 > e.pairs + e.signs)
                why = QStringLiteral("строка %1 в кодировке UTF-8, а файл в Windows-1251: сохраните файл целиком в одной кодировке")
                          .arg(line);
        } else if (e.latin1 && e.broken > 0) {
            why = QStringLiteral("строка %1 не в UTF-8, а, похоже, в кодировке Latin-1 (Windows-1252): сохраните файл в кодировке UTF-8")
                      .arg(line);
        } else if (reading == Reading::Utf8) {
            if (e.broken > 0 && e.pairs > e.utf8)
                why = QStringLiteral("строка %1 в кодировке Windows-1251, а файл в UTF-8: сохраните файл целиком в одной кодировке")
                          .arg(line);
            else if (e.broken > 0)
                why = QStringLiteral("строка %1 не читается как UTF-8: %2").arg(line).arg(notUtf8(e));
        } else if (e.broken > 0) {
            why = QStringLiteral("строка %1 не читается как UTF-8 (%2), а признаков кодировки Windows-1251 в файле слишком мало, "
                                 "чтобы читать её в ней")
                      .arg(line)
                      .arg(notUtf8(e));
        } else if (e.high) {
            why = QStringLiteral("строка %1 читается по-разному в UTF-8 и в Windows-1251, а по файлу не определить, в какой он кодировке")
                      .arg(line);
        }
        if (!why.isEmpty())
            out.badLines.push_back({line, why});
    }
    // A file none of whose lines can be read is refused as a whole.
    int readable = 0;
    bool allLatin1 = true;
    for (int i = 0, bad = 0; i < lines.size(); ++i) {
        const bool isBad = bad < out.badLines.size() && out.badLines[bad].line == i + 1;
        if (isBad) {
            allLatin1 = allLatin1 && lines[i].latin1;
            ++bad;
        } else if (!blank[i]) {
            ++readable;
        }
    }
    if (readable == 0 && !out.badLines.isEmpty()) {
        out.error = allLatin1 && reading != Reading::Cp1251
                        ? QStringLiteral("файл в кодировке Latin-1 (Windows-1252), а не UTF-8: сохраните его в кодировке UTF-8 и выберите снова")
                        : QStringLiteral("ни одна строка не читается: ") + out.badLines.first().why;
        out.badLines.clear();
        return out;
    }
    if (reading == Reading::Cp1251) {
        out.text = fromCp1251(body);
        out.encoding = TextEncoding::Cp1251;
    } else {
        out.text = QString::fromUtf8(body);
        out.encoding = marked ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
    }
    return out;
}

void MarkBadLines(QVector<CsvRecord>& records, const QVector<BadLine>& badLines)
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
        const auto it = std::lower_bound(badLines.begin(), badLines.end(), rec.line,
                                         [](const BadLine& b, int line) { return b.line < line; });
        if (it == badLines.end() || it->line > rec.line + breaks)
            continue;
        rec.error = it->why;
    }
}

} // namespace vessar::text
