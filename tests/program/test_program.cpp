// The whole program as the operator gets it: every module registered by RegisterModules() (as
// main() does), a login through the login window against the server simulator and the demo
// databases, the windows of the start-up, and a walk of every section of the menu for an
// administrator and for an operator of each type. What a test builds by hand can work while the
// program never reaches it; here only what the program wires is used.
//
// The fixture, its helpers and how a file adds opener rows: programfixture.h. This file holds the
// walk, the rows of the sections it began with, and the cases of single wiring faults.
#include "programfixture.h"
#include "wholetexts.h"

#include "access/ui/schedulespage.h"
#include "accounts/operatoraccounts.h"
#include "devices/planservice.h"
#include "devices/ui/controllercommandsbinder.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicessectionpanel.h"
#include "integration/ui/notificationruledialog.h"
#include "keys/ui/keybatchpage.h"
#include "keys/ui/keycard.h"
#include "keys/ui/keysectionpanel.h"
#include "mainwindow/ui/clicklabel.h"
#include "mainwindow/ui/sectionregistry.h"
#include "people/ui/employeepickerwindow.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/usersectionpanel.h"
#include "people/ui/userstable.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "reports/reportdispatcher.h"
#include "reports/ui/deviationfilterdialog.h"
#include "reports/ui/latenessoptionsdialog.h"
#include "reports/ui/reportoptionsdialog.h"
#include "reports/ui/reportpagepanel.h"
#include "reports/ui/timesheetsregister.h"
#include "serversim/eventlink.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"
#include "support/stallmeter.h"
#include "video/ui/videomonitorwindow.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace wholeprogram;

