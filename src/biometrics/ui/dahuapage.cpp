/*
 * Supplies the Dahua variants of the shared terminal page and the person card tab, mostly as data.
 * Each class passes a spec, built once on first use, to its base class, and the generic code in
 * TerminalPage and TerminalCardTab works from it. The page spec also carries two hooks, one run
 * for saving and one that opens the full synchronisation window. The two Register() functions hand
 * the specs and factories to the base classes, and the tab's also ties a per-person
 * synchronisation callback to the same card page.
 */
#include "biometrics/ui/dahuapage.h"

#include "biometrics/dahuaterminals.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/ui/dahuafullsyncwindow.h"
#include "biometrics/ui/terminaloperations.h"
#include "integration/ui/modulessectionpanel.h"
#include "people/ui/personcardview.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>

namespace vessar::biometrics {

using vessar::integration::ModulePage;
using vessar::integration::ModulesSectionPanel;

namespace {

// Hooked in as prepareSave. The extra column goes into newRowColumns, so it concerns inserted
// rows, and its value is asked from the main database at the time of the save.
void saveDahuaColumns(TerminalPage&, TerminalPageSave& save)
{
    if (!vessar::session::state().workstation().DahuaAutoSyncExists)
        return; // the server's column may be missing too: the row goes in without it
    save.newRowColumns.push_back({QStringLiteral("LAST_UPD_ID"), DahuaNewTerminalMark(vessar::session::pFIBDatabase1())});
}

void openDahuaFullSync(TerminalPage& page, const QStringList&, bool rowUnsaved)
{
    QList<DahuaPageTerminal> terminals;
    // The window identifies the selected terminal by its index in this list, so the order of
    // page.rows() has to match the grid's rows.
    for (const TerminalRow& r : page.rows())
        terminals << DahuaPageTerminal{r.cells.value(TerminalColumn::Name), r.cells.value(TerminalColumn::Ip),
                                       r.cells.value(TerminalColumn::Port), r.cells.value(TerminalColumn::Controller)};
    // Grid row 0 is the header, so grid row 3 becomes index 2, and row 0 becomes -1, which the
    // window's opener treats as no selection.
    OpenDahuaFullSync(page.panel.pages[static_cast<int>(ModulePage::Dahua)].widget, vessar::session::pFIBDatabase1(),
                      terminals, page.grid->Row() - 1, rowUnsaved);
}

DahuaCardTab* makeCardTab(QWidget* page, const TerminalCardTabSpec&) { return new DahuaCardTab(page); }

} // namespace

const TerminalPageSpec& DahuaPage::pageSpec()
{
    // The base constructor receives this reference before DahuaPage itself is built, so the spec
    // must be static and not a member. Fields not set here keep the defaults of TerminalPageSpec.
    static const TerminalPageSpec spec = [] {
        TerminalPageSpec s;
        s.family = &TerminalFamily::dahua();
        s.page = ModulePage::Dahua;
        s.deleteButtonName = QStringLiteral("AdvGlowButton258");
        s.sortStateColumn = true;
        s.initLib = true;
        s.cardTab = vessar::people::PersonCardView::PageDahua;
        s.prepareSave = &saveDahuaColumns;
        s.fullSync = &openDahuaFullSync;
        return s;
    }();
    return spec;
}

DahuaPage::DahuaPage(ModulesSectionPanel& panel) : TerminalPage(panel, pageSpec())
{
    panel.pages[static_cast<int>(ModulePage::Dahua)].widget->setObjectName(QStringLiteral("AdvOfficePage64"));
}

// The cast gives null when the panel has no such page or the page is of another class, so callers
// must check the result.
DahuaPage* DahuaPage::of(ModulesSectionPanel& panel) { return qobject_cast<DahuaPage*>(TerminalPage::of(panel, ModulePage::Dahua)); }

void DahuaPage::Register()
{
    TerminalPage::Register(pageSpec(), [](ModulesSectionPanel& panel, const TerminalPageSpec&) { return new DahuaPage(panel); });
}

const TerminalCardTabSpec& DahuaCardTab::tabSpec()
{
    static const TerminalCardTabSpec spec = [] {
        TerminalCardTabSpec s;
        s.family = &TerminalFamily::dahua();
        s.modulePage = ModulePage::Dahua;
        s.cardPage = vessar::people::PersonCardView::PageDahua;
        s.pageObjectName = QStringLiteral("AdvOfficePage65");
        // These names are matched by position. The empty seventh entry holds its place; dropping
        // it would shift the two names after it.
        s.names = {QStringLiteral("ImageEnView31"),    QStringLiteral("CheckBox78"),       QStringLiteral("CheckBox76"),
                   QStringLiteral("AdvGlowButton266"), QStringLiteral("AdvGlowButton263"), QStringLiteral("AdvGlowButton264"),
                   QString(),                          QStringLiteral("AdvGlowButton265"), QStringLiteral("AdvGlowButton261")};
        s.fingers = false;
        s.framing = vessar::people::FramingTarget::Dahua;
        s.capture = vessar::people::CaptureTarget::Dahua;
        s.faceFamily = vessar::people::FaceFamily::Dahua;
        return s;
    }();
    return spec;
}

DahuaCardTab::DahuaCardTab(QWidget* page) : TerminalCardTab(page, tabSpec()) {}

DahuaCardTab* DahuaCardTab::ofPage(QWidget* page) { return qobject_cast<DahuaCardTab*>(TerminalCardTab::ofPage(page, tabSpec(), &makeCardTab)); }

void DahuaCardTab::Register()
{
    TerminalCardTab::Register(tabSpec(), &makeCardTab);
    // The input is read from the tab's controls when the callback runs, so an unsaved face or a
    // freshly changed tick is taken into account as it stands on screen.
    SetTerminalPersonSync(tabSpec().cardPage, [](TerminalCardTab* tab, const QString& personId) {
        PersonSyncInput person;
        person.personId = personId;
        person.moduleOn = tab->moduleOn();
        person.faceUnsaved = tab->faceUnsaved();
        person.useFace = tab->faceAccess->isChecked();
        SyncPersonWithTerminals(tab, TerminalFamily::dahua(), person);
    });
}

} // namespace vessar::biometrics
