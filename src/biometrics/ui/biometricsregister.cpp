#include "biometrics/ui/biometricsregister.h"

namespace vessar::biometrics {

void RegisterBiometrics()
{
}

} // namespace vessar::biometrics
