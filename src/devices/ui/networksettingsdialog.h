#pragma once
// "Сетевые настройки" (TForm65): the new address, mask and gateway of a controller found by the
// broadcast search; "Выполнить" closes with OK only when all three pass their checks.
#include <QDialog>

class QPushButton;

namespace vessar::devices {

class IpOctetEdit;

class NetworkSettingsDialog : public QDialog {
    Q_OBJECT
public:
    enum Row { Address = 1, Mask = 2, Gateway = 3 };
    explicit NetworkSettingsDialog(QWidget* parent = nullptr);

    // ShowNetworkSettings: the four parts of a dotted text into the editors of one row.
    void ShowNetworkSettings(const QString& dotted, int row);
    QString text(int row) const;

    // "Выполнить".
    void onExecute();

    IpOctetEdit* rows[3] = {};
    QPushButton* executeButton = nullptr; // AdvGlowButton128
};

} // namespace vessar::devices