namespace {

// Whether the wait panel showed during the last report run.
bool g_waitPanelSeen = false;

// TForm33 lists the people the database binds to the subject `s` (`fromWhere` joins them as u),
// each once, in tab number order, and counts them.
void expectBoundPeople(QWidget* dialog, const QString& fromWhere, qint64 subject)
{
    ASSERT_GT(subject, 0) << "nothing is open";
    const vessar::db::Params s{{QStringLiteral("s"), subject}};
    const int people = g_program->mainValue(QStringLiteral("SELECT count(DISTINCT u.ID) ") + fromWhere, s).toInt();
    const QString first = g_program->mainValue(
        QStringLiteral("SELECT FIRST 1 u.TABNUM || ' ' || u.LNAME || ' ' || u.FNAME ") + fromWhere + QStringLiteral(" ORDER BY u.TABNUM"), s)
                              .toString();
    auto* grid = dialog->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid4"));
    EXPECT_TRUE(listsExactly(grid, people, first));
    if (grid && grid->DataRowCount() > 0) {
        EXPECT_TRUE(grid->RowCells(1).join(QLatin1Char(' ')).contains(first)) << "the first row is not the first tab number";
    }
    // "Итого пользователей:" and the count.
    EXPECT_TRUE(shownTexts(dialog).contains(QString::number(people))) << shows(dialog, QString::number(people));
}

// The schedule the section's editor has open.
qint64 openScheduleId(Section section)
{
    auto* page = sectionPanel(section)->findChild<vessar::access::SchedulesPage*>();
    return page ? page->openSchedule().id : 0;
}

// TForm29 offers every employee (no guest), each row with its tab number, names, position,
// department and (last) id in order.
void expectEmployeeChoices(QWidget* picker)
{
    auto* employees = qobject_cast<vessar::people::EmployeePickerWindow*>(picker);
    ASSERT_NE(employees, nullptr);
    const int count = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_USR WHERE GUEST=0")).toInt();
    const QString sokolov = g_program->mainValue(QStringLiteral("SELECT u.TABNUM || ' ' || u.FIO || ' ' || d.NAME || ' ' || p.NAME || ' ' || u.ID "
                                                                "FROM FB_USR u JOIN FB_DOL d ON d.ID=u.DOLZ JOIN FB_POD p ON p.ID=u.PODR WHERE u.ID=:u"),
                                                 {{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}})
                                .toString();
    EXPECT_TRUE(listsExactly(employees->grid, count, sokolov));
}

// Opens, of a schedules page's list, the first schedule the database gives to somebody (in
// `people`, a table of people and schedules by GRAPH1), as a click on it does.
void openScheduleGivenToSomebody(Section section, const char* pagerName, const char* listName, const char* people)
{
    QTreeWidget* list = shownScheduleList(section, pagerName, listName);
    ASSERT_NE(list, nullptr) << pagerName << " / " << listName;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        for (int c = 0; c < list->topLevelItem(i)->childCount(); ++c) {
            emit list->itemClicked(list->topLevelItem(i)->child(c), 0);
            const qint64 id = openScheduleId(section);
            if (id > 0 && g_program->mainValue(QStringLiteral("SELECT count(*) FROM %1 WHERE GRAPH1=:s").arg(QString::fromLatin1(people)),
                                                {{QStringLiteral("s"), id}}).toInt() > 0)
                return;
        }
    FAIL() << "no schedule of " << listName << " is given to anybody";
}

const OpenerRows rows{{
    {A | C | O, Section::Devices, "\"Статус синхронизации\" (AdvToolBarButton78)",
     [] { clickButton(QStringLiteral("AdvToolBarButton78")); }, "TForm13",
     [](QWidget* d) {
         // The list is read a moment after the window shows: the controller the server names.
         EXPECT_TRUE(testsupport::waitUntil([&] { return bool(shows(d, QStringLiteral("Склад"))); }, 5000))
             << shows(d, QStringLiteral("Склад"));
         EXPECT_TRUE(shows(d, QStringLiteral("Нет связи с контроллером")));
     }},
    {A | C, Section::People, "\"Групповая обработка\" (AdvToolBarButton102)",
     [] { clickButton(QStringLiteral("AdvToolBarButton102")); }, "TForm92"},
    {A | C, Section::Keys, "\"Закрепить выбранные ключи за пользователями\" (AdvGlowButton55) with a listed key",
     [] {
         auto* keys = g_program->panel<vessar::keys::KeySectionPanel>(Section::Keys);
         keys->card->showPage(vessar::keys::KeyCard::BatchPage);
         keys->card->batchPage->showRows({{true, QStringLiteral("01.03.2026 10:00:00"), QStringLiteral("777001"), 777001}});
         keys->card->batchPage->issueButton->click();
     },
     "TForm10",
     // The picker says whom it lists, then prints the passes of the people ticked in it.
     [](QWidget* picker) {
         testsupport::waitUntil([] { return !g_program->script.records().empty(); }, 2000);
         auto* grid = picker->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid4"));
         ASSERT_NE(grid, nullptr);
         ASSERT_GT(grid->DataRowCount(), 0);
         grid->SetCheckBoxState(0, 1, true);
         auto* print = picker->findChild<QPushButton*>(QStringLiteral("passPrintButton"));
         ASSERT_NE(print, nullptr) << "the people picker prints no passes";
         EXPECT_TRUE(expectWindow([&] { print->click(); }, QStringLiteral("TPrintForm3")));
     },
     {"Показаны только те пользователи, за которыми не закреплены ключи"}},
    {A | C | O, Section::EventJournal, "\"Включить / выключить фильтр\" (AdvToolBarButton97)",
     [] { clickButton(QStringLiteral("AdvToolBarButton97")); }, "Form177",
     // Its controller list holds the installation's controllers.
     [](QWidget* filter) { EXPECT_TRUE(shows(filter, QStringLiteral("Главный вход"))); }},
    {A, Section::NotificationMailing, "\"Добавить новое уведомление\" (AdvToolBarButton69)",
     [] { clickButton(QStringLiteral("AdvToolBarButton69")); }, "TForm61",
     // The controllers to choose (every one but the CAN controllers) and the report schedules,
     // each as "[year] name".
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::integration::NotificationRuleDialog*>(w);
         ASSERT_NE(d, nullptr);
         const int controllers = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_DVS WHERE SUBSTRING(ID FROM 3 FOR 2)<>'CA'")).toInt();
         EXPECT_EQ(d->controllerCombo->count(), controllers);
         const QString warehouse = g_program->mainValue(QStringLiteral("SELECT NAME FROM FB_DVS WHERE ID='00003C1B2C03'")).toString();
         EXPECT_GE(d->controllerCombo->findText(warehouse), 0) << warehouse.toStdString();
         const QString schedule = g_program->mainValue(QStringLiteral("SELECT FIRST 1 '[' || VYEAR || '] ' || NAME FROM FB_GRA_R ORDER BY ID")).toString();
         EXPECT_EQ(d->scheduleCombo->count(), g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_GRA_R")).toInt());
         EXPECT_GE(d->scheduleCombo->findText(schedule), 0) << schedule.toStdString();
     }},
    // The report people list offers the client-side filter dialog on its grid.
    {A | C | O | R, Section::Reports, "\"Настроить фильтр\" of the report people list (AdvGlowButton71)",
     [] { clickButton(QStringLiteral("AdvGlowButton71")); },
     "TForm17",
     // A surname typed there, the filter switched on (AdvGlowButton72): of every person ticked,
     // only those of that surname are counted.
     [](QWidget* dialog) {
         QWidget* reports = sectionPanel(Section::Reports);
         EXPECT_EQ(vessar::people::filterGrid(vessar::people::GridFilterDialog::kReportPeopleMode),
                   reports->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11")));
         auto* filter = qobject_cast<vessar::people::GridFilterDialog*>(dialog);
         ASSERT_NE(filter, nullptr);
         filter->surnameField->setText(QStringLiteral("Соколов"));
         filter->onOk();
     },
     {},
     [] {
         auto* count = find<QLabel>(QStringLiteral("Label376"));
         ASSERT_NE(count, nullptr);
         auto* list = sectionPanel(Section::Reports)->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11"));
         ASSERT_TRUE(testsupport::waitUntil([&] { return list->DataRowCount() > 0; }, 10000));
         press(find<QAbstractButton>(QStringLiteral("AdvGlowButton58")));
         auto* toggle = find<QAbstractButton>(QStringLiteral("AdvGlowButton72"));
         ASSERT_NE(toggle, nullptr);
         if (!toggle->isChecked())
             toggle->click();
         vessar::db::Session db;
         db.open(g_program->dbs.mainParams());
         const int sokolovs = db.scalar(QStringLiteral("SELECT count(*) FROM FB_USR WHERE LNAME=:s"), {{QStringLiteral("s"), QStringLiteral("Соколов")}}).toInt();
         EXPECT_EQ(count->text(), QStringLiteral("(%1)").arg(sokolovs));
         toggle->click();
         auto* filter = vessar::people::GridFilterDialog::existing();
         ASSERT_NE(filter, nullptr);
         filter->clearAll();
         filter->onOk();
     }},
    // A built-in report run to its preview: "Первый приход-последний уход" over the demo month.
    {A | R, Section::Reports, "\"Построить отчет\" of \"Первый приход-последний уход\" (AdvGlowButton60)",
     [] {
         auto* page = g_program->panel<vessar::reports::ReportPagePanel>(Section::Reports);
         ASSERT_NE(page, nullptr);
         const QDate today = QDate::currentDate();
         page->startDate->setDate(today.addDays(-40));
         page->endDate->setDate(today);
         page->reportList->setCurrentIndex(15);
         press(page->tickAllPeople);
         press(page->tickAllControllers);
         page->buildButton->click();
     },
     "ReportPreviewWindow"},
    // A report by days run from the report page to its preview.
    {A, Section::Reports, "\"Приход-уход (с разбивкой на дни)\" built (AdvGlowButton60)",
     [] {
         QWidget* reports = g_program->window->sectionPanel(Section::Reports);
         auto* people = reports->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid11"));
         ASSERT_NE(people, nullptr);
         ASSERT_TRUE(testsupport::waitUntil([&] { return people->DataRowCount() > 0; }, 10000));
         auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
         ASSERT_NE(list, nullptr);
         list->setCurrentIndex(6);
         press(find<QAbstractButton>(QStringLiteral("AdvGlowButton58")));
         press(find<QAbstractButton>(QStringLiteral("AdvGlowButton73")));
         clickButton(QStringLiteral("AdvGlowButton60")); // the question's default is Yes
     },
     "ReportPreviewWindow", {}, {"Построение данного отчет может занять большое количество времени"}},
    // "Табель Т-13" over the month of the demo passes: its options, then its preview.
    {A, Section::Reports, "\"Построить отчет\" of \"Табель Т-13\" (AdvGlowButton60) through TForm26",
     [] {
         auto* page = g_program->panel<vessar::reports::ReportPagePanel>(Section::Reports);
         ASSERT_NE(page, nullptr);
         page->startDate->setDate(QDate::currentDate().addDays(-20));
         page->reportList->setCurrentIndex(vessar::reports::kTimesheetPosition);
         press(page->tickAllPeople);
         press(page->tickAllControllers);
         auto* options = vessar::reports::ReportOptionsDialog::instance(page);
         QTimer::singleShot(0, options, [options] { options->buildTimesheet->click(); });
         page->buildButton->click();
     },
     "ReportPreviewWindow",
     [](QWidget* preview) { EXPECT_TRUE(preview->windowTitle().contains(QStringLiteral("Табель Т-13"))); }},
    // The lateness reports ask first, then show their options TForm22.
    {A | C | O | R, Section::Reports, "\"Построить отчет\" of \"Опоздания, ранние уходы (с разбивкой на дни)\" answered Yes",
     [] {
         QWidget* reports = g_program->window->sectionPanel(Section::Reports);
         auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
         ASSERT_NE(list, nullptr);
         list->setCurrentIndex(7);
         g_program->script.answer(Button::Yes);
         auto* build = reports->findChild<QPushButton*>(QStringLiteral("AdvGlowButton60"));
         ASSERT_NE(build, nullptr);
         build->click();
     },
     "TForm22",
     // Item 7 builds the report by days (report 5; item 8 the brief one, 13).
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::reports::LatenessOptionsDialog*>(w);
         ASSERT_NE(d, nullptr);
         EXPECT_EQ(d->TargetReport, 5);
     },
     {"Построение данного отчет может занять большое количество времени"}},
    // Report schedules: the people bound to the open report schedule (one given to somebody).
    {A, Section::ReportSchedules, "\"Показать пользователей\" of the open report schedule (AdvGlowButton246)",
     [] {
         openScheduleGivenToSomebody(Section::ReportSchedules, "AdvOfficePager15", "SectionListBox2", "FB_TDG_R");
         clickButton(QStringLiteral("AdvGlowButton246"));
     },
     "TForm33",
     // The people the open report schedule is given to.
     [](QWidget* w) {
         expectBoundPeople(w, QStringLiteral("FROM FB_TDG_R d JOIN FB_USR u ON u.ID=d.USERID WHERE d.GRAPH1=:s"),
                           openScheduleId(Section::ReportSchedules));
     }},
    // Deviation documents: the filter settings and the employee picker of a new document.
    {A, Section::DeviationDocuments, "\"Настроить фильтр\" (filterSettingsButton)",
     [] { clickButton(QStringLiteral("filterSettingsButton")); }, "TForm30",
     // Its department tree holds Соколов's department, which the field then names.
     [](QWidget* w) {
         auto* d = qobject_cast<vessar::reports::DeviationFilterDialog*>(w);
         ASSERT_NE(d, nullptr);
         const QString department = g_program->mainValue(
             QStringLiteral("SELECT p.NAME FROM FB_USR u JOIN FB_POD p ON p.ID=u.PODR WHERE u.ID=:u"),
             {{QStringLiteral("u"), QString::fromUtf8(kSokolov).toLongLong()}}).toString();
         ASSERT_FALSE(department.isEmpty());
         EXPECT_FALSE(d->tree->isVisible());
         d->departmentButton->click();
         ASSERT_TRUE(d->tree->isVisible());
         const QList<QTreeWidgetItem*> found = d->tree->findItems(department, Qt::MatchExactly | Qt::MatchRecursive);
         ASSERT_EQ(found.size(), 1) << department.toStdString() << " is not in the tree";
         d->tree->setCurrentItem(found.first());
         d->pickDepartment->click();
         EXPECT_EQ(d->department->text(), department);
         d->departmentClear->click();
     }},
    {A, Section::DeviationDocuments, "the employee button of a new document (UnitAdvEditBtn3)",
     [] { clickButton(QStringLiteral("UnitAdvEditBtn3_button")); }, "TForm29",
     [](QWidget* w) { expectEmployeeChoices(w); }},
    // Accounts: the department picker of a new personnel officer, the per-controller rights of
    // a new observer.
    {A, Section::Accounts, "\"Добавить\" of a new personnel officer's departments (pod_kad_add)",
     [] {
         chooseNewAccountType(vessar::accounts::OperatorPersonnel);
         // "Все" unticked: the operator lists the departments.
         auto* all = find<QCheckBox>(QStringLiteral("CheckBox34"));
         ASSERT_NE(all, nullptr);
         if (all->isChecked())
             all->click();
         clickButton(QStringLiteral("pod_kad_add"));
     },
     "Form39",
     // The organisation's tree: its root and every department, a department of a department too.
     [](QWidget* w) {
         const int departments = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_POD")).toInt();
         const QString nested = g_program->mainValue(QStringLiteral(
             "SELECT FIRST 1 c.NAME FROM FB_POD c JOIN FB_POD p ON p.ID=c.PARENT ORDER BY c.ID")).toString();
         EXPECT_TRUE(listsExactly(w->findChild<QTreeWidget*>(QStringLiteral("TreeView3")), departments + 1, nested));
     }},
    {A, Section::Accounts, "\"Настройка прав\" of a new observer (AdvGlowButton253)",
     [] {
         chooseNewAccountType(vessar::accounts::OperatorObserver);
         clickButton(QStringLiteral("AdvGlowButton253"));
     },
     "Form83",
     // A line of rights for every controller of the installation.
     [](QWidget* w) {
         const int controllers = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_DVS")).toInt();
         const QString warehouse = g_program->mainValue(QStringLiteral("SELECT NAME FROM FB_DVS WHERE ID='00003C1B2C03'")).toString();
         auto* grid = w->findChild<vessar::ui::StringGrid*>();
         EXPECT_TRUE(listsExactly(grid, controllers, warehouse));
         // The line named so is the line of that controller.
         for (const QString& row : listedRows(grid)) {
             if (row.startsWith(warehouse + QLatin1Char(' '))) {
                 EXPECT_TRUE(row.endsWith(QStringLiteral(" 00003C1B2C03"))) << row.toStdString();
             }
         }
     }},
    // Access schedules: the people of an open schedule.
    {A, Section::AccessSchedules, "\"Показать пользователей\" of the open schedule (AdvGlowButton245)",
     [] {
         openFirstSchedule(Section::AccessSchedules, "AdvOfficePager4", "SectionListBox1");
         clickButton(QStringLiteral("AdvGlowButton245"));
     },
     "TForm33",
     // The people the open schedule is given to, this year or the next.
     [](QWidget* w) {
         expectBoundPeople(w, QStringLiteral("FROM FB_TDG d JOIN FB_USR u ON u.ID=d.USERID WHERE CAST(:s AS BIGINT) IN (d.GRAPH1, d.GRAPH2)"),
                           openScheduleId(Section::AccessSchedules));
     }},
    // Access schemes: the people holding a scheme.
    {A, Section::AccessSchemes, "\"Показать пользователей\" of the chosen scheme (AdvGlowButton137)",
     [] {
         pickFirstRow(Section::AccessSchemes, "AdvStringGrid13");
         clickButton(QStringLiteral("AdvGlowButton137"));
     },
     "TForm33",
     // The people holding the chosen scheme (the first of the list).
     [](QWidget* w) {
         auto* schemes = sectionPanel(Section::AccessSchemes)->findChild<vessar::ui::StringGrid*>(QStringLiteral("AdvStringGrid13"));
         ASSERT_NE(schemes, nullptr);
         const qint64 scheme = g_program->mainValue(QStringLiteral("SELECT FIRST 1 ID FROM FB_ODO WHERE NAME=:n"),
                                                    {{QStringLiteral("n"), schemes->Cells(0, 1)}}).toLongLong();
         expectBoundPeople(w, QStringLiteral("FROM FB_TDG d JOIN FB_USR u ON u.ID=d.USERID WHERE d.TD=:s"), scheme);
     }},
    // Vehicles: the employee picker that binds a person to the chosen vehicle.
    {A, Section::Vehicles, "\"Закрепить пользователя за автотранспортом\" (AdvToolBarButton79)",
     [] {
         pickFirstRow(Section::Vehicles, "AdvStringGrid24");
         clickButton(QStringLiteral("AdvToolBarButton79"));
     },
     "TForm29", [](QWidget* w) { expectEmployeeChoices(w); }},
    // Monitoring: the photo monitor (monitoring started on the operator's yes), the video
    // monitor of the installation's cameras.
    {A, Section::Monitoring, "\"Открыть фотомонитор\" (AdvToolBarButton20)",
     [] {
         g_program->script.answer(Button::Yes);
         clickButton(QStringLiteral("AdvToolBarButton20"));
     },
     "TForm8",
     // Its caption runs the main window's clock.
     [](QWidget* w) {
         const QString caption = w->windowTitle();
         ASSERT_TRUE(caption.startsWith(QStringLiteral("Фотомонитор  [")) && caption.endsWith(QLatin1Char(']'))) << caption.toStdString();
         const QTime shown = QTime::fromString(caption.section(QLatin1Char('['), 1).chopped(1), QStringLiteral("H:mm:ss"));
         ASSERT_TRUE(shown.isValid()) << caption.toStdString();
         const int apart = std::abs(shown.secsTo(QTime::currentTime()));
         EXPECT_LE(std::min(apart, 86400 - apart), 3) << caption.toStdString();
     },
     {"Для открытия фотомонитора необходимо запустить мониторинг"}},
    {A, Section::Monitoring, "\"Открыть видеомонитор\" (AdvToolBarButton45)",
     [] {
         auto* b = find<QToolButton>(QStringLiteral("AdvToolBarButton45"));
         ASSERT_NE(b, nullptr);
         ASSERT_TRUE(b->isVisible()) << "the video monitor button is hidden although cameras are set up";
         b->click();
     },
     "TForm35",
     // Every camera with an address, as "Камера " and its number, the first chosen.
     [](QWidget* w) {
         auto* monitor = qobject_cast<vessar::video::VideoMonitorWindow*>(w);
         ASSERT_NE(monitor, nullptr);
         const int cameras = g_program->mainValue(QStringLiteral("SELECT count(*) FROM FB_CMS WHERE URL<>''")).toInt();
         const QString first = QStringLiteral("Камера ") + g_program->mainValue(QStringLiteral("SELECT min(CAM) FROM FB_CMS WHERE URL<>''")).toString();
         ASSERT_GT(cameras, 0);
         EXPECT_EQ(monitor->cameraList->count(), cameras);
         EXPECT_EQ(monitor->cameraList->currentText(), first);
     }},
    // Reports: "Время присутствия" built from the page, under the wait panel, into its preview.
    {A, Section::Reports, "\"Построить отчет\" (AdvGlowButton60) of \"Время присутствия\" (ComboBox9 position 0)",
     [] {
         QWidget* reports = sectionPanel(Section::Reports);
         auto* start = reports->findChild<QDateEdit*>(QStringLiteral("PlannerDatePicker5"));
         ASSERT_NE(start, nullptr);
         start->setDate(QDate::currentDate().addDays(-40));
         press(find<QAbstractButton>(QStringLiteral("AdvGlowButton58")));
         press(find<QAbstractButton>(QStringLiteral("AdvGlowButton73")));
         auto* list = reports->findChild<QComboBox*>(QStringLiteral("ComboBox9"));
         ASSERT_NE(list, nullptr);
         list->setCurrentIndex(0);
         emit list->activated(0);
         // The wait panel shows while the report is read.
         g_waitPanelSeen = false;
         QTimer watch;
         QObject::connect(&watch, &QTimer::timeout, [] {
             for (QWidget* top : QApplication::topLevelWidgets())
                 if (top->objectName() == QLatin1String("TForm19") && top->isVisible())
                     g_waitPanelSeen = true;
         });
         watch.start(1);
         clickButton(QStringLiteral("AdvGlowButton60"));
     },
     "ReportPreviewWindow", [](QWidget*) { EXPECT_TRUE(g_waitPanelSeen) << "TForm19 did not show during the run"; }},
}};

// Sections whose loader fills a list: the list must have rows on the demo data.
const std::vector<std::pair<Section, const char*>> kFilledGrids = {
    {Section::Devices, "AdvStringGrid1"},
    {Section::People, "AdvStringGrid4"},
    {Section::Keys, "AdvStringGrid5"},
    {Section::ReportSchedules, "AdvStringGrid20"},
    {Section::AccessSchedules, "AdvStringGrid15"},
    {Section::AccessSchemes, "AdvStringGrid13"},
    {Section::CommonZones, "AdvStringGrid14"},
    {Section::Vehicles, "AdvStringGrid24"},
};
// The same for lists and trees that are not grids.
const std::vector<std::pair<Section, const char*>> kFilledViews = {
    {Section::Departments, "ListBox1"},
    {Section::Departments, "VST1"},
};
// The same for the administrator, who sees every department's rows; the list may fill after the
// loader returned (read on a worker).
const std::vector<std::pair<Section, const char*>> kFilledGridsOfAll = {
    {Section::DeviationDocuments, "AdvStringGrid18"},
    {Section::Reports, "AdvStringGrid11"},
};

} // namespace

