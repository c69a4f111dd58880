#include "biometrics/ui/biometricsregister.h"

#include "biometrics/ui/passportregister.h"

namespace vessar::biometrics {

void RegisterBiometrics()
{
    // Passport scanning.
    RegisterPassportScanning();
}

} // namespace vessar::biometrics
