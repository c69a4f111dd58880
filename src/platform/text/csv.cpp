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

// What the bytes of one line say about their encoding.
struct LineEvidence {
    // Letters in UTF-8 form: a lead byte with all its continuation bytes, or cut after at least
    // one of them (a letter cut at the end of a field still shows its UTF-8 form).
    int utf8 = 0;
    // Bytes that break UTF-8 (each counted once; reading goes on with the next byte).
    int broken = 0;
    // Two bytes C0-FF in a row: in cp1251 two letters side by side, as almost every word of two
    // letters or more has them; UTF-8 never has them (a byte from C0 on is always followed by one
    // of 80-BF).
    int pairs = 0;
    // A byte C0-FF that stands alone: a one-letter word in cp1251, a UTF-8 letter cut after its
    // first byte, an accented letter of yet another code page; it tells nothing.
    bool loneLetter = false;
    // The byte 98, which is no character in cp1251.
    bool outside1251 = false;
};

LineEvidence readLine(const unsigned char* data, qsizetype n)
{
    LineEvidence e;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = data[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0x98)
            e.outside1251 = true;
        if (c >= 0xC0 && i + 1 < n && data[i + 1] >= 0xC0)
            ++e.pairs;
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
        while (got < follow && i + 1 + got < n) {
            const unsigned char b = data[i + 1 + got];
            if (b < (got == 0 ? lo : 0x80) || b > (got == 0 ? hi : 0xBF))
                break;
            ++got;
        }
        if (follow > 0 && got > 0) {
            ++e.utf8;
            if (got < follow)
                e.broken += got + 1;
            i += got + 1;
            continue;
        }
        ++e.broken;
        if (c >= 0xC0 && !(i > 0 && data[i - 1] >= 0xC0) && !(i + 1 < n && data[i + 1] >= 0xC0))
            e.loneLetter = true;
        ++i;
    }
    return e;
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
    // Each line read on its own; CR and LF never occur inside a letter of either encoding.
    QVector<LineEvidence> lines;
    LineEvidence all;
    const auto* data = reinterpret_cast<const unsigned char*>(body.constData());
    const qsizetype n = body.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        const LineEvidence e = readLine(data + start, end - start);
        lines << e;
        all.utf8 += e.utf8;
        all.broken += e.broken;
        all.pairs += e.pairs;
        all.loneLetter = all.loneLetter || e.loneLetter;
        if (end >= n)
            break;
        start = (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n') ? end + 2 : end + 1;
    }
    auto linesWhere = [&](auto bad) {
        QVector<int> numbers;
        for (int i = 0; i < lines.size(); ++i)
            if (bad(lines[i]))
                numbers << i + 1;
        return numbers;
    };
    // UTF-8 is the form the file should have: taken with its byte-order mark, when the file reads
    // whole in it, or when its UTF-8 letters outnumber its cp1251 letter pairs. A line that breaks
    // UTF-8 there is refused, never read in another encoding.
    if (marked || all.broken == 0 || all.utf8 > all.pairs) {
        out.text = QString::fromUtf8(body);
        out.encoding = marked ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
        out.badLines = linesWhere([](const LineEvidence& e) { return e.broken > 0; });
        return out;
    }
    // Neither kind of letter: only lone bytes. Lone 80-BF bytes are cp1251 signs (№, «», dashes,
    // Ё), never the rest of a UTF-8 letter cut at its end; a lone letter byte may be either
    // encoding's, or another code page's, and no reading of it can be trusted.
    if (all.utf8 == 0 && all.pairs == 0 && all.loneLetter) {
        const QVector<int> undecided = linesWhere([](const LineEvidence& e) { return e.loneLetter; });
        out.error = QStringLiteral("не удаётся определить кодировку: буквы в строке %1 не читаются как UTF-8, а слов в "
                                   "кодировке Windows-1251 в файле нет. Сохраните файл в кодировке UTF-8 и выберите его снова")
                        .arg(undecided.first());
        return out;
    }
    // cp1251 on the evidence of its letter pairs. A line that shows more UTF-8 letters than pairs
    // of its own (a UTF-8 line pasted in, or cut inside a letter) is refused rather than read as
    // cp1251, and so is one holding a byte that cp1251 has no character for.
    out.text = fromCp1251(body);
    out.encoding = TextEncoding::Cp1251;
    out.badLines = linesWhere([](const LineEvidence& e) { return e.outside1251 || e.utf8 > e.pairs; });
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