TEST_F(WholeProgram, EveryVisibleSectionShowsItsPanelAndEveryOpenerItsWindow)
{
    for (const Account& account : kAccounts) {
        SCOPED_TRACE(account.login);
        const int loginsBefore = p().journalRows(QString::fromUtf8(account.login), QStringLiteral("Вход в систему"));
        MainWindow* w = p().login(account);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(vessar::session::state().operatorType(), account.type);
        // The login is journalled once, by the complete window.
        EXPECT_EQ(p().journalRows(QString::fromUtf8(account.login), QStringLiteral("Вход в систему")), loginsBefore + 1);
        p().script.clear();

        // The walk: every item the operator sees shows its section's panel, and its loader runs
        // without an error.
        vessar::ui::MenuBar* menu = w->sectionMenu();
        QStringList walked;
        // No menu caption or header title is cut at the program's font (the lists filled).
        int captions = 0, titles = 0;
        QStringList cut = elidedMenuCaptions(menu, &captions);
        for (int g = 0; g < menu->GroupCount(); ++g) {
            if (!menu->IsGroupVisible(g))
                continue;
            for (int i = 0; i < menu->ItemCount(g); ++i) {
                if (!menu->IsItemVisible(g, i))
                    continue;
                const int n = menu->ItemSection(g, i);
                SCOPED_TRACE(vessar::mainwindow::SectionTitle(n).toStdString());
                // A click on the item (its group's caption first when the group is closed); how long
                // the window stood still while the section opened (printed, not asserted).
                testsupport::StallMeter stall;
                bool opened = false;
                stall.measure([&] { opened = testsupport::OpenSectionByMenu(w, Section(n)); });
                EXPECT_TRUE(opened) << "the menu item does not open its section";
                std::printf("%s, section \"%s\": %s\n", account.login, qPrintable(vessar::mainwindow::SectionTitle(n)),
                            qPrintable(stall.line()));
                walked << QString::number(n);
                ASSERT_EQ(w->visibleSection(), n);
                QWidget* shown = w->sectionPanel(Section(n));
                EXPECT_EQ(shown->objectName(), vessar::mainwindow::MainPanelName(n));
                if (!vessar::mainwindow::IsSectionRegistered(Section(n))) {
                    // Not built yet: the section shows its title.
                    auto* title = shown->findChild<QLabel*>(QStringLiteral("SectionTitle"));
                    ASSERT_NE(title, nullptr);
                    EXPECT_EQ(title->text(), vessar::mainwindow::SectionTitle(n));
                }
                for (const auto& [section, grid] : kFilledGrids)
                    if (section == Section(n)) {
                        auto* list = shown->findChild<vessar::ui::StringGrid*>(QString::fromUtf8(grid));
                        ASSERT_NE(list, nullptr) << grid;
                        EXPECT_GT(list->DataRowCount(), 0) << grid << " stays empty";
                    }
                for (const auto& [section, view] : kFilledViews)
                    if (section == Section(n)) {
                        auto* list = shown->findChild<QAbstractItemView*>(QString::fromUtf8(view));
                        ASSERT_NE(list, nullptr) << view;
                        EXPECT_GT(list->model()->rowCount(), 0) << view << " stays empty";
                    }
                for (const auto& [section, grid] : kFilledGridsOfAll)
                    if (section == Section(n) && account.type == 1) {
                        auto* list = shown->findChild<vessar::ui::StringGrid*>(QString::fromUtf8(grid));
                        ASSERT_NE(list, nullptr) << grid;
                        EXPECT_TRUE(testsupport::waitUntil([&] { return list->DataRowCount() > 0; }, 10000))
                            << grid << " stays empty";
                    }
                cut += testsupport::CutTextsOnceSettled(shown, &titles);
                EXPECT_TRUE(p().script.records().empty()) << p().script.lastText().toStdString();
                p().script.clear();
            }
        }
        EXPECT_FALSE(walked.isEmpty());
        std::printf("[ elision  ] %s: %d menu captions, %d texts in %lld sections\n", account.login, captions,
                    titles, static_cast<long long>(walked.size()));
        EXPECT_GT(captions, walked.size()); // the groups' captions and every item walked
        EXPECT_TRUE(cut.isEmpty()) << "cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();

        // The openers of the sections this operator has.
        p().script.dropAnswers();
        for (const Opener& row : openers()) {
            if (!(row.types & (1 << account.type)))
                continue;
            SCOPED_TRACE(row.how);
            ASSERT_TRUE(p().open(row.section)) << "section " << vessar::mainwindow::SectionNumber(row.section) << " not offered";
            QString unexpected;
            p().script.clear();
            EXPECT_TRUE(expectWindow(row.trigger, QString::fromUtf8(row.expected), row.inside, &unexpected))
                << row.expected << " did not open" << (unexpected.isEmpty() ? std::string() : ", instead " + unexpected.toStdString());
            if (row.after)
                row.after();
            EXPECT_TRUE(messagesWere(row.messages));
            // An answer a row queued for a question that did not come stays out of the next row
            // (a question coming late is still recorded there).
            p().script.dropAnswers();
        }
        p().logout();
    }
}

