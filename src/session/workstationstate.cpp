/*
 * Decides which controllers an operator may see or is denied, by looking an id up in
 * comma-separated lists; the short forms pass in the session state's lists, the In forms work on
 * whatever they are given.
 */
#include "session/workstationstate.h"

#include "session/sessionstate.h"

namespace vessar::session {

bool DeviceAllowed(const QString& deviceId)
{
    return DeviceAllowedIn(state().workstation().AllowedDevices, deviceId);
}

bool DeviceAllowedIn(const QString& allowed, const QString& deviceId)
{
    if (allowed.isEmpty())
        return true;
    const QString id = deviceId.trimmed().toUpper();
    // Once a limit is set, a blank id is refused.
    if (id.isEmpty())
        return false;
    return allowed.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(id, Qt::CaseInsensitive);
}

bool ObserverDenied(int right, const QString& deviceId)
{
    return ObserverDeniedIn(state().workstation().ObserverDeviceLists, right, deviceId);
}

bool ObserverDeniedIn(const QStringList& lists, int right, const QString& deviceId)
{
    // A right without an entry denies nothing, which covers operators whose list is empty.
    if (right < 0 || right >= lists.size())
        return false;
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return false;
    // Entry layout: "B," followed by "<id>," per denied controller.
    return lists.at(right).split(QLatin1Char(','), Qt::SkipEmptyParts).mid(1).contains(id, Qt::CaseInsensitive);
}

} // namespace vessar::session
