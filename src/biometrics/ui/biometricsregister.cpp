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
#include "biometrics/ui/dahuapage.h"      // Dahua page 7, card tab and TForm84
#include "biometrics/ui/ufaceregister.h" // Uface terminals
#include "biometrics/terminaldeletion.h" // Tank: person deletion on the face terminals
#include "biometrics/ui/tankpage.h" // Tank page and card tab

namespace vessar::biometrics {

namespace {
// The card's per-person synchronisation runs through the family's runner.
void connectHikvisionRunner()
{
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
    // Dahua page 7, card tab and TForm84
    DahuaPage::Register();
    DahuaCardTab::Register();
    RegisterUfaceTerminals(); // Uface terminals
    RegisterTerminalDeletion(); // Tank: the person deletion reaches the Uface and Tank terminals
    RegisterTankTerminals(); // Tank page, card tab and per-person synchronisation
}

} // namespace vessar::biometrics
