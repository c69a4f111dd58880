/*
 * Fits the common terminal page to the Uface family through a fixed spec and a small subclass that
 * disables one submenu. Register() makes the panel build this subclass, and of() finds it again.
 */
#include "biometrics/ui/ufacepage.h"

#include "biometrics/terminalfamily.h"
#include "people/ui/personcardview.h"

#include <QAction>
#include <QMenu>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

const TerminalPageSpec& UfacePage::pageSpec()
{
    static const TerminalPageSpec spec = [] {
        TerminalPageSpec s;
        s.family = &TerminalFamily::uface();
        s.page = ModulePage::Uface;
        s.deleteButtonName = QStringLiteral("AdvGlowButton269");
        s.sortStateColumn = true;
        // Ticking the switch therefore opens the buttons at once, without a server request.
        s.initLib = false;
        s.cardTab = vessar::people::PersonCardView::PageUface;
        return s;
    }();
    return spec;
}

UfacePage::UfacePage(ModulesSectionPanel& panel) : TerminalPage(panel, pageSpec())
{
    // The submenu is found by its caption, so the text must match the menu builder's; otherwise
    // clockMenu stays null.
    for (QAction* a : menu->findChildren<QAction*>()) {
        if (a->menu() && a->text() == QStringLiteral("Дата и время")) {
            clockMenu = a->menu();
            a->setEnabled(false);
            clockMenu->setEnabled(false);
        }
    }
}

UfacePage* UfacePage::of(ModulesSectionPanel& panel)
{
    return qobject_cast<UfacePage*>(TerminalPage::of(panel, ModulePage::Uface));
}

void UfacePage::Register()
{
    // The passed spec can be ignored because the constructor takes the same pageSpec().
    TerminalPage::Register(pageSpec(), [](ModulesSectionPanel& panel, const TerminalPageSpec&) { return new UfacePage(panel); });
}

} // namespace vessar::biometrics
