#pragma once
// The fields of a normal key, the same on the add and the edit page of the key card under their
// own object names: expiry date and time with "Бессрочный ключ", pass limit with "Безлимитный
// ключ", the blocked and repeat-passage boxes, comment and EXT-code.
#include "keys/keychanges.h"

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace vessar::keys {

class ExtCodeField;

class NormalKeyFields : public QWidget {
    Q_OBJECT
public:
    // Object names in order: panel, date, hour, minute, no-expiry box, limit, unlimited box,
    // blocked box, repeat box, comment, EXT-code (none when its name is not set); with a limit
    // history button when its name is set.
    struct Names {
        const char* panel;
        const char* date;
        const char* hour;
        const char* minute;
        const char* noExpiry;
        const char* limit;
        const char* unlimited;
        const char* blocked;
        const char* repeat;
        const char* comment;
        const char* extcode = nullptr;
        const char* limitHistory = nullptr;
    };
    NormalKeyFields(const Names& names, QWidget* parent);

    KeyTerms terms() const;
    // Shows the expiry (no expiry: today 23:59, disabled) and the limit (none: 1, disabled).
    void showExpiry(bool noExpiry, const QDate& date, int hour, int minute);
    void showLimit(bool unlimited, int limit);
    // The boxes enable or disable what they govern.
    void onNoExpiryClicked();
    void onUnlimitedClicked();

    QDateEdit* date;
    QSpinBox* hour;
    QSpinBox* minute;
    QCheckBox* noExpiryBox;
    QSpinBox* limitSpin;
    QCheckBox* unlimitedBox;
    QPushButton* limitHistoryButton = nullptr;
    QCheckBox* blockedBox;
    QCheckBox* repeatBox;
    QLineEdit* comment;
    ExtCodeField* extcode = nullptr;
};

} // namespace vessar::keys
