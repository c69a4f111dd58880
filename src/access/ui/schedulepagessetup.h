#pragma once
// What makes the time modes page and the schedules page serve a set of time modes and schedules:
// the tables and their policy, the documented names of the controls (the access section's names,
// renamed for another section), and the hooks behind "Печать графика" and "Показать
// пользователей". The access section uses AccessSchedulePages(); the report schedules section
// gives its own.
#include "access/schedulehooks.h"
#include "access/scheduletables.h"

#include <QHash>
#include <QString>

namespace vessar::access {

struct SchedulePagesSetup {
    const ScheduleTables* tables = &AccessScheduleTables();
    // Access control name -> this section's name; a name not listed stays as it is.
    QHash<QString, QString> names;
    // Where the two editor buttons find their hooks (a button stays disabled while its hook is empty).
    const ScheduleHook& (*printHook)() = &SchedulePrintHook;
    const ScheduleHook& (*peopleHook)() = &SchedulePeopleHook;

    // The documented name of a control of this section.
    QString name(const char* accessName) const
    {
        const QString n = QLatin1String(accessName);
        return names.value(n, n);
    }
};

// The section "Графики доступа".
inline const SchedulePagesSetup& AccessSchedulePages()
{
    static const SchedulePagesSetup setup;
    return setup;
}

} // namespace vessar::access
