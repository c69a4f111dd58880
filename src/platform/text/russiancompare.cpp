/*
 * Orders texts in passes, from the strongest difference to the weakest, each running only when the
 * earlier ones tie. The sort key uses the same folding as the first pass, so the two orders stay
 * in step.
 */
#include "platform/text/russiancompare.h"

#include <algorithm>

namespace vessar::text {

namespace {

constexpr char16_t kYoUpper = u'\u0401', kYoLower = u'\u0451', kYeLower = u'\u0435';

// Lower-case Ё has a code after that of я, so without the folding it would sort behind the whole
// alphabet.
char16_t primary(QChar c)
{
    const QChar l = c.toLower();
    return l.unicode() == kYoLower ? kYeLower : l.unicode();
}

bool isYo(QChar c) { return c.unicode() == kYoUpper || c.unicode() == kYoLower; }

} // namespace

int RussianCompare(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t pa = primary(a.at(i)), pb = primary(b.at(i));
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    // Past this point the lengths are equal, so n covers both texts completely.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype i = 0; i < n; ++i) {
        const bool ya = isYo(a.at(i)), yb = isYo(b.at(i));
        if (ya != yb)
            return ya ? 1 : -1;
    }
    for (qsizetype i = 0; i < n; ++i) {
        const bool la = a.at(i).isLower(), lb = b.at(i).isLower();
        if (la != lb)
            return la ? -1 : 1;
    }
    // Separates characters that fold alike yet pass the case test as equal, such as the Kelvin
    // sign and a Latin K.
    return QString::compare(a, b, Qt::CaseSensitive);
}

QString RussianSortKey(const QString& text)
{
    // The key starts uninitialized, so the loop must fill every position; folding keeps one code
    // unit for each.
    QString key(text.size(), Qt::Uninitialized);
    QChar* out = key.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(primary(text.at(i)));
    return key;
}

} // namespace vessar::text