// The key card's holder ("Label244") and a holder in its issue history open the users section
// on that person.
TEST_F(WholeProgram, KeyHoldersOpenTheUsersSectionOnThePerson)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    vessar::keys::KeySectionPanel* keys = keysOnSokolovsKey();
    ASSERT_NE(keys, nullptr);
    ASSERT_FALSE(keys->card->holderLabel->text().isEmpty());
    EXPECT_EQ(keys->card->holderLabel->objectName(), QStringLiteral("Label244"));
    QTest::mouseClick(keys->card->holderLabel, Qt::LeftButton);
    ASSERT_EQ(w->visibleSection(), vessar::mainwindow::SectionNumber(Section::People));
    auto* users = p().panel<vessar::people::UsersSectionPanel>(Section::People);
    const auto* grid = users->table()->grid();
    ASSERT_GT(grid->Row(), 0);
    EXPECT_TRUE(grid->RowCells(grid->Row()).contains(QString::fromUtf8(kSokolov)));

    // The same from the issue history.
    ASSERT_TRUE(p().open(Section::Keys));
    keys = keysOnSokolovsKey();
    keys->card->showPage(vessar::keys::KeyCard::HistoryPage);
    int row = 0;
    for (int r = 1; r <= keys->card->historyGrid->DataRowCount(); ++r)
        if (keys->card->historyGrid->Cells(2, r) == QLatin1String(kSokolov))
            row = r;
    ASSERT_GT(row, 0);
    keys->card->onHistoryClicked(1, row);
    EXPECT_EQ(w->visibleSection(), vessar::mainwindow::SectionNumber(Section::People));
}

