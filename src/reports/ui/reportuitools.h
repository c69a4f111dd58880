#pragma once
// Small helpers of the report windows.
#include <QLatin1String>

namespace vessar::reports {

// Gives the widget its documented name and returns it.
template <class W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace vessar::reports
