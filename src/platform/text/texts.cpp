/*
 * Free functions that take a text and return a new one or a count, keeping no state between calls.
 * Both capitalizing functions go through one helper that tests a changed letter by a round trip
 * through cp1251, so they never trade a storable letter for an unstorable one. File and sheet
 * names share a cleaning pass that turns refused characters into blanks; each function then trims
 * the ends by its own rule and supplies a name when nothing remains.
 */
#include "platform/text/texts.h"

#include "platform/text/cp1251.h"

namespace vessar::text {

QByteArray Base64Decode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() * 3 / 4);
    // Unsigned, so old bits simply shift out at the top; only the lowest accBits bits are still
    // waiting to be written.
    quint32 acc = 0;
    int accBits = 0;
    int inBlock = 0; // alphabet characters read in the current four-character block
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int v;
        if (u >= u'A' && u <= u'Z')
            v = u - u'A';
        else if (u >= u'a' && u <= u'z')
            v = u - u'a' + 26;
        else if (u >= u'0' && u <= u'9')
            v = u - u'0' + 52;
        else if (u == u'+')
            v = 62;
        else if (u == u'/')
            v = 63;
        else if (u == u'=' && inBlock >= 2)
            break; // padding of this block: the data ends here
        else
            continue;
        // Six bits come in and a byte goes out once eight are there. "TQ==": T is 19 and Q is 16,
        // so acc is 1232 with 12 bits; 1232 >> 4 is 77, the byte "M", and the 4 bits left over are
        // dropped at the "=".
        acc = (acc << 6) | quint32(v);
        accBits += 6;
        if (accBits >= 8) {
            accBits -= 8;
            out.append(char((acc >> accBits) & 0xFF));
        }
        // Counts alphabet characters only, so a line break inside a block does not shift the place
        // at which "=" counts as padding.
        inBlock = (inBlock + 1) % 4;
    }
    return out;
}

QString StripControlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u'\r' && c != u'\n' && c != u'\t' && c != u'\0')
            out += c;
    return out;
}

int CountChar(const QString& text, QChar ch)
{
    return int(text.count(ch));
}

int CountSubText(const QString& text, const QString& sub)
{
    return sub.size() == 1 ? CountChar(text, sub.at(0)) : 0;
}

namespace {

// The capital of a letter when cp1251 has it (and the letter itself had a cp1251 form).
QChar upperWithinCp1251(QChar c)
{
    const QChar up = c.toUpper();
    if (up == c || up.unicode() < 0x80)
        return up;
    const QString s(up);
    // A capital that does not survive the trip to cp1251 and back unchanged is given up for the
    // original letter.
    return fromCp1251(toCp1251(s)) == s ? up : c;
}

} // namespace

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    out[0] = upperWithinCp1251(out.at(0));
    return out;
}

QString UpperWithinCp1251(const QString& text)
{
    QString out = text;
    // One QChar becomes one QChar, so the length stays the same: "ß" remains, where
    // QString::toUpper would make it "SS".
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = upperWithinCp1251(out.at(i));
    return out;
}

QString TransliterateText(const QString& text)
{
    // а..я in alphabetical order (U+0430..U+044F), then ё (U+0451).
    static const char* const kLatin[32] = {
        "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "shch", "'", "y", "'", "e", "yu", "ya"};
    // Lower-casing first lets one table serve both cases, at the price of the capitals: "Щука"
    // gives "shchuka".
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size() * 2);
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if (u >= 0x0430 && u <= 0x044F)
            out += QLatin1String(kLatin[u - 0x0430]);
        else if (u == 0x0451)
            out += QLatin1String("yo");
        else
            out += c;
    }
    return out;
}

QString makesearchmask(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    // True while inside a run of blanks; a quote is written at each change, before the first blank
    // and before the first character after the run.
    bool inRun = false;
    for (QChar c : text) {
        const bool space = c == u' ';
        if (space != inRun) {
            out += u'"';
            inRun = space;
        }
        out += c;
    }
    // A run at the end has no following character to close its quote.
    if (inRun)
        out += u'"';
    return out;
}

namespace {

QString titleWithout(const QString& title, const QString& refused)
{
    QString out;
    out.reserve(title.size());
    // A blank instead of nothing keeps words apart, and simplified() then merges the blanks: "a/b:
    // c" gives "a b c".
    for (const QChar c : title)
        out += (c.category() == QChar::Other_Control || refused.contains(c)) ? QLatin1Char(' ') : c;
    return out.simplified();
}

} // namespace

QString FileNameFromTitle(const QString& title, const QString& fallback)
{
    QString name = titleWithout(title, QStringLiteral("<>:\"/\\|?*"));
    // Blanks are taken along with dots because removing a dot can uncover a blank, and the other
    // way round.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front() == QLatin1Char(' ')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back() == QLatin1Char(' ')))
        name.chop(1);
    return name.isEmpty() ? fallback : name;
}

QString SheetNameFromTitle(const QString& title, int part)
{
    const QString suffix = part > 1 ? QStringLiteral(" (%1)").arg(part) : QString();
    // The suffix is paid for out of the 31 characters: part 2 adds the four of " (2)", leaving 27
    // for the title.
    const qsizetype kLongest = 31 - suffix.size();
    QString name = titleWithout(title, QStringLiteral("[]:*?/\\"));
    auto trim = [&name] {
        while (!name.isEmpty() && (name.front() == QLatin1Char('\'') || name.front() == QLatin1Char(' ')))
            name.remove(0, 1);
        while (!name.isEmpty() && (name.back() == QLatin1Char('\'') || name.back() == QLatin1Char(' ')))
            name.chop(1);
    };
    trim();
    if (name.size() > kLongest) {
        name.truncate(kLongest);
        // The cut may fall inside a surrogate pair; the lone first half is dropped.
        if (name.back().isHighSurrogate())
            name.chop(1);
        // The cut can leave a blank or an apostrophe at the new end, so the ends are trimmed
        // again.
        trim();
    }
    return (name.isEmpty() ? QStringLiteral("Лист1") : name) + suffix;
}

} // namespace vessar::text
