// Pictures of the section "Графики для отчетов" on the demo installation: the report time modes page
// with a mode's intervals, the report schedule editor with its coloured calendars, and the editor's
// pages " Клонирование ", " Замена " and " Статистика " (a year's figures).
#include "demosession.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/ui/grid.h"
#include "reports/ui/reportschedulespanel.h"
#include "shots.h"

#include <QComboBox>
#include <QLocale>
#include <QTabWidget>
#include <QTreeWidget>

TEST(ReportSchedules, ModesCalendarsAndEditorPages)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    shots::DemoSession demo;
    vessar::mainwindow::MainWindow window;
    auto* panel = new vessar::reports::ReportSchedulesPanel(&window);
    window.setCentralWidget(panel);
    window.resize(1400, 860);
    window.show();
    panel->OpenSection();

    // The first mode with two intervals or more, else the first.
    auto* grid = panel->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid20"));
    ASSERT_TRUE(grid);
    ASSERT_GT(grid->DataRowCount(), 0) << "the demo holds no report time mode";
    int row = 1;
    for (int r = 1; r <= grid->DataRowCount(); ++r)
        if (grid->Cells(1, r).toInt() >= 2) {
            row = r;
            break;
        }
    grid->SetRow(row);
    shots::save(&window, QStringLiteral("reportschedules-modes.png"));

    auto* pager = panel->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager15"));
    auto* list = panel->findChild<QTreeWidget*>(QStringLiteral("SectionListBox2"));
    auto* editorPager = panel->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager17"));
    auto* period = panel->findChild<QComboBox*>(QStringLiteral("ComboBox31"));
    ASSERT_TRUE(pager && list && editorPager && period);
    pager->setCurrentIndex(1);
    // The current year's section lies after the next year's (newest first); open its last entry.
    QTreeWidgetItem* section = list->topLevelItem(qMin(1, list->topLevelItemCount() - 1));
    ASSERT_TRUE(section && section->childCount() > 0) << "the demo holds no report schedule";
    emit list->itemClicked(section->child(section->childCount() - 1), 0);
    shots::save(&window, QStringLiteral("reportschedules-calendars.png"));
    editorPager->setCurrentIndex(2);
    shots::save(&window, QStringLiteral("reportschedules-fill.png"));
    editorPager->setCurrentIndex(3);
    shots::save(&window, QStringLiteral("reportschedules-replace.png"));
    editorPager->setCurrentIndex(6);
    period->setCurrentIndex(0);
    emit period->activated(0);
    shots::save(&window, QStringLiteral("reportschedules-statistics.png"));
}
