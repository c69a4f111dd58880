/*
 * Connects the Uface family to the program: its settings page, its tab on the person card and the
 * synchronisation of one person with its terminals. RegisterUfaceTerminals() installs all three,
 * and the person synchronisation reads its task lines from the database before handing them to the
 * common runner.
 */
#include "biometrics/ui/ufaceregister.h"

#include "platform/db/operatorerror.h"
#include "biometrics/log.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/ufaceterminals.h"
#include "biometrics/ui/terminaloperations.h"
#include "biometrics/ui/ufacepage.h"
#include "people/ui/personcardview.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"

#include <QCheckBox>

namespace vessar::biometrics {

const TerminalCardTabSpec& UfaceCardTabSpec()
{
    static const TerminalCardTabSpec spec = [] {
        TerminalCardTabSpec s;
        s.family = &TerminalFamily::uface();
        s.modulePage = vessar::integration::ModulePage::Uface;
        s.cardPage = vessar::people::PersonCardView::PageUface;
        s.pageObjectName = QStringLiteral("AdvOfficePage67");
        // The names are matched by position, so the empty seventh entry must stay; without it the
        // last two would move up by one.
        s.names = {QStringLiteral("ImageEnView6"),     QStringLiteral("CheckBox80"),       QStringLiteral("CheckBox81"),
                   QStringLiteral("AdvGlowButton272"), QStringLiteral("AdvGlowButton275"), QStringLiteral("AdvGlowButton273"),
                   QString(),                          QStringLiteral("AdvGlowButton274"), QStringLiteral("AdvGlowButton271")};
        s.fingers = false;
        s.framing = vessar::people::FramingTarget::Uface;
        s.capture = vessar::people::CaptureTarget::Uface;
        s.faceFamily = vessar::people::FaceFamily::Uface;
        return s;
    }();
    return spec;
}

// Without a given session the main database connection is used. An empty person id ends the call
// silently.
void SyncPersonWithUfaceTerminals(QWidget* parent, const QString& personId, bool useFace, db::Session* mainDb)
{
    if (personId.isEmpty())
        return;
    QStringList lines;
    try {
        db::Session& db = mainDb ? *mainDb : session::pFIBDatabase1();
        // All reads are finished before anything is run, so a database error stops the whole
        // synchronisation instead of leaving it half done.
        lines = UfacePersonTaskLines(ReadUfaceSyncTerminals(db), PersonControllers(db, personId), personId);
    } catch (const db::DbError& e) {
        qCWarning(lcBiometrics) << "Uface synchronisation lines not read:" << e.message();
        ui::message(db::OperatorDbErrorText(e, QStringLiteral("Терминалы Uface пользователя не прочитаны, синхронизация не начата")), QStringLiteral("Ошибка"), ui::Icon::Critical,
                    {ui::Button::Ok}, ui::Button::Ok, parent);
        return;
    }
    RunPersonSyncLines(parent, TerminalFamily::uface(), lines, useFace, false);
}

void RegisterUfaceTerminals()
{
    UfacePage::Register();
    TerminalCardTab::Register(UfaceCardTabSpec());
    // Keyed by the card page number, so it must use the same spec as the tab. The face box is read
    // at the moment of the call and so reflects the operator's current tick, and the tab serves as
    // parent for messages.
    SetTerminalPersonSync(UfaceCardTabSpec().cardPage, [](TerminalCardTab* tab, const QString& personId) {
        SyncPersonWithUfaceTerminals(tab, personId, tab->faceAccess->isChecked());
    });
}

} // namespace vessar::biometrics
