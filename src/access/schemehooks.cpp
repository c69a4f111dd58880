#include "access/schemehooks.h"

namespace vessar::access {

namespace {
SchemePeopleHook& peopleHook()
{
    static SchemePeopleHook hook;
    return hook;
}
} // namespace

void SetSchemePeopleHook(SchemePeopleHook hook) { peopleHook() = std::move(hook); }
const SchemePeopleHook& SchemePeople() { return peopleHook(); }

} // namespace vessar::access
