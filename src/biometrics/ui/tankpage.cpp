/*
 * Describes the Tank terminals to the shared terminal page and card tab, and synchronises one
 * person with them. Registration hands over the two specs and the sync callback. When that
 * callback runs, the tab's state and the database give a plan, and the plan's task lines go to the
 * terminal runner.
 */
#include "biometrics/ui/tankpage.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/tanksync.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/ui/terminaloperations.h"
#include "people/ui/personcardview.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"

#include <QCheckBox>

namespace vessar::biometrics {

const TerminalPageSpec& TankPageSpec()
{
    // Built once on first use and kept until the program ends, so callers may hold the reference.
    static const TerminalPageSpec spec = [] {
        TerminalPageSpec s;
        s.family = &TerminalFamily::tank();
        s.page = vessar::integration::ModulePage::Tank;
        s.deleteButtonName = QStringLiteral("AdvGlowButton11");
        s.sortStateColumn = true;
        s.initLib = false;
        s.cardTab = vessar::people::PersonCardView::PageTank;
        return s;
    }();
    return spec;
}

const TerminalCardTabSpec& TankCardTabSpec()
{
    static const TerminalCardTabSpec spec = [] {
        TerminalCardTabSpec s;
        s.family = &TerminalFamily::tank();
        s.modulePage = vessar::integration::ModulePage::Tank;
        s.cardPage = vessar::people::PersonCardView::PageTank;
        // The names go by position, so a dropped entry would shift the ones after it to the wrong
        // controls.
        s.names = {QStringLiteral("ImageEnView8"),     QStringLiteral("CheckBox79"),       QStringLiteral("CheckBox82"),
                   QStringLiteral("AdvGlowButton134"), QStringLiteral("AdvGlowButton277"), QStringLiteral("AdvGlowButton165"),
                   QString(),                          QStringLiteral("AdvGlowButton276"), QStringLiteral("AdvGlowButton133")};
        s.fingers = false;
        s.framing = vessar::people::FramingTarget::Tank;
        s.capture = vessar::people::CaptureTarget::Tank;
        s.faceFamily = vessar::people::FaceFamily::Tank;
        return s;
    }();
    return spec;
}

// A null mainDb means that the program's main session is used. Nothing is started for a null tab
// or an empty person id.
void SyncPersonWithTankTerminals(TerminalCardTab* tab, const QString& personId, db::Session* mainDb)
{
    if (!tab || personId.isEmpty())
        return;
    TankPersonSyncInput input;
    input.personId = personId;
    // The switch and the unsaved flag are not tested here but passed to the planner, whose answer
    // decides whether the run starts and what the operator is told.
    input.moduleOn = vessar::session::state().workstation().ModuleTank;
    input.unsaved = tab->faceUnsaved();
    // The tab holds what is stored (nothing unsaved): a photo whose stored ACT is 1.
    input.photoForAccess = !tab->face().isNull() && tab->faceAccess->isChecked();
    TankPersonSyncPlan plan;
    try {
        plan = PlanTankPersonSync(mainDb ? *mainDb : session::pFIBDatabase1(), input);
    } catch (const db::DbError& e) {
        qCWarning(lcBiometrics) << "Tank terminals of a person not read:" << e.message();
        ui::message(db::OperatorDbErrorText(e, QStringLiteral("Терминалы Tank пользователя не прочитаны, синхронизация не начата")), QStringLiteral("Ошибка"), ui::Icon::Critical,
                    {ui::Button::Ok}, ui::Button::Ok, tab);
        return;
    }
    // A plan that is not to run may carry no message; the call then ends silently.
    if (!plan.run) {
        if (!plan.message.isEmpty())
            ui::message(plan.message, plan.caption, ui::Icon::Warning, {ui::Button::Ok}, ui::Button::Ok, tab);
        return;
    }
    TerminalRunInput in;
    in.timeoutMs = 10000;
    in.runMode = QStringLiteral("sync");
    in.taskLines = plan.taskLines;
    RunTerminalRunner(tab, TerminalFamily::tank(), in);
}

void RegisterTankTerminals()
{
    TerminalPage::Register(TankPageSpec());
    TerminalCardTab::Register(TankCardTabSpec());
    // Registered under the same card page as the tab spec, so the two must stay together. The
    // callback leaves out mainDb, and its default applies.
    SetTerminalPersonSync(TankCardTabSpec().cardPage,
                          [](TerminalCardTab* tab, const QString& personId) { SyncPersonWithTankTerminals(tab, personId); });
}

} // namespace vessar::biometrics
