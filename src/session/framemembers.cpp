/*
 * Reads a JSON frame twice so that whole numbers survive without rounding. FrameMembers::parse
 * first has QJsonDocument accept the text as one object, then TopLevelScanner walks the same text
 * and keeps the raw spelling of each top-level number under its member name. numberText later
 * looks that spelling up and has wholeNumberDigits turn it into plain decimal digits or refuse it.
 * The scanner checks no syntax of its own, so it must run only on text the JSON reader has
 * accepted.
 */
#include "session/framemembers.h"

#include "platform/text/conversionerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>


namespace vessar::session {

namespace {

// Walks a text that the JSON reader has already accepted; only the top level's members are
// looked at, nested values are skipped whole.
class TopLevelScanner {
public:
    explicit TopLevelScanner(const QString& text) : m_t(text) {}

    QHash<QString, QString> numbers()
    {
        QHash<QString, QString> out;
        skipBlank();
        if (!take(u'{'))
            return out;
        for (;;) {
            skipBlank();
            if (take(u'}') || atEnd())
                return out;
            const QString name = stringToken();
            skipBlank();
            take(u':');
            skipBlank();
            const QChar c = peek();
            // A minus sign or a digit can start nothing but a number in valid JSON. A name that
            // repeats keeps the text of its last number, because insert replaces.
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                out.insert(name, scalarToken());
            else
                skipValue();
            skipBlank();
            take(u',');
        }
    }

private:
    bool atEnd() const { return m_i >= m_t.size(); }
    // Past the end this yields a null QChar, which equals none of the characters tested for, so
    // lookahead needs no bounds check of its own.
    QChar peek() const { return atEnd() ? QChar() : m_t.at(m_i); }
    bool take(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_i;
        return true;
    }
    void skipBlank()
    {
        while (!atEnd() && (peek() == u' ' || peek() == u'\t' || peek() == u'\n' || peek() == u'\r'))
            ++m_i;
    }
    // A string token, decoded (escapes included) by the JSON reader itself.
    QString stringToken()
    {
        const qsizetype start = m_i;
        skipString();
        const QString token = m_t.mid(start, m_i - start);
        if (!token.contains(u'\\'))
            return token.mid(1, token.size() - 2);
        // The token is wrapped in brackets because fromJson takes an array or an object as a
        // document, not a bare string.
        const QJsonDocument d = QJsonDocument::fromJson((QLatin1Char('[') + token + QLatin1Char(']')).toUtf8());
        return d.array().at(0).toString();
    }
    void skipString()
    {
        ++m_i; // the opening quote
        while (!atEnd() && peek() != u'"')
            m_i += peek() == u'\\' ? 2 : 1;
        ++m_i;
    }
    QString scalarToken()
    {
        const qsizetype start = m_i;
        while (!atEnd() && peek() != u',' && peek() != u'}' && peek() != u']' && peek() != u' ' && peek() != u'\t'
               && peek() != u'\n' && peek() != u'\r')
            ++m_i;
        return m_t.mid(start, m_i - start);
    }
    void skipValue()
    {
        if (peek() == u'"') {
            skipString();
            return;
        }
        if (peek() != u'{' && peek() != u'[') {
            scalarToken();
            return;
        }
        // The opening bracket raises depth to 1 and its partner brings it back to 0, which ends
        // the loop just behind the value. Strings are skipped whole, so the brace inside {"a":"}"}
        // is not counted.
        int depth = 0;
        do {
            if (peek() == u'"') {
                skipString();
                continue;
            }
            if (peek() == u'{' || peek() == u'[')
                ++depth;
            else if (peek() == u'}' || peek() == u']')
                --depth;
            ++m_i;
        } while (depth > 0 && !atEnd());
    }

    const QString& m_t;
    qsizetype m_i = 0;
};

// The decimal digits of a JSON number that is a whole number, worked out on its text (a double
// would round): "12.0" and "1.2e1" give "12", "1.5" and "1e-3" nothing. Numbers longer than any
// key or id are refused too.
std::optional<QString> wholeNumberDigits(const QString& number)
{
    const bool negative = number.startsWith(u'-');
    QString mantissa = number.mid(negative ? 1 : 0);
    int exponent = 0;
    const qsizetype e = mantissa.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (e >= 0) {
        bool ok = false;
        exponent = mantissa.mid(e + 1).toInt(&ok);
        // The bound also limits the zeros appended below: 1e64 is still written out, 1e65 is
        // refused.
        if (!ok || exponent > 64 || exponent < -64)
            return std::nullopt;
        mantissa.truncate(e);
    }
    const qsizetype dot = mantissa.indexOf(u'.');
    const qsizetype intLength = dot < 0 ? mantissa.size() : dot;
    QString digits = mantissa;
    if (dot >= 0)
        digits.remove(dot, 1);
    if (digits.isEmpty() || digits.size() > 64)
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    // "1.2e1" has digits "12" and point 1 + 1 = 2, so whole is "12" and no fraction is left.
    // "12e2" has point 4 and gains two zeros: "1200". "1.5" leaves the fraction "5" and is
    // refused.
    const qsizetype point = intLength + exponent; // digits before the decimal point
    QString whole = point <= 0 ? QString() : digits.left(point);
    if (point > digits.size())
        whole += QString(point - digits.size(), u'0');
    const QString fraction = point <= 0 ? digits : digits.mid(point);
    for (QChar c : fraction)
        if (c != u'0')
            return std::nullopt;
    // Moving the point can leave zeros in front: "0.12e2" arrives here as "012" and becomes "12".
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // whole is empty for an input such as "0e-3". Returning here also drops the sign, so "-0"
    // gives "0".
    if (whole.isEmpty() || whole == QLatin1String("0"))
        return QStringLiteral("0");
    return negative ? QLatin1Char('-') + whole : whole;
}

} // namespace

std::optional<FrameMembers> FrameMembers::parse(const QString& text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    FrameMembers m;
    m.m_object = doc.object();
    m.m_numbers = TopLevelScanner(text).numbers();
    return m;
}

QString FrameMembers::numberText(const char* name) const
{
    // A member that is absent or not a number gives an empty text, which wholeNumberDigits
    // refuses, so it ends in the same exception as "1.5".
    const QString raw = m_numbers.value(QLatin1String(name));
    if (const std::optional<QString> digits = wholeNumberDigits(raw))
        return *digits;
    throw text::ConversionError(QStringLiteral("'%1' in \"%2\" is not a whole number that can be taken exactly")
                                    .arg(raw, QLatin1String(name)));
}

} // namespace vessar::session
