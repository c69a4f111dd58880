#pragma once
// The named values a pass layout prints ([lname], [keyhex], ...) and the [badge] settings shared
// by the card page and the pass window.
#include "printing/passperson.h"

#include <QColor>
#include <QVariant>

namespace vessar::printing {

// [badge] as the controls hold it. Read with the documented fallbacks: a `dop` or `type` that is
// not a number or out of range gives 0, a `color` that is no colour gives its default.
struct BadgeSettings {
    QString company;
    QString phone;
    QColor color; // invalid: no colour
    int extraLine = 0; // 0 none, 1 position, 2 department, 3-6 extra properties 1-4
    int layout = 0;    // 0-2 built-in, 3 and up the templates in list order
};
BadgeSettings LoadBadgeSettings(int layoutCount);
// Writes all five keys; throws vessar::text::IniWriteError.
void SaveBadgeSettings(const BadgeSettings& settings);

QString KeyDecimalText(const std::optional<PassKey>& key);
QString KeyHexText(const std::optional<PassKey>& key);
QString KeyExpiryDateText(const std::optional<PassKey>& key);
QString KeyExpiryTimeText(const std::optional<PassKey>& key);
// "1" and the key number padded with "0" to twelve digits (an EAN-13 without its check digit).
QString BarcodeKeyPlusText(const std::optional<PassKey>& key);
// The key number, "0" without a key.
QString BarcodeKeyText(const std::optional<PassKey>& key);

struct PassVariables {
    PassPerson person;
    PassKeys keys;
    QString company;
    QString phone;
    int extraLine = 0;
    bool cardPage = true; // the card page also answers the vehicle and the second key

    // The value of a bracketed name (no regard to case); invalid for names the passes do not know.
    QVariant value(const QString& name) const;
};

} // namespace vessar::printing
