#include "access/ui/accessregister.h"

namespace vessar::access {

void RegisterAccessSchedulesSection() {}

} // namespace vessar::access
