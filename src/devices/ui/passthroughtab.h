#pragma once
// The tab " Дополнительные параметры 2 " of the controller settings: the pass-through, the room
// owner " Хозяин помещения " (never shown) and the switch mmacoff (never shown). Choosing the
// owners goes through the settings page (its "..." button), which keeps the chosen list.
#include "devices/controllers.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace vessar::devices {

class PassThroughTab : public QWidget {
    Q_OBJECT
public:
    explicit PassThroughTab(QWidget* parent);

    void load(const DvsRow& r);
    void store(DvsRow& r) const;

    QComboBox* passThroughCombo = nullptr;
    QGroupBox* ownerGroup = nullptr;        // " Хозяин помещения ", never shown
    QCheckBox* ownerOnCheck = nullptr;
    QComboBox* ownerEntryCombo = nullptr;
    QComboBox* ownerExitCombo = nullptr;
    QComboBox* ownerUsersCombo = nullptr;
    QLineEdit* ownerCountEdit = nullptr;
    QPushButton* ownerPickButton = nullptr;
    QCheckBox* mmacoffCheck = nullptr;      // never shown

private:
    void onOwnerOnToggled();
    void onOwnerUsersChanged();
};

} // namespace vessar::devices
