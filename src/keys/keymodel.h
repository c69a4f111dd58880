#pragma once
// The key directory's model: the three key types, the system-key actions, validity, and the text
// forms of a key number (typed, stored, shown, queued). Conversions of single numbers come from
// platform/text/keynumbers.h; this header adds what only keys need.
#include "platform/text/digits.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace vessar::keys {

// The characters the key's comment column (fb_key.descr) holds.
inline constexpr int kKeyCommentLength = 512;

enum class KeyType { Normal = 0, Guest = 1, System = 2 }; // the order of the type combo boxes

// "Обычный ключ", "Гостевой ключ", "Системный ключ".
QString KeyTypeCaption(KeyType type);
// The eleven system-key actions in combo-box order; flag2 = index + 1.
const QStringList& SystemKeyActions();

// The type as the key table decides it: flag2 >= 1 system, else flag3 = 1 guest, else normal.
// Empty texts count as 0.
KeyType TableKeyType(const QString& flag2, const QString& flag3);
// The type as the key card decides it: flag3 = 1 guest first, else flag2 >= 1 system.
KeyType CardKeyType(const QString& flag2, const QString& flag3);

// "No expiry" date of expd and gdate.
QDate NoDate();
// True when the key has expired at `now`: expd other than 01.01.1900 lies before today, or is today
// and expt is below the current minute of the day.
bool KeyExpired(const QDate& expd, int expt, const QDateTime& now);

// An ORDER BY list that sorts a key column by key number: keys from 2^63 up are stored as negative
// values, so they follow the positive ones and keep their signed order among themselves.
QString KeyNumberOrder(const QString& column, bool descending = false);

// The key number as 12 upper-case hexadecimal digits (the last 12 of the 64-bit pattern).
QString KeyInHex(qint64 id);

// The characters "0"-"9" of the text in order (leading zeros dropped when asked).
using text::DigitsOnly;
// True when every character is "0"-"9" (the empty text too).
inline bool IsDigits(const QString& text) { return text::AllDecimalDigits(text); }

// The add field's text as a decimal key number text: without "-" leading zeros are dropped; with
// "-" the part before it is the facility code and the part after it the card number, giving
// facility * 65536 + card. Nothing when a part is not a number, the card is above 65535 or the
// number would not fit the 64-bit range of keys.
std::optional<QString> NormalizeKeyUid(const QString& text);

// The key as the key table shows it: with the facility-card view on, uid when not empty, else the
// facility-card text of the number ("*error*" above 16777215); otherwise the unsigned decimal text.
QString KeyDisplayText(qint64 id, const QString& uid, bool wiegandView);
// The number behind a shown key text (the facility-card form read back while the view is on);
// empty when it has none.
QString ShownKeyToNumber(const QString& shown, bool wiegandView);

// A key number typed into the add field, read by the checks of registration in their order.
struct TypedKey {
    qint64 id = 0;       // 64-bit pattern of the number
    QString decimal;     // unsigned decimal text
    QString uid;         // the facility-card text while the view is on, else empty
    QString error;       // the refusal; empty when the number is good
};
TypedKey ReadTypedKey(const QString& text, bool wiegandView);

// The 12 digits an EAN-13 barcode of the key carries ("1" + the number padded to 11 digits), or
// nothing when the number has 12 digits or more.
std::optional<QString> KeyBarcodeValue(const QString& decimal);
// The check digit of 12 EAN digits.
int Ean13CheckDigit(const QString& twelveDigits);

// The EXT-code field's text after a change: above 65535 becomes "65535", below 0 "0"; other texts
// are kept.
QString ClampExtCodeText(const QString& text);
// The number in an EXT-code field (not a number: 0), clamped to 0-65535.
int ExtCodeValue(const QString& text);

// The refusal of a key number that is no key.
QString BadKeyUidText();
// The largest key number as text.
QString MaxKeyText();
// Ids as a comma-separated list, for the server's overfull-controllers check.
QString JoinIds(const QList<qint64>& ids);

} // namespace vessar::keys
