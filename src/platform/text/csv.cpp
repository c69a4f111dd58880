#include "platform/text/csv.h"

#include "platform/text/cp1251.h"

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
            if (i < n && text[i] == quote) {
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

QString CsvField(const QString& value, QChar delimiter)
{
    const bool quoted = value.contains(delimiter) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
                        || value.contains(QLatin1Char('\r'));
    if (!quoted)
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString CsvLine(const QStringList& values, QChar delimiter)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            line += delimiter;
        line += CsvField(values[i], delimiter);
    }
    return line;
}

DecodedText DecodeTextFile(const QByteArray& bytes)
{
    DecodedText out;
    if (bytes.contains('\0')) {
        out.error = QStringLiteral("файл не текстовый (в нём есть двоичные данные)");
        return out;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArray body = bytes.mid(3);
        if (isValidUtf8(body)) {
            out.text = QString::fromUtf8(body);
            out.encoding = TextEncoding::Utf8WithBom;
            return out;
        }
        // A mark followed by bytes that are no UTF-8: the mark is not believed.
    } else if (isValidUtf8(bytes)) {
        out.text = QString::fromUtf8(bytes);
        out.encoding = TextEncoding::Utf8;
        return out;
    }
    out.text = fromCp1251(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    out.encoding = TextEncoding::Cp1251;
    return out;
}

} // namespace vessar::text
