#pragma once
// The tab " GSM настройки " of the controller settings (model 3D): the server address and the
// link channel. The command that writes them to the controller and its button come from the
// controller commands (controllercommandsbinder.h), which also give the two fields their names.
#include <QWidget>

class QComboBox;
class QLineEdit;

namespace vessar::devices {

class GsmSettingsTab : public QWidget {
    Q_OBJECT
public:
    explicit GsmSettingsTab(QWidget* parent);

    // Empties the fields: they are entered anew each time the tab is opened.
    void clear();

    QLineEdit* gsmAddressEdit = nullptr;
    QComboBox* gsmChannelCombo = nullptr;
};

} // namespace vessar::devices
