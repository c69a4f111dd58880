#include "biometrics/ui/smartectabs.h"

#include "devices/ui/devicessectionpanel.h"
#include "people/ui/personcardview.h"
#include "session/sessionstate.h"

#include <QTabWidget>

namespace vessar::biometrics {

void ShowSmartecTabs(QWidget* anyWidget)
{
    QWidget* top = anyWidget ? anyWidget->window() : nullptr;
    if (!top)
        return;
    const bool on = vessar::session::state().workstation().ModuleSmartec;
    using vessar::people::PersonCardView;
    // Other windows name a pager AdvOfficePager3 too: only the card's own pager has the page.
    for (auto* pager : top->findChildren<QTabWidget*>(QStringLiteral("AdvOfficePager3")))
        if (PersonCardView::ofWidget(pager))
            pager->setTabVisible(PersonCardView::PageFingerprints, on);
    // The controller pages weigh the switch together with the operator's limits, so a switch
    // turned on never opens the binding page to an operator who may not see it.
    for (auto* devices : top->findChildren<vessar::devices::DevicesSectionPanel*>())
        devices->ApplyPageVisibility();
}

} // namespace vessar::biometrics
