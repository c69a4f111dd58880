#pragma once
// The drop-down buttons of the monitoring toolbar that open a camera's live video: "СВН Линия"
// (AdvToolBarMenuButton1) and "СВН Trassir" (AdvToolBarMenuButton2, menu AdvPopupMenu6). The plan
// loaders fill them with one item per camera and show each only while its module is switched on.
#include "monitoring/planobjects.h"

#include <QObject>

class QMenu;
class QToolButton;
class QWidget;

namespace vessar::monitoring {

class MonitoringPanel;

class CameraToolbarMenus : public QObject {
    Q_OBJECT
public:
    // Adds the two buttons (hidden until the loaders run) to the panel's toolbar.
    explicit CameraToolbarMenus(MonitoringPanel* panel);
    // The buttons of a panel, or nullptr.
    static CameraToolbarMenus* of(const QWidget* panel);

    // Shows the buttons of the switched-on systems with one item per camera; empties and hides
    // the others.
    void fill(const PlanObjects& objects);

    // ---- widgets (documented names as objectName)
    QToolButton* liniaButton;   // AdvToolBarMenuButton1
    QMenu* liniaMenu;
    QToolButton* trassirButton; // AdvToolBarMenuButton2
    QMenu* trassirMenu;         // AdvPopupMenu6
};

} // namespace vessar::monitoring
