/*
 * Puts two camera drop-down buttons on the monitoring toolbar and turns a menu choice into a call
 * that opens that camera's video. The constructor builds both buttons hidden and ties the object
 * to the panel by parent and object name, which is how of() finds it again. fill() can then run
 * repeatedly: each run rebuilds both menus from the plan objects and sets the buttons' visibility
 * from the module switches.
 */
#include "monitoring/ui/cameratoolbarmenus.h"

#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/planpictures.h"
#include "monitoring/ui/toolbarbutton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <functional>

namespace vessar::monitoring {

namespace {

QToolButton* menuButton(QWidget* bar, const char* name, const QString& hint, const QString& picture, QMenu* menu)
{
    QToolButton* b = MakeToolBarButton(bar, name, hint, QStyle::SP_MediaPlay);
    b->setIcon(QIcon(PlanPicture(picture)));
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->hide();
    return b;
}

// Rebuilds one menu from scratch. The clear comes before the test of on, so a switched-off system
// keeps no old items; QMenu::clear also deletes the actions the menu owns, so a repeated fill adds
// no duplicates.
void fillMenu(QToolButton* button, QMenu* menu, bool on, const QVector<CameraMenuEntry>& entries,
              const std::function<void(const QString&, const QString&)>& open)
{
    menu->clear();
    button->setVisible(on);
    if (!on)
        return;
    for (const CameraMenuEntry& e : entries) {
        QAction* a = menu->addAction(e.caption);
        a->setToolTip(e.hint);
        // The hint doubles as the camera identifier passed to open. Both strings are copied
        // because the slot runs after entries has gone.
        const QString hint = e.hint;
        const QString caption = e.caption;
        QObject::connect(a, &QAction::triggered, menu, [open, hint, caption] {
            if (open)
                open(hint, caption);
        });
    }
}

} // namespace

CameraToolbarMenus::CameraToolbarMenus(MonitoringPanel* panel) : QObject(panel)
{
    setObjectName(QStringLiteral("CameraToolbarMenus"));
    QWidget* bar = panel->toolBar;
    liniaMenu = new QMenu(bar);
    liniaButton = menuButton(bar, "AdvToolBarMenuButton1", QStringLiteral("СВН Линия"), QStringLiteral("image_linia0"), liniaMenu);
    trassirMenu = new QMenu(bar);
    trassirMenu->setObjectName(QStringLiteral("AdvPopupMenu6"));
    trassirButton = menuButton(bar, "AdvToolBarMenuButton2", QStringLiteral("СВН Trassir"), QStringLiteral("image_trassir0"),
                               trassirMenu);
    if (auto* lay = qobject_cast<QHBoxLayout*>(bar->layout())) {
        // Beside the video monitor's button when it is there, else at the end of the bar.
        QWidget* video = bar->findChild<QWidget*>(QStringLiteral("AdvToolBarButton45"));
        // indexOf gives -1 for a widget outside this layout, so at becomes 0 and the buttons are
        // appended, as they are without a video button. A video button at index 3 gives 4.
        const int at = video ? lay->indexOf(video) + 1 : -1;
        if (at > 0) {
            // Both go in at the same index, so the second insert pushes the first one right: Linia
            // ends up left of Trassir, as in the other branch.
            lay->insertWidget(at, trassirButton);
            lay->insertWidget(at, liniaButton);
        } else {
            lay->addWidget(liniaButton);
            lay->addWidget(trassirButton);
        }
    }
}

CameraToolbarMenus* CameraToolbarMenus::of(const QWidget* panel)
{
    return panel ? panel->findChild<CameraToolbarMenus*>(QStringLiteral("CameraToolbarMenus"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void CameraToolbarMenus::fill(const PlanObjects& objects)
{
    // The hooks are read when an item is chosen: the video windows may install them later.
    fillMenu(liniaButton, liniaMenu, objects.modules.linia, CameraMenuEntries(objects.liniaCameras, VideoSystem::Linia),
             [](const QString& id, const QString& caption) {
                 if (monitoringControlHooks().openLiniaCamera)
                     monitoringControlHooks().openLiniaCamera(id, caption);
             });
    fillMenu(trassirButton, trassirMenu, objects.modules.trassir,
             CameraMenuEntries(objects.trassirCameras, VideoSystem::Trassir),
             [](const QString& guid, const QString& caption) {
                 if (monitoringControlHooks().openTrassirCamera)
                     monitoringControlHooks().openTrassirCamera(guid, caption);
             });
}

} // namespace vessar::monitoring
