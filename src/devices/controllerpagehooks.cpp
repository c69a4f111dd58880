/*
 * Holds the one set of page hooks that all callers share.
 */
#include "devices/controllerpagehooks.h"

namespace vessar::devices {

ControllerPageHooks& controllerPageHooks()
{
    static ControllerPageHooks hooks;
    return hooks;
}

} // namespace vessar::devices
