/*
 * Runs the registration calls of the program's modules in one fixed sequence, at most once to
 * completion per process. StartProgram calls it before creating the login window, because the
 * start-up windows it then requests by key are registered here.
 */
#include "app/modules.h"

#include "access/ui/accessregister.h"
#include "access/ui/personaccesspage.h"
#include "accounts/ui/accountsregister.h"
#include "app/ui/startupwindows.h"
#include "biometrics/ui/biometricsregister.h"
#include "database/ui/databaseregister.h"
#include "devices/ui/controllerreplaceregister.h"
#include "devices/ui/devicesregister.h"
#include "integration/ui/integrationregister.h"
#include "keys/ui/keysregister.h"
#include "monitoring/ui/journalregister.h"
#include "monitoring/ui/monitoringregister.h"
#include "people/ui/departmentsregister.h"
#include "people/ui/peopleregister.h"
#include "reports/ui/reportsregister.h"
#include "video/ui/videoregister.h"

#include <mutex>

namespace vessar::app {

void RegisterModules()
{
    // Concurrent callers wait until the first run finishes. If a registration throws, the flag
    // stays unset and the next call repeats the list from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterProgramWindows();
        // The sections and services of the subsystems (registered by name here, so the shell
        // never includes them).
        vessar::devices::RegisterDevicesServices();
        vessar::database::RegisterDatabaseSection();
        vessar::monitoring::RegisterMonitoringSections();
        vessar::accounts::RegisterAccountsSection();
        vessar::access::RegisterAccessSchedulesSection();
        vessar::access::RegisterAccessSchemeSections();
        vessar::access::RegisterPersonAccessPage();
        vessar::people::RegisterPeopleSections();
        // A factory is passed, not a window: StartProgram requests this key after constructing the
        // login window and keeps the result in a unique_ptr, so nothing else may delete that
        // window.
        RegisterStartupWindow(StartupWindow::PeopleFilter, [] { return vessar::people::CreatePeopleFilterWindow(); });
        vessar::keys::RegisterKeysSection();
        vessar::devices::RegisterDevicesSection();
        vessar::devices::RegisterControllerReplaceSection();
        vessar::monitoring::RegisterJournalSection();
        RegisterStartupWindow(StartupWindow::PeopleDelete, [] { return vessar::people::CreatePeopleDeleteWindow(); });
        vessar::people::RegisterDepartmentsSection();
        vessar::integration::RegisterIntegrationSections();
        vessar::video::RegisterVideo();
        vessar::biometrics::RegisterBiometrics();
        vessar::reports::RegisterReportsSections();
    });
}

} // namespace vessar::app