// The batch page is made with the panels, before monitoring makes the event link: it follows the
// link made later, and a key captured at a reader reaches its list.
TEST_F(WholeProgram, AKeyCapturedAtAReaderReachesTheBatchList)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Keys));
    auto* keys = p().panel<vessar::keys::KeySectionPanel>(Section::Keys);
    keys->card->showPage(vessar::keys::KeyCard::BatchPage);
    vessar::keys::KeyBatchPage* page = keys->card->batchPage;
    page->captureButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->captureButton->isChecked(); }, 10000))
        << "the capture button only un-presses itself";
    auto* link = vessar::session::EventLink::current();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return link->CaptureKeyClientConnected(); }, 10000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return p().sim->events().welcomedLinks() >= 1; }, 10000));
    serversim::EventFrameFields e;
    e.time = QDateTime::currentDateTime();
    e.dvs = QStringLiteral("00003A1B2C01");
    e.ev1 = 0;
    e.key = QStringLiteral("98765432");
    p().sim->events().push(serversim::EventLinkServer::eventFrame(e));
    ASSERT_TRUE(testsupport::waitUntil([&] { return page->keyList->DataRowCount() == 1; }, 10000));
    EXPECT_TRUE(page->keyList->Cells(2, 1).contains(QStringLiteral("98765432"))) << page->keyList->Cells(2, 1).toStdString();
    EXPECT_TRUE(page->counterLabel->text().endsWith(QStringLiteral(" из 1"))) << page->counterLabel->text().toStdString();
    page->captureButton->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !link->CaptureKeyClientConnected(); }, 10000));
}

