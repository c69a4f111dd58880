#pragma once
// What adding, deleting and commanding controllers puts into the devices section: the add page of
// the pager, "Удалить" on the edit page, the mode command of the mode page, the alarm-loop menu of
// the state cells, the GSM link settings and the bit calculator's button.
#include "devices/controllers.h"

#include <QObject>

#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace vessar::devices {

class ControllerAddPage;
class DevicesSectionPanel;

class ControllerCommandsBinder : public QObject {
    Q_OBJECT
public:
    explicit ControllerCommandsBinder(DevicesSectionPanel& panel);
    static ControllerCommandsBinder* of(DevicesSectionPanel& panel);

    // ---- handlers
    void onDelete();                      // AdvGlowButton3
    void onApplyMode();                   // AdvGlowButton53
    void onAlarmLoop(bool on);            // N21 / N31
    void onWriteGsm();                    // AdvGlowButton230
    // Right button on a grid cell: the alarm-loop menu on the state cell of a row with alarm-loop
    // labels whose controller is reachable. Returns the menu (popped up unless globalPos is null).
    QMenu* onGridContextMenu(int col, int row, const QPoint* globalPos);

    ControllerAddPage* addPage = nullptr;
    QPushButton* deleteButton = nullptr;  // AdvGlowButton3
    QComboBox* modeList = nullptr;        // ComboBox16
    QPushButton* modeButton = nullptr;    // AdvGlowButton53
    QMenu* alarmLoopMenu = nullptr;       // N21, N31
    QLineEdit* gsmAddress = nullptr;      // Edit26
    QComboBox* gsmLink = nullptr;         // ComboBox111
    QPushButton* gsmButton = nullptr;     // AdvGlowButton230
    QPushButton* bitCalculatorButton = nullptr; // AdvGlowButton231

private:
    void refreshSection(const QString& id);
    // The controller the commands act on (read afresh): the table's selected row, or in the tree
    // view the one the pages show; nothing when there is none or it is gone.
    std::optional<DvsRow> shownController();

    DevicesSectionPanel& m_panel;
    int m_menuRow = -1;
};

} // namespace vessar::devices
