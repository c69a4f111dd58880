/*
 * Keeps one callback for the whole program, empty until it is set; a later registration replaces
 * the earlier one.
 */
#include "access/schemehooks.h"

namespace vessar::access {

namespace {
SchemePeopleHook& schemePeopleHook()
{
    static SchemePeopleHook hook;
    return hook;
}
} // namespace

void SetSchemePeopleHook(SchemePeopleHook hook) { schemePeopleHook() = std::move(hook); }
const SchemePeopleHook& SchemePeople() { return schemePeopleHook(); }

} // namespace vessar::access