// The card's further properties: "Свойство #n" in columns of five, read-only, at most 254
// characters, light yellow.
TEST_F(WholeProgram, FurtherPropertiesStandInColumnsOfFive)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::People));
    openFirstPersonCard();
    QWidget* card = p().panel<QWidget>(Section::People);
    auto label = [&](int n) { return card->findChild<QLabel*>(QStringLiteral("dopsvvolabel%1").arg(n)); };
    auto edit = [&](int n) { return card->findChild<QLineEdit*>(QStringLiteral("dopsvvoedit%1").arg(n)); };
    for (int n = 5; n <= 12; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(label(n), nullptr);
        ASSERT_NE(edit(n), nullptr);
        EXPECT_EQ(label(n)->text(), QStringLiteral("Свойство #%1").arg(n));
        EXPECT_TRUE(edit(n)->isReadOnly());
        EXPECT_EQ(edit(n)->maxLength(), 254);
        EXPECT_EQ(edit(n)->width(), 201);
        EXPECT_TRUE(edit(n)->styleSheet().contains(QStringLiteral("#FFFFCC")));
    }
    // Five to a column, 48 pixels apart; the sixth starts the next column 228 pixels on.
    EXPECT_EQ(label(6)->pos() - label(5)->pos(), QPoint(0, 48));
    EXPECT_EQ(label(9)->pos() - label(5)->pos(), QPoint(0, 4 * 48));
    EXPECT_EQ(label(10)->pos() - label(5)->pos(), QPoint(228, 0));
    EXPECT_EQ(edit(5)->pos() - label(5)->pos(), QPoint(0, 16));
}

