#pragma once
// What other modules add to the schedule editor: the yearly schedule print ("Печать графика") and
// the people whose access rows name the open schedule ("Показать пользователей"). Their buttons
// stay disabled until a module registers the hook.
#include "access/schedulestore.h"

#include <QString>
#include <QVector>

#include <functional>

class QWidget;

namespace vessar::access {

// The open schedule as the editor shows it, unsaved assignments included.
struct OpenSchedule {
    qint64 id = 0;
    QString name;
    int year = 0;
    QVector<ScheduleDay> days;
    QVector<EditorMode> modes;
};

using ScheduleHook = std::function<void(QWidget* parent, const OpenSchedule& schedule)>;

void SetSchedulePrintHook(ScheduleHook hook);
const ScheduleHook& SchedulePrintHook();
void SetSchedulePeopleHook(ScheduleHook hook);
const ScheduleHook& SchedulePeopleHook();

} // namespace vessar::access
