/*
 * Gives the texts a pass prints for one person and up to two keys, and moves the badge settings
 * between the settings store and a struct. A layout asks for a name through PassVariables::value,
 * which answers from the person's fields or hands a key to one of the key text helpers. Those
 * helpers take an optional key and give an empty text without one, so value needs no check of its
 * own. The barcode texts are built on the same decimal text.
 */
#include "printing/passvariables.h"

#include "platform/text/colortext.h"
#include "platform/text/keynumbers.h"
#include "session/settings.h"

namespace vessar::printing {

using vessar::session::SettingKey;
using vessar::session::Settings;

namespace {
// Falls back to 0 for text that is not a number, is negative or reaches count. With count 7, "6"
// gives 6, while "7" and "abc" give 0.
int indexSetting(SettingKey key, int count) {
    bool ok = false;
    const int v = Settings::text(key).trimmed().toInt(&ok);
    return ok && v >= 0 && v < count ? v : 0;
}
// A missing date and 1 January 1900 both mean that the key does not expire, so neither prints a
// date or a time.
bool noExpiry(const PassKey& k) { return !k.expiryDate.isValid() || k.expiryDate == QDate(1900, 1, 1); }
} // namespace

BadgeSettings LoadBadgeSettings(int layoutCount) {
    BadgeSettings s;
    s.company = Settings::text(SettingKey::BadgeCompany);
    s.phone = Settings::text(SettingKey::BadgePhone);
    s.color = vessar::text::StringToColor(Settings::text(SettingKey::BadgeColor))
                  .value_or(*vessar::text::StringToColor(Settings::defaultOf(SettingKey::BadgeColor)));
    // The 7 matches the choices 0 to 6 that PassVariables::value tells apart; a new choice has to
    // be added in both places.
    s.extraLine = indexSetting(SettingKey::BadgeExtraLine, 7);
    // A stored layout beyond the present list, such as a template whose file is gone, falls back
    // to 0, the two-sided layout.
    s.layout = indexSetting(SettingKey::BadgeLayout, layoutCount);
    return s;
}

void SaveBadgeSettings(const BadgeSettings& s) {
    Settings::setText(SettingKey::BadgeCompany, s.company);
    Settings::setText(SettingKey::BadgePhone, s.phone);
    Settings::setText(SettingKey::BadgeColor, vessar::text::ColorToText(s.color));
    Settings::setText(SettingKey::BadgeExtraLine, QString::number(s.extraLine));
    Settings::setText(SettingKey::BadgeLayout, QString::number(s.layout));
}

QString KeyDecimalText(const std::optional<PassKey>& key) {
    return key ? vessar::text::UidToText(static_cast<qint64>(key->number)) : QString();
}

QString KeyHexText(const std::optional<PassKey>& key) {
    // Sixteen digits with leading zeros: number 255 gives 00000000000000FF.
    return key ? QStringLiteral("%1").arg(key->number, 16, 16, QLatin1Char('0')).toUpper() : QString();
}

QString KeyExpiryDateText(const std::optional<PassKey>& key) {
    if (!key || noExpiry(*key)) return {};
    return key->expiryDate.toString(QStringLiteral("dd.MM.yyyy"));
}

QString KeyExpiryTimeText(const std::optional<PassKey>& key) {
    // A negative expiryMinute means that no time is set, so the date can print without one.
    if (!key || noExpiry(*key) || key->expiryMinute < 0) return {};
    // expiryMinute counts from midnight: 545 gives 545 / 60 = 9 and 545 % 60 = 5, printed as
    // 09:05.
    return QStringLiteral("%1:%2").arg(key->expiryMinute / 60, 2, 10, QLatin1Char('0')).arg(key->expiryMinute % 60, 2, 10, QLatin1Char('0'));
}

QString BarcodeKeyPlusText(const std::optional<PassKey>& key) {
    // A decimal text of 12345 gives 1000000012345, and no key gives 1 with twelve zeros. Padding
    // does not cut, so a longer number makes a longer text.
    return QLatin1Char('1') + (key ? KeyDecimalText(key) : QString()).rightJustified(12, QLatin1Char('0'));
}

QString BarcodeKeyText(const std::optional<PassKey>& key) { return key ? KeyDecimalText(key) : QStringLiteral("0"); }

QVariant PassVariables::value(const QString& rawName) const {
    // The name is lowered before it is compared, so the literals below must stay in lower case.
    const QString n = rawName.trimmed().toLower();
    const auto& p = person;
    if (n == QLatin1String("phone")) return phone;
    if (n == QLatin1String("companyname")) return company;
    if (n == QLatin1String("tabun")) return p.tabnum;
    if (n == QLatin1String("fio")) return QStringList{p.lname, p.fname, p.sname}.join(QLatin1Char(' '));
    if (n == QLatin1String("lname")) return p.lname;
    if (n == QLatin1String("fname")) return p.fname;
    if (n == QLatin1String("sname")) return p.sname;
    if (n == QLatin1String("dolj")) return p.position;
    if (n == QLatin1String("podr")) return p.department;
    if (n == QLatin1String("spodr")) return p.departmentShort;
    if (n == QLatin1String("saddr")) return p.address;
    for (int i = 0; i < 4; ++i)
        if (n == QStringLiteral("sv%1").arg(i + 1)) return p.props[i];
    if (n == QLatin1String("doppole")) {
        // Choice 0 answers with an empty but valid value, so the name still counts as known.
        switch (extraLine) {
        case 1: return p.position;
        case 2: return p.department;
        // Choices 3 to 6 lead to props[0] to props[3]; choice 5 gives props[2].
        case 3: case 4: case 5: case 6: return p.props[extraLine - 3];
        default: return QString();
        }
    }
    if (n == QLatin1String("key") || n == QLatin1String("keydec")) return KeyDecimalText(keys.first);
    if (n == QLatin1String("keyhex")) return KeyHexText(keys.first);
    if (n == QLatin1String("keyexpd")) return KeyExpiryDateText(keys.first);
    if (n == QLatin1String("keyexpt")) return KeyExpiryTimeText(keys.first);
    // Names tested below this line are answered for the card page alone; elsewhere they look like
    // unknown names. A name both places need must be tested above.
    if (!cardPage) return {};
    if (n == QLatin1String("carnum")) return p.carNumber;
    if (n == QLatin1String("key2") || n == QLatin1String("keydec2")) return KeyDecimalText(keys.second);
    if (n == QLatin1String("keyhex2")) return KeyHexText(keys.second);
    if (n == QLatin1String("keyexpd2")) return KeyExpiryDateText(keys.second);
    if (n == QLatin1String("keyexpt2")) return KeyExpiryTimeText(keys.second);
    return {};
}

} // namespace vessar::printing
