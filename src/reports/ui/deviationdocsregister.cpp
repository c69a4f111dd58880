#include "reports/ui/reportsregister.h"

namespace vessar::reports {

// Not built yet: the section shows its title only.
void RegisterDeviationDocumentsSection() {}

} // namespace vessar::reports
