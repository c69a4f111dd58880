/*
 * Holds the time modes page and the schedules page in one pager and reloads a page's list whenever
 * it comes to the front. Both pages receive the same setup, so they work on the same set.
 */
#include "access/ui/accessschedulespanel.h"

#include "access/ui/schedulespage.h"
#include "access/ui/timemodespage.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace vessar::access {

AccessSchedulesPanel::AccessSchedulesPanel(QWidget* parent, const SchedulePagesSetup& setup) : QWidget(parent)
{
    pager = new QTabWidget(this);
    pager->setObjectName(setup.name("AdvOfficePager4"));
    timeModesPage = new TimeModesPage(pager, setup);
    schedulesPage = new SchedulesPage(pager, setup);
    pager->addTab(timeModesPage, QStringLiteral(" Временные режимы "));
    pager->addTab(schedulesPage, QStringLiteral(" Графики "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pager);
    // Connected only after the tabs are in: adding the first tab changes the current index and
    // would already start a load.
    connect(pager, &QTabWidget::currentChanged, this, &AccessSchedulesPanel::onPageChanged);
}

void AccessSchedulesPanel::OpenSection()
{
    // With signals blocked, a return from the second page does not load the list twice; the
    // explicit load is needed because an unchanged index emits nothing.
    const QSignalBlocker block(pager);
    pager->setCurrentIndex(0);
    timeModesPage->loadtrglist();
}

void AccessSchedulesPanel::onPageChanged(int page)
{
    if (page == 0)
        timeModesPage->loadtrglist();
    else if (page == 1)
        schedulesPage->loadgralist(); // also shows the editor's first page
}

} // namespace vessar::access
