/*
 * Holds the single definition of the category lcPrinting that log.h declares.
 */
#include "printing/log.h"

namespace vessar::printing {
Q_LOGGING_CATEGORY(lcPrinting, "vessar.printing")
} // namespace vessar::printing
