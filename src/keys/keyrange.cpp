/*
 * Normalises the two typed bounds of a key range and joins them into the keyword "lower,upper".
 * Order is judged on the decimal texts, by length and then digit by digit, so values past the
 * signed 64-bit range still compare correctly. ApplyRange cleans both bounds before ordering them,
 * because the comparison needs texts without leading zeros.
 */
#include "keys/keyrange.h"

#include "keys/keymodel.h"

#include <utility>

namespace vessar::keys {

namespace {
const QString kMax = QString::fromLatin1(kRangeUpperDefault);

QString dropZeros(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    return text.mid(i);
}

// Unsigned order of two decimal digit texts without leading zeros.
bool unsignedLess(const QString& a, const QString& b)
{
    // Without leading zeros the longer text is the larger number; comparing "9" with "10" as plain
    // text would put "10" first.
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
} // namespace

QString RangeLowerOnLeave(const QString& text)
{
    if (text.isEmpty() || text.startsWith(u'0'))
        return QString::fromLatin1(kRangeLowerDefault);
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v <= 0 || !IsDigits(text))
        return QString::fromLatin1(kRangeLowerDefault);
    return text;
}

QString RangeUpperOnLeave(const QString& text)
{
    const QString t = dropZeros(text);
    if (t.isEmpty() || !IsDigits(t) || t.size() > 20 || (t.size() == 20 && t > kMax))
        return kMax;
    return t;
}

QString RangeLowerOnApply(const QString& text)
{
    const QString t = dropZeros(text);
    if (t.isEmpty() || !IsDigits(t) || t.size() > 20 || (t.size() == 20 && t > kMax))
        return QString::fromLatin1(kRangeLowerDefault);
    return t;
}

AppliedRange ApplyRange(const QString& lowerText, const QString& upperText)
{
    AppliedRange r;
    r.lower = RangeLowerOnApply(lowerText);
    r.upper = RangeUpperOnLeave(upperText);
    // Bounds "500" and "20" are exchanged here and give the keyword "20,500".
    if (unsignedLess(r.upper, r.lower))
        std::swap(r.lower, r.upper);
    if (r.lower == QLatin1String(kRangeLowerDefault) && r.upper == kMax)
        r.keyword.clear();
    else
        r.keyword = r.lower + QLatin1Char(',') + r.upper;
    return r;
}

} // namespace vessar::keys