// Options and switches of the workstation that reach the sections: [dops] dalmarsk hides the full
// load of every controller; a fire-panel journal item that [setup] disable_section hid stays
// hidden when the plan objects are loaded again.
TEST_F(WholeProgram, WorkstationSwitchesReachTheSections)
{
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dalmarsk"), QStringLiteral("1"));
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QStringLiteral("3.5"));
    MainWindow* w = p().login(kAccounts[1]); // type 2: the section switches apply
    ASSERT_NE(w, nullptr);
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_NE(devices, nullptr);
    EXPECT_TRUE(devices->allFullLoadButton->isHidden());
    EXPECT_EQ(devices->allFullLoadButton->objectName(), QStringLiteral("AdvToolBarButton72"));

    auto fireJournalShown = [&] {
        vessar::ui::MenuBar* menu = w->sectionMenu();
        for (int g = 0; g < menu->GroupCount(); ++g)
            for (int i = 0; i < menu->ItemCount(g); ++i)
                if (menu->ItemSection(g, i) == vessar::mainwindow::SectionNumber(Section::FirePanelJournal))
                    return menu->IsItemVisible(g, i);
        return false;
    };
    EXPECT_TRUE(vessar::session::state().workstation().ModuleUnitronik);
    EXPECT_FALSE(fireJournalShown());
    ASSERT_TRUE(vessar::devices::planService().reloadObjects);
    vessar::devices::planService().reloadObjects(w);
    EXPECT_FALSE(fireJournalShown()) << "loading the plan objects again showed the switched-off item";
    p().logout();

    // Without the switches: the button and the item are there.
    testsupport::writeSetting(QStringLiteral("dops"), QStringLiteral("dalmarsk"), QString());
    testsupport::writeSetting(QStringLiteral("setup"), QStringLiteral("disable_section"), QString());
    w = p().login(kAccounts[1]);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices)->allFullLoadButton->isHidden());
    vessar::devices::planService().reloadObjects(w);
    EXPECT_TRUE(fireJournalShown());
}

