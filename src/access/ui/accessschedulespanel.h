#pragma once
// The main panel of section 10 "Графики доступа": the pager with the time modes page and the
// schedules page. Given another setup it serves another set of modes and schedules.
#include "access/ui/schedulepagessetup.h"

#include <QWidget>

class QTabWidget;

namespace vessar::access {

class SchedulesPage;
class TimeModesPage;

class AccessSchedulesPanel : public QWidget {
    Q_OBJECT
public:
    explicit AccessSchedulesPanel(QWidget* parent = nullptr, const SchedulePagesSetup& setup = AccessSchedulePages());

    // The section loader: page " Временные режимы " with its list reloaded.
    void OpenSection();

    TimeModesPage* timeModes() const { return timeModesPage; }
    SchedulesPage* schedules() const { return schedulesPage; }

private:
    void onPageChanged(int page);

    QTabWidget* pager;
    TimeModesPage* timeModesPage;
    SchedulesPage* schedulesPage;
};

} // namespace vessar::access
