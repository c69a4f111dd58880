/*
 * Describes the Hikvision variant of the terminal card tab and leaves the behaviour to
 * TerminalCardTab. One shared specification names the family, the card page, the widgets and the
 * photo targets. Construction, lookup and registration all pass that same specification to the
 * base class.
 */
#include "biometrics/ui/hikvisioncardtab.h"

#include "biometrics/terminalfamily.h"
#include "people/ui/personcardview.h"

namespace vessar::biometrics {

const TerminalCardTabSpec& HikvisionCardTab::tabSpec()
{
    // Built once on the first call; later calls return the same object, so a reference to it stays
    // valid until the program ends.
    static const TerminalCardTabSpec spec = [] {
        TerminalCardTabSpec s;
        s.family = &TerminalFamily::hikvision();
        s.modulePage = vessar::integration::ModulePage::Hikvision;
        s.cardPage = vessar::people::PersonCardView::PageHikvision;
        s.pageObjectName = QStringLiteral("AdvOfficePage63");
        s.names = {QStringLiteral("ImageEnView3"),     QStringLiteral("CheckBox58"),       QStringLiteral("CheckBox57"),
                   QStringLiteral("AdvGlowButton178"), QStringLiteral("AdvGlowButton221"), QStringLiteral("AdvGlowButton179"),
                   QStringLiteral("AdvGlowButton249"), QStringLiteral("AdvGlowButton181"), QStringLiteral("AdvGlowButton248")};
        s.fingers = true;
        s.framing = vessar::people::FramingTarget::Hikvision;
        s.capture = vessar::people::CaptureTarget::Hikvision;
        s.faceFamily = vessar::people::FaceFamily::Hikvision;
        return s;
    }();
    return spec;
}

HikvisionCardTab::HikvisionCardTab(QWidget* page) : TerminalCardTab(page, tabSpec()) {}

// Returns nullptr if the base class yields a tab of another type. The factory ignores the
// specification it is given, because the constructor takes tabSpec() itself.
HikvisionCardTab* HikvisionCardTab::ofPage(QWidget* page)
{
    return qobject_cast<HikvisionCardTab*>(
        TerminalCardTab::ofPage(page, tabSpec(), [](QWidget* p, const TerminalCardTabSpec&) { return new HikvisionCardTab(p); }));
}

void HikvisionCardTab::Register()
{
    TerminalCardTab::Register(tabSpec(), [](QWidget* p, const TerminalCardTabSpec&) { return new HikvisionCardTab(p); });
}

void SetHikvisionPersonSync(std::function<void(HikvisionCardTab* tab, const QString& personId)> sync)
{
    // The callback is wrapped so that it receives the Hikvision type. An empty function may be
    // passed: the wrapper is still installed and then does nothing.
    SetTerminalPersonSync(vessar::people::PersonCardView::PageHikvision, [sync](TerminalCardTab* tab, const QString& personId) {
        if (sync)
            sync(qobject_cast<HikvisionCardTab*>(tab), personId);
    });
}

} // namespace vessar::biometrics
