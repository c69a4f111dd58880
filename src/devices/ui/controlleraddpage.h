#pragma once
// The page " Добавить новый контроллер " of the devices pager: the controller family, the address
// of a network controller with its test signal, "Поиск контроллера" (the whole add), and the list
// of controllers that answer the server's broadcast with their network settings editor.
#include "devices/networksearch.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vessar::ui { class StringGrid; }

namespace vessar::devices {

class ControllerSearchDialog;
class DevicesSectionPanel;
class IpOctetEdit;
class ListedControllerDialog;
class NetworkSettingsDialog;

class ControllerAddPage : public QWidget {
    Q_OBJECT
public:
    ControllerAddPage(DevicesSectionPanel* section, QWidget* parent);

    // ---- handlers
    void onTypeChosen(int index);     // ComboBox90Select
    void onTestSignal();              // AdvGlowButton200
    void onSearchController(); // "Поиск контроллера"
    void onBroadcastSearch();         // AdvGlowButton51
    void onEditNetworkSettings();     // AdvGlowButton151, double click on the list
    void onCopyAddress();             // AdvGlowButton154

    // The windows it opens (made on first use).
    ControllerSearchDialog* searchWindow();
    ListedControllerDialog* listWindow();
    NetworkSettingsDialog* networkWindow();

    // ---- widgets (documented names as objectName)
    QComboBox* typeList = nullptr;           // ComboBox90
    QWidget* addressRow = nullptr;           // pan_ip
    IpOctetEdit* address = nullptr;          // Edit110..Edit113
    QSpinBox* portEdit = nullptr;            // SpinEdit17
    QPushButton* testSignalButton = nullptr; // AdvGlowButton200
    QPushButton* searchButton = nullptr;     // AdvGlowButton2
    QLineEdit* foundId = nullptr;            // Edit114 (hidden)
    QGroupBox* broadcastGroup = nullptr;     // GroupBox14
    QPushButton* broadcastButton = nullptr;  // AdvGlowButton51
    QPushButton* editButton = nullptr;       // AdvGlowButton151
    QPushButton* copyButton = nullptr;       // AdvGlowButton154
    vessar::ui::StringGrid* broadcastList = nullptr; // AdvStringGrid29
    QProgressBar* broadcastProgress = nullptr;       // ProgressBar1
    BroadcastSearchRun* broadcastRun = nullptr;
    NetworkChangeRun* changeRun = nullptr;

private:
    // Port rule and octet check of the test signal; false when refused.
    bool checkAddress(int* port);
    void addListed(int mode);
    void showFound(const QString& id);
    void setBusy(bool on);

    DevicesSectionPanel* m_section;
    QWidget* m_searchSlot = nullptr;
    ControllerSearchDialog* m_searchWindow = nullptr;
    ListedControllerDialog* m_listWindow = nullptr;
    NetworkSettingsDialog* m_networkWindow = nullptr;
    int m_changeRow = -1;
};

} // namespace vessar::devices