// In the tree view of the devices section, "Удалить" acts on the controller the page shows, not
// on the row the hidden table had selected.
TEST_F(WholeProgram, TreeViewDeletesTheControllerThePageShows)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Devices));
    auto* devices = p().panel<vessar::devices::DevicesSectionPanel>(Section::Devices);
    ASSERT_GT(devices->grid->DataRowCount(), 1);
    devices->grid->SetRow(1); // the table's selection: the first controller
    const QString tableChoice = devices->grid->Cells(1, 1);
    devices->viewSwitchButton->click();
    ASSERT_TRUE(devices->treeViewShown());
    // Another controller chosen in the tree.
    QAbstractItemModel* model = devices->tree->model();
    const QModelIndexList hits = model->match(model->index(0, 0), Qt::DisplayRole, QStringLiteral("Склад"), 1,
                                              Qt::MatchRecursive | Qt::MatchContains);
    ASSERT_EQ(hits.size(), 1);
    devices->tree->setCurrentIndex(hits.first());
    ASSERT_TRUE(testsupport::waitUntil([&] { return devices->pager->shownId() == QLatin1String("00003C1B2C03"); }, 5000));
    ASSERT_NE(tableChoice, QStringLiteral("00:00:3C:1B:2C:03"));
    p().script.clear();
    p().script.answer(Button::No);
    auto* commands = vessar::devices::ControllerCommandsBinder::of(*devices);
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->deleteButton->objectName(), QStringLiteral("AdvGlowButton3"));
    commands->deleteButton->click();
    ASSERT_FALSE(p().script.records().empty());
    EXPECT_TRUE(p().script.lastText().contains(QStringLiteral("00:00:3C:1B:2C:03"))) << p().script.lastText().toStdString();
    EXPECT_FALSE(p().script.lastText().contains(tableChoice)) << p().script.lastText().toStdString();
    devices->viewSwitchButton->click();
}

// Every report of the list, started on the demo data (everybody and every controller over six
// weeks), asks its first question or shows its first box at once: its own question, its options
// window, or the wait panel behind which the work runs. Nothing of the work comes before it.
TEST_F(WholeProgram, EveryReportShowsItsFirstQuestionOrBoxAtOnce)
{
    MainWindow* w = p().login(kAccounts[0]);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(p().open(Section::Reports));
    auto* page = p().panel<vessar::reports::ReportPagePanel>(Section::Reports);
    ASSERT_NE(page, nullptr);

    QElapsedTimer clock;
    qint64 firstAt = -1;
    QString first;
    const auto seen = [&](const QString& what) {
        if (firstAt < 0) {
            firstAt = clock.elapsed();
            first = what;
        }
    };
    // A question ends the run ("Нет"); an options window is cancelled; a file is not chosen.
    const auto keepAnswer = p().script.onMessage;
    p().script.onMessage = [&](const vessar::ui::MessageRecord& r) {
        seen(QStringLiteral("\"") + r.text + QLatin1Char('"'));
        return Button::No;
    };
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m->isVisible()) {
            seen(m->objectName());
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            return;
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("TForm19") && top->isVisible())
                seen(top->objectName());
    });
    // The report chosen as the operator chooses it, the clock and the watch started.
    const auto choose = [&](int position) {
        page->reportList->setCurrentIndex(position);
        page->onReportChosen(position);
        firstAt = -1;
        first.clear();
        poll.start();
        clock.start();
    };
    const auto report = [&](int position) {
        std::printf("[ first box ] %2d %s: %s after %lld ms\n", position, qPrintable(page->reportList->itemText(position)),
                    qPrintable(first), static_cast<long long>(firstAt));
        EXPECT_GE(firstAt, 0) << "no question or box at all";
        EXPECT_LT(firstAt, 1500) << qPrintable(first);
    };

    // The first run right after the section opened, its lists perhaps still filling, pressed as
    // the operator presses it: the click waits in the event queue, and the time counts from its
    // arrival there, so whatever holds the window's thread before the box counts as well.
    {
        SCOPED_TRACE("right after the section opened");
        const int byDays = page->reportList->findText(QStringLiteral("Время присутствия (с разбивкой на дни)"));
        ASSERT_GE(byDays, 0);
        choose(byDays);
        QMetaObject::invokeMethod(page->buildButton, &QAbstractButton::click, Qt::QueuedConnection);
        testsupport::waitUntil([&] { return firstAt >= 0; }, 60000);
        poll.stop();
        report(byDays);
    }

    ASSERT_TRUE(testsupport::waitUntil([&] { return page->peopleGrid->DataRowCount() > 0; }, 10000));
    const QDate today = QDate::currentDate();
    page->startDate->setDate(today.addDays(-45));
    page->endDate->setDate(today);
    press(page->tickAllPeople);
    press(page->tickAllControllers);
    for (int position = 0; position < vessar::reports::kBuiltInReportCount; ++position) {
        if (!vessar::reports::ReportBuilderAt(position))
            continue;
        SCOPED_TRACE(page->reportList->itemText(position).toStdString());
        choose(position);
        page->buildButton->click();
        poll.stop();
        report(position);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("ReportPreviewWindow") && top->isVisible())
                top->close();
        QCoreApplication::processEvents();
    }
    p().script.onMessage = keepAnswer;
    p().script.clear();
}
