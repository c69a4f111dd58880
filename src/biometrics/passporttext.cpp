/*
 * Builds card texts from patterns and recognised fields by scanning plain strings, without state
 * between calls. The two Replace functions share replaceOnce and differ in the key they make from
 * a field; replaceOnce asks longestMatch at each position it reaches. StripFieldMarkers then
 * clears what ReplaceFieldMarkers could not fill.
 */
#include "biometrics/passporttext.h"

#include <QByteArray>

namespace vessar::biometrics {

QString FlattenLines(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    QString out = text.mid(begin, end - begin);
    // CR LF goes first; replaced singly, its two characters would leave two blanks.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

namespace {

// The field whose key (as given by keyOf) is the longest one matching text at pos, or -1.
template <typename KeyOf>
int longestMatch(const QString& text, qsizetype pos, const QVector<RecognizedText>& fields, KeyOf keyOf, qsizetype* length)
{
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < fields.size(); ++i) {
        const QString key = keyOf(fields[i]);
        // An empty key would match everywhere with length 0 and replaceOnce would stop advancing.
        // The "<=" also lets the first of two equally long keys win.
        if (key.isEmpty() || key.size() <= bestLength)
            continue;
        // Near the end mid() yields a shorter piece, which cannot equal the key.
        if (QStringView(text).mid(pos, key.size()).compare(key, Qt::CaseInsensitive) == 0) {
            best = i;
            bestLength = key.size();
        }
    }
    *length = bestLength;
    return best;
}

template <typename KeyOf>
QString replaceOnce(const QString& pattern, const QVector<RecognizedText>& fields, KeyOf keyOf)
{
    QString out;
    out.reserve(pattern.size());
    qsizetype pos = 0;
    while (pos < pattern.size()) {
        qsizetype length = 0;
        const int field = longestMatch(pattern, pos, fields, keyOf, &length);
        if (field < 0) {
            // No key matches here, so one character is copied and the search moves on by one.
            out += pattern.at(pos++);
            continue;
        }
        out += fields[field].text;
        pos += length;
    }
    return out;
}

} // namespace

QString ReplaceFieldIdentifiers(const QString& pattern, const QVector<RecognizedText>& fields)
{
    return replaceOnce(pattern, fields, [](const RecognizedText& f) { return f.id; });
}

QString ReplaceFieldMarkers(const QString& pattern, const QVector<RecognizedText>& fields)
{
    return replaceOnce(pattern, fields, [](const RecognizedText& f) {
        // A field without an id gives an empty key, which longestMatch skips.
        return f.id.isEmpty() ? QString() : QStringLiteral("<%") + f.id + QStringLiteral("%>");
    });
}

QString StripFieldMarkers(const QString& text)
{
    QString out = text;
    for (;;) {
        qsizetype start = -1;
        qsizetype end = -1;
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (start < 0 && out.at(i) == QLatin1Char('<') && i + 2 < out.size() && out.at(i + 1) == QLatin1Char('%'))
                start = i;
            if (out.at(i) == QLatin1Char('%') && i + 1 < out.size() && out.at(i + 1) == QLatin1Char('>')) {
                end = i + 1;
                break;
            }
        }
        // In "a<%x%>b" start is 1 and end is 5, so five characters go and "ab" remains. Each
        // removal takes at least three characters, so the loop ends.
        if (start < 0 || end < 0)
            return out;
        out.remove(start, end - start + 1);
    }
}

QByteArray DecodeLenientBase64(const QString& text)
{
    // Qt's own decoder skips what is not of the alphabet; "=" is dropped first so that padding in
    // the middle of the text does not end the decoding early.
    QByteArray ascii = text.toLatin1();
    ascii.replace('=', QByteArray());
    return QByteArray::fromBase64(ascii);
}

} // namespace vessar::biometrics
