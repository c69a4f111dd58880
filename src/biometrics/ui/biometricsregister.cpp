#include "biometrics/ui/biometricsregister.h"
// Hikvision page, dialog and card tab
#include "biometrics/ui/hikvisioncardtab.h"
#include "biometrics/ui/hikvisionpage.h"
// Terminal runner, device operations and synchronisation
#include "biometrics/terminalfamily.h"
#include "biometrics/ui/terminaloperations.h"

#include "biometrics/ui/passportregister.h"
#include "session/sessionstate.h"

#include <QCheckBox>
#include "biometrics/ui/readerregister.h" // fingerprint readers
#include "biometrics/terminaldeletion.h" // Tank: person deletion on the face terminals

namespace vessar::biometrics {

namespace {
// The Hikvision page's row menu and full synchronisation and the card's per-person
// synchronisation run through the family's runner.
void connectHikvisionRunner()
{
    const std::pair<const char*, TerminalOperation> operations[] = {
        {"info", TerminalOperation::Info},       {"clearall", TerminalOperation::ClearAll},
        {"ability", TerminalOperation::Capabilities}, {"gettime", TerminalOperation::GetTime},
        {"settime", TerminalOperation::SetTime}, {"restart", TerminalOperation::Restart},
    };
    for (const auto& [key, op] : operations)
        SetHikvisionRowAction(QLatin1String(key), [op = op](QWidget* page, const QStringList& row) {
            RunTerminalOperation(page, TerminalFamily::hikvision(), row, op);
        });
    // A row with a state sign is not stored yet.
    SetHikvisionRowAction(QStringLiteral("fullsync"), [](QWidget* page, const QStringList& row) {
        RunTerminalFullSync(page, TerminalFamily::hikvision(), row, !row.value(0).isEmpty());
    });
    SetHikvisionPersonSync([](HikvisionCardTab* tab, const QString& personId) {
        PersonSyncInput person;
        person.personId = personId;
        person.moduleOn = vessar::session::state().workstation().ModuleHikvision;
        person.faceUnsaved = tab->faceUnsaved();
        person.useFace = tab->faceAccess->isChecked();
        person.useFingers = tab->fingersForAccess();
        SyncPersonWithTerminals(tab, TerminalFamily::hikvision(), person);
    });
}
} // namespace

void RegisterBiometrics()
{
    // Passport scanning.
    RegisterPassportScanning();
    // Hikvision page, dialog and card tab
    HikvisionPage::Register();
    HikvisionCardTab::Register();
    connectHikvisionRunner();
    RegisterFingerprintReaders(); // fingerprint readers
    RegisterTerminalDeletion(); // Tank: the person deletion reaches the Uface and Tank terminals
}

} // namespace vessar::biometrics
