// Pictures of the section "Графики для отчетов" for a look at its layout: the report time modes page
// with a mode's intervals, the report schedule editor with its coloured calendars, and the editor's
// pages " Клонирование ", " Замена " and " Статистика " (a year's figures). Reads the databases
// given on the command line and writes nothing to them.
//
//   reportschedulesscreenshot <host:folder> <output folder>
//
// <host:folder> is the server's folder holding CBASE.FDB and GBASE.FDB (e.g. the demo databases
// made from schema/ and schema/demo.d/); the SYSDBA password is taken from VESSAR_FB_PASSWORD
// ("masterkey" without it). Run with QT_QPA_PLATFORM=offscreen where there is no display.
#include "mainwindow/ui/mainwindow.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "reports/ui/reportschedulespanel.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "screenshotdatabases.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>

using namespace vessar::session;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QTextStream err(stderr);
    QDir dir;
    if (const auto failed = OpenScreenshotDatabases(argc, argv, "reportschedulesscreenshot", dir))
        return *failed;
    int failures = 0;
    {
        vessar::mainwindow::MainWindow window;
        state().setOperatorLogin(QStringLiteral("admin"));
        auto* panel = new vessar::reports::ReportSchedulesPanel(&window);
        window.setCentralWidget(panel);
        window.resize(1400, 860);
        window.show();
        panel->OpenSection();
        auto shoot = [&](const QString& name) {
            QCoreApplication::processEvents();
            const QString path = dir.filePath(name);
            if (!window.grab().save(path)) {
                err << "cannot write " << path << '\n';
                ++failures;
            }
        };
        // The first mode with two intervals or more, else the first.
        auto* grid = panel->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid20"));
        int row = grid->DataRowCount() > 0 ? 1 : -1;
        for (int r = 1; r <= grid->DataRowCount(); ++r)
            if (grid->Cells(1, r).toInt() >= 2) {
                row = r;
                break;
            }
        if (row > 0)
            grid->SetRow(row);
        shoot(QStringLiteral("reportschedules-modes.png"));

        auto* pager = panel->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager15"));
        pager->setCurrentIndex(1);
        auto* list = panel->findChild<QTreeWidget*>(QStringLiteral("SectionListBox2"));
        // The current year's section lies after the next year's (newest first); open its last entry.
        QTreeWidgetItem* section = list->topLevelItem(qMin(1, list->topLevelItemCount() - 1));
        if (section && section->childCount() > 0)
            emit list->itemClicked(section->child(section->childCount() - 1), 0);
        shoot(QStringLiteral("reportschedules-calendars.png"));
        auto* editorPager = panel->findChild<QTabWidget*>(QStringLiteral("AdvOfficePager17"));
        editorPager->setCurrentIndex(2);
        shoot(QStringLiteral("reportschedules-fill.png"));
        editorPager->setCurrentIndex(3);
        shoot(QStringLiteral("reportschedules-replace.png"));
        editorPager->setCurrentIndex(6);
        auto* period = panel->findChild<QComboBox*>(QStringLiteral("ComboBox31"));
        period->setCurrentIndex(0);
        emit period->activated(0);
        shoot(QStringLiteral("reportschedules-statistics.png"));
    }
    CloseMainConnections();
    return failures == 0 ? 0 : 1;
}
