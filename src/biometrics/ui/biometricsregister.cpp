#include "biometrics/ui/biometricsregister.h"
// Hikvision page, dialog and card tab
#include "biometrics/ui/hikvisioncardtab.h"
#include "biometrics/ui/hikvisionpage.h"

namespace vessar::biometrics {

void RegisterBiometrics()
{
    // Hikvision page, dialog and card tab
    HikvisionPage::Register();
    HikvisionCardTab::Register();
}

} // namespace vessar::biometrics
