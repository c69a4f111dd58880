#pragma once
// The pager below the devices table or tree (AdvOfficePager1): the property pages of the chosen
// controller. This frame holds the eight pages with their "MAC адрес:" labels, the covering panels
// Panel11 (mode page) and Panel14 (page " Дополнительно "), and the service commands of the page
// " Дополнительно "; the settings themselves are loaded into the pages by loaddvsprop, which the
// property pages fill in through loadPagesHook.
#include "devices/devicetable.h"

#include <QTabWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vessar::devices {

enum class DevicePage : int {
    Add = 0,         // " Добавить новый контроллер "
    Edit = 1,        // " Изменить / удалить выбранный контроллер "
    Mode = 2,        // " Изменить режим работы контроллера "
    Extra = 3,       // " Дополнительно "
    LiniaVideo = 4,  // " СВН Линия"
    Biometric = 5,   // " Биометрические считыватели "
    TrassirVideo = 6, // " СВН Trassir "
    Schemes = 7,     // " Cхемы доступа "
};

class DevicePropertyPager : public QTabWidget {
    Q_OBJECT
public:
    explicit DevicePropertyPager(QWidget* parent = nullptr);

    QWidget* page(DevicePage p) const { return widget(static_cast<int>(p)); }
    void showPage(DevicePage p) { setCurrentIndex(static_cast<int>(p)); }
    // Tabs 1..7 (all but " Добавить новый контроллер ").
    void setEditTabsEnabled(bool on);

    // Loads the controller's settings into the pages (the "MAC адрес:" labels and the name
    // here; the settings pages through loadPagesHook).
    void loaddvsprop(const QString& id, const QString& name, int stat);
    // The empty state: id labels and name editor cleared.
    void clearIdentity();
    QString shownId() const { return m_id; }

    // The address editors of the settings pages (and of " Дополнительно "'s commands).
    void EnableAddressEditors(bool on);
    // The access-scheme membership editors.
    void EnableSchemeMembershipEditors(bool on);
    // The CAN rule: the "MAC адрес" labels of the mode, edit and " Дополнительно " pages.
    void setMacLabelsEnabled(bool on);

    // What the property pages add: loading a controller into their pages, and enabling their
    // address and scheme editors.
    std::function<void(const QString& id)> loadPagesHook;
    std::function<void(bool on)> addressEditorsHook;
    std::function<void(bool on)> schemeEditorsHook;

    // The choice lists of the video and reader pages, filled with the table while their module is
    // switched on.
    ChoiceList liniaCameras;
    ChoiceList trassirCameras;
    ChoiceList fingerprintReaders;

    // ---- widgets (documented names as objectName)
    QLabel* macLabels[4] = {};       // "MAC адрес:" values of the edit, mode, extra and schemes pages
    QLineEdit* nameEdit = nullptr;   // the controller's name on the edit page
    QFrame* modeCover = nullptr;     // "Panel11"
    QFrame* extraCover = nullptr;    // "Panel14"
    QComboBox* extraCommandList = nullptr; // "ComboBox30"
    QPushButton* extraRunButton = nullptr;  // "AdvGlowButton128"

private:
    QString m_id;
};

} // namespace vessar::devices
