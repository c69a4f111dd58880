#include "biometrics/ui/biometricsregister.h"
#include "biometrics/ui/readerregister.h" // fingerprint readers

namespace vessar::biometrics {

void RegisterBiometrics()
{
    RegisterFingerprintReaders(); // fingerprint readers
}

} // namespace vessar::biometrics
