/*
 * Converts key numbers between their stored, typed and shown forms and classifies keys by flags
 * and expiry, without touching a database. A key is an unsigned 64-bit number stored as a signed
 * one with the same bits, so keys in the upper half are negative; sorting and hexadecimal output
 * allow for that. ReadTypedKey chains the input steps from form check to 64-bit id and returns a
 * refusal as text.
 */
#include "keys/keymodel.h"

#include "platform/text/conversionerror.h"
#include "platform/text/keynumbers.h"

#include <algorithm>

namespace vessar::keys {

namespace {
// The largest key number; its successor (all 64 bits set) is no key.
constexpr quint64 kMaxKey = 18446744073709551614ull;

// An empty or non-numeric flag counts as 0, so it selects neither system nor guest.
int flagValue(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// An unsigned decimal text without a sign; nothing beyond 64 bits.
std::optional<quint64> unsignedValue(const QString& digits)
{
    if (digits.isEmpty() || !IsDigits(digits))
        return std::nullopt;
    bool ok = false;
    const quint64 v = digits.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}
} // namespace

QString BadKeyUidText() { return QString::fromUtf8("Неверный UID ключа."); }
QString MaxKeyText() { return QStringLiteral("18446744073709551614"); }

QString JoinIds(const QList<qint64>& ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

QString KeyTypeCaption(KeyType type)
{
    switch (type) {
    case KeyType::Guest: return QString::fromUtf8("Гостевой ключ");
    case KeyType::System: return QString::fromUtf8("Системный ключ");
    case KeyType::Normal: break;
    }
    return QString::fromUtf8("Обычный ключ");
}

// A stored flag2 is a position in this list plus one, so 3 means the entry at index 2; inserting
// or reordering entries would change what existing keys do.
const QStringList& SystemKeyActions()
{
    static const QStringList actions = {
        QString::fromUtf8("контроль / открыто"),
        QString::fromUtf8("контроль / закрыто"),
        QString::fromUtf8("открыто"),
        QString::fromUtf8("закрыто"),
        QString::fromUtf8("контроль"),
        QString::fromUtf8("постановка / снятие с охраны"),
        QString::fromUtf8("постановка на охрану"),
        QString::fromUtf8("снятие с охраны"),
        QString::fromUtf8("постановка (+закрыто) / снятие (+контроль) с охраны"),
        QString::fromUtf8("постановка (+закрыто) на охрану"),
        QString::fromUtf8("снятие (+контроль) с охраны"),
    };
    return actions;
}

KeyType TableKeyType(const QString& flag2, const QString& flag3)
{
    if (flagValue(flag2) >= 1)
        return KeyType::System;
    if (flagValue(flag3) == 1)
        return KeyType::Guest;
    return KeyType::Normal;
}

// Differs from TableKeyType only when both flags are set: flag2 3 with flag3 1 is a guest key here
// and a system key there.
KeyType CardKeyType(const QString& flag2, const QString& flag3)
{
    if (flagValue(flag3) == 1)
        return KeyType::Guest;
    if (flagValue(flag2) >= 1)
        return KeyType::System;
    return KeyType::Normal;
}

QDate NoDate() { return QDate(1900, 1, 1); }

bool KeyExpired(const QDate& expd, int expt, const QDateTime& now)
{
    if (!expd.isValid() || expd == NoDate())
        return false;
    const QDate today = now.date();
    if (expd < today)
        return true;
    // expt counts minutes from midnight and its own minute is still valid: with 600 the key is
    // good through 10:00 and expired at 10:01.
    const int minute = now.time().hour() * 60 + now.time().minute();
    return expd == today && expt < minute;
}

// Both parts turn together under DESC. Stored 5 and -3 sort ascending as 5, -3, because -3 stands
// for 2^64 - 3; descending gives -3, 5.
QString KeyNumberOrder(const QString& column, bool descending)
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    return QStringLiteral("(CASE WHEN %1<0 THEN 1 ELSE 0 END)%2,%1%2").arg(column, dir);
}

QString KeyInHex(qint64 id)
{
    // The unsigned cast keeps a minus sign out of the text. Padding turns 255 into 0000000000FF,
    // while right(12) drops the top 16 bits, so keys differing only there read alike.
    return QString::number(quint64(id), 16).toUpper().rightJustified(12, u'0').right(12);
}


std::optional<QString> NormalizeKeyUid(const QString& text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) {
        const std::optional<quint64> v = unsignedValue(text);
        if (!v || *v > kMaxKey)
            return std::nullopt;
        return QString::number(*v);
    }
    // Splits at the first dash: 12-345 gives 12 * 65536 + 345 = 786777. A second dash lands in the
    // card part and fails the digit test.
    const std::optional<quint64> facility = unsignedValue(text.left(dash));
    const std::optional<quint64> card = unsignedValue(text.mid(dash + 1));
    // The card number takes exactly 16 bits of the joined hexadecimal number: a larger one would
    // spill into the facility code and name a key no card carries.
    if (!facility || !card || *card > 65535)
        return std::nullopt;
    // Dividing the limit tests the range before multiplying; the product itself could wrap around
    // 64 bits and pass.
    if (*facility > (kMaxKey - *card) / 65536)
        return std::nullopt;
    return QString::number(*facility * 65536 + *card);
}

QString KeyDisplayText(qint64 id, const QString& uid, bool wiegandView)
{
    const QString decimal = text::UidToText(id);
    if (!wiegandView)
        return decimal;
    if (!uid.isEmpty())
        return uid;
    return text::KeyToWiegandText(decimal);
}

QString ShownKeyToNumber(const QString& shown, bool wiegandView)
{
    if (!wiegandView)
        return shown;
    return text::WiegandTextToNumber(shown);
}

TypedKey ReadTypedKey(const QString& typed, bool wiegandView)
{
    TypedKey key;
    if (typed.isEmpty()) {
        key.error = BadKeyUidText();
        return key;
    }
    QString text = typed;
    if (wiegandView) {
        const bool form = text.size() == 9 && text.at(3) == u'-' && IsDigits(text.left(3)) && IsDigits(text.mid(4));
        if (!form) {
            key.error = QString::fromUtf8("Укажите ключ в формате 999-99999");
            return key;
        }
        key.uid = text;
        text = text::WiegandTextToNumber(text);
    }
    if (text.size() == 20 && text > MaxKeyText()) {
        key.error = BadKeyUidText();
        return key;
    }
    const std::optional<QString> decimal = NormalizeKeyUid(text);
    qint64 id = 0;
    if (decimal) {
        try {
            id = text::TextToUid(*decimal);
        } catch (const text::ConversionError&) {
            id = 0; // NormalizeKeyUid gives digits only; kept for safety of the refusal below
        }
    }
    // Zero marks a failed conversion and is also no valid key, so a typed 0 gets the same refusal.
    if (!decimal || id == 0) {
        key.error = BadKeyUidText();
        return key;
    }
    key.id = id;
    key.decimal = *decimal;
    return key;
}

std::optional<QString> KeyBarcodeValue(const QString& decimal)
{
    if (decimal.size() >= 12)
        return std::nullopt;
    // 12345 becomes 100000012345.
    return QStringLiteral("1") + decimal.rightJustified(11, u'0');
}

int Ean13CheckDigit(const QString& twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        const int d = twelveDigits.at(i).digitValue();
        // Even positions weigh 1 and odd ones 3. For 100000012345 the sum is 34 and the check
        // digit 6; the outer remainder below turns 10 into 0.
        sum += (i % 2 == 0) ? d : 3 * d;
    }
    return (10 - sum % 10) % 10;
}

QString ClampExtCodeText(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) {
        // A run of digits too long for any number is still "above 65535".
        if (!text.isEmpty() && IsDigits(text))
            return QStringLiteral("65535");
        return text;
    }
    if (v > 65535)
        return QStringLiteral("65535");
    if (v < 0)
        return QStringLiteral("0");
    return text;
}

int ExtCodeValue(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    // The clamp works on 64 bits, before the cast to int could cut off high bits.
    return int(std::clamp<qlonglong>(v, 0, 65535));
}

} // namespace vessar::keys
