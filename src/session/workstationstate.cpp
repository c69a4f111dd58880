#include "session/workstationstate.h"

#include "session/sessionstate.h"

namespace vessar::session {

bool DeviceAllowed(const QString& deviceId)
{
    const QString& allowed = state().workstation().AllowedDevices;
    if (allowed.isEmpty())
        return true;
    const QString id = deviceId.trimmed().toUpper();
    if (id.isEmpty())
        return false;
    return allowed.split(QLatin1Char(','), Qt::SkipEmptyParts).contains(id, Qt::CaseInsensitive);
}

bool ObserverDenied(int right, const QString& deviceId)
{
    const QStringList& lists = state().workstation().ObserverDeviceLists;
    if (right < 0 || right >= lists.size())
        return false;
    const QString id = deviceId.trimmed();
    if (id.isEmpty())
        return false;
    // Entry layout: "B," followed by "<id>," per denied controller.
    return lists.at(right).split(QLatin1Char(','), Qt::SkipEmptyParts).mid(1).contains(id, Qt::CaseInsensitive);
}

} // namespace vessar::session
