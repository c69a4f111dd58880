/*
 * Describes the Hikvision variant of the terminal page in the modules panel and registers it with
 * TerminalPage, which does the actual work.
 */
#include "biometrics/ui/hikvisionpage.h"

#include "biometrics/terminalfamily.h"
#include "people/ui/personcardview.h"

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

const TerminalPageSpec& HikvisionPage::pageSpec()
{
    // Filled on first use and shared by the constructor and Register, so both see the same
    // settings.
    static const TerminalPageSpec spec = [] {
        TerminalPageSpec s;
        s.family = &TerminalFamily::hikvision();
        s.page = ModulePage::Hikvision;
        s.deleteButtonName = QStringLiteral("AdvGlowButton145");
        s.sortStateColumn = false;
        s.initLib = true;
        s.cardTab = vessar::people::PersonCardView::PageHikvision;
        return s;
    }();
    return spec;
}

HikvisionPage::HikvisionPage(ModulesSectionPanel& panel) : TerminalPage(panel, pageSpec()) {}

// The cast gives nullptr both when the panel has no such page object and when the object is of
// another type.
HikvisionPage* HikvisionPage::of(ModulesSectionPanel& panel)
{
    return qobject_cast<HikvisionPage*>(TerminalPage::of(panel, ModulePage::Hikvision));
}

void HikvisionPage::Register()
{
    TerminalPage::Register(pageSpec(), [](ModulesSectionPanel& panel, const TerminalPageSpec&) { return new HikvisionPage(panel); });
}

} // namespace vessar::biometrics
