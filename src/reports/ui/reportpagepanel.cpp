/*
 * Builds the report page in four steps (period, people, controllers, report type) and turns what
 * the operator sets there into a report run. Lists are read from the database through the
 * connection thread in m_lists and put into grids, where a tick is kept both as a check box and as
 * "+" in a hidden column. Choosing a report greys or enables the period edits. Building goes
 * through input(), then CheckReportSelection, then either RunReport for a built-in report or
 * makedllreport for a plug-in. OpenSection refills the lists, so ticks do not outlive it.
 */
#include "reports/ui/reportpagepanel.h"
#include "platform/ui/windows.h"

#include "platform/ui/periodedits.h"
#include "people/ui/gridfilterdialog.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/text/texts.h"
#include "platform/ui/grid.h"
#include "platform/ui/gridfilter.h"
#include "platform/ui/waitcursor.h"
#include "reports/log.h"
#include "reports/reportcontrols.h"
#include "reports/reportdispatcher.h"
#include "reports/reportlists.h"
#include "reports/reportplugin.h"
#include "reports/ui/reportrun.h"
#include "reports/ui/reportuitools.h"
#include "session/connectionthread.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::reports {

namespace {

// Rows of the people list filled in one turn of the window's loop.
constexpr int kFillTurnRows = 5000;

// Background of controller rows that ReadReportControllers marks as journalOnly.
const QColor kJournalOnlyRow(0xDB, 0xDB, 0xDB);
// Background of the search edit when the first search of a typed text finds nothing.
const QColor kSearchMiss(0xFF, 0x80, 0x80);

// Takes the limits from the session state on each call, so a refill of the lists works with the
// current operator. The department filter counts for operator types 2 and 4 and the observer lists
// for type 3; for other types these stay empty. With type 3, for instance, departmentFilter is
// empty and observerLists is filled, while allowedDevices and restrictedSchemes are passed on
// whatever the type.
ReportListLimits currentLimits()
{
    const auto& w = vessar::session::state().workstation();
    const int type = vessar::session::state().operatorType();
    ReportListLimits l;
    l.departmentFilter = (type == 2 || type == 4) ? w.DepartmentFilter : QString();
    l.allowedDevices = w.AllowedDevices;
    l.observerLists = type == 3 ? w.ObserverDeviceLists : QStringList();
    l.restrictedSchemes = w.RestrictedSchemes;
    return l;
}

void showError(const QString& text, QWidget* parent)
{
    vessar::ui::message(text, QString::fromUtf8(kSelectionErrorCaption), vessar::ui::Icon::Critical,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
}

} // namespace

// The steps must be built before the closing onReportChosen(-1), because that call enables and
// disables edits of the period step and the skipEmpty box of the report step. m_lists is given the
// function that supplies the connection parameters, not the parameters themselves.
ReportPagePanel::ReportPagePanel(QWidget* parent)
    : QWidget(parent)
    , m_lists(std::make_unique<vessar::session::ConnectionThread>(&vessar::session::MainConnectionParams,
                                                                   QStringLiteral("reportlists")))
{
    setObjectName(QStringLiteral("Panel4_2"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    pager = named(new QTabWidget(this), "reportPager");
    auto* universal = new QWidget(pager);
    auto* u = new QVBoxLayout(universal);
    u->addWidget(buildPeriodStep());
    auto* lists = new QHBoxLayout;
    lists->addWidget(buildPeopleStep(), 3);
    lists->addWidget(buildControllerStep(), 2);
    u->addLayout(lists, 1);
    u->addWidget(buildReportStep());
    pager->addTab(universal, QStringLiteral(" Универсальный "));
    pager->addTab(new QWidget(pager), QStringLiteral(" Специальный "));
    pager->setTabVisible(1, false);
    lay->addWidget(pager);

    fastsearch.setObjectName(QStringLiteral("fastsearch"));
    fastsearch.setSingleShot(true);
    // Each edit of the search text restarts this single-shot timer, so the search runs half a
    // second after the last keystroke and not once per letter.
    fastsearch.setInterval(500);
    connect(&fastsearch, &QTimer::timeout, this, [this] {
        fastsearch.stop();
        gridsearch_reportpeople(-1, -1, 1);
    });
    // Index -1 stands for no report and applies a default ReportControls to the period edits.
    onReportChosen(-1);
}

QWidget* ReportPagePanel::buildPeriodStep()
{
    auto* box = new QGroupBox(QStringLiteral("1. Укажите период для построения отчета:"), this);
    auto* row = new QHBoxLayout(box);
    const vessar::ui::PeriodEdits p = vessar::ui::AddPeriodEdits(
        row, box, {"PlannerDatePicker5", "AdvEdit1", "AdvEdit2", "PlannerDatePicker6", "AdvEdit3", "AdvEdit4"});
    // The edits are made and laid out by AddPeriodEdits; the page keeps the pointers because
    // onReportChosen greys them, input() reads them and onBuild writes the checked times back.
    startDate = p.startDate;
    startHour = p.startHour;
    startMinute = p.startMinute;
    endDate = p.endDate;
    endHour = p.endHour;
    endMinute = p.endMinute;
    startLabel = p.startLabel;
    startColon = p.startColon;
    endLabel = p.endLabel;
    endColon = p.endColon;
    row->addSpacing(16);
    openPeriods = named(new QCheckBox(QStringLiteral("Считать не закрытые периоды"), box), "CheckBox7");
    openPeriods->setChecked(true);
    row->addWidget(openPeriods);
    archiveSwitch = named(new QToolButton(box), "AdvGlowButton135");
    archiveSwitch->setCheckable(true);
    archiveSwitch->setText(QStringLiteral("Архив"));
    archiveSwitch->setToolTip(QStringLiteral("Использовать архивные таблицы"));
    row->addWidget(archiveSwitch);
    row->addStretch(1);
    return box;
}

QWidget* ReportPagePanel::buildPeopleStep()
{
    auto* box = new QGroupBox(QStringLiteral("2. Выберите пользователей:"), this);
    auto* v = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    tickAllPeople = named(new QPushButton(QStringLiteral("Отметить все"), box), "AdvGlowButton58");
    untickAllPeople = named(new QPushButton(QStringLiteral("Снять все отметки"), box), "AdvGlowButton69");
    filterDialogButton = named(new QPushButton(QStringLiteral("Настроить фильтр"), box), "AdvGlowButton71");
    filterToggle = named(new QToolButton(box), "AdvGlowButton72");
    filterToggle->setCheckable(true);
    filterToggle->setText(QStringLiteral("Фильтр"));
    filterToggle->setToolTip(QStringLiteral("Включить / выключить фильтр"));
    peopleKindButton = named(new QPushButton(box), "AdvGlowButton147");
    peopleKindButton->setToolTip(QStringLiteral("Выводить сотрудников и/или гостей"));
    peopleKindButton->setText(QStringLiteral("Все"));
    for (QWidget* w : std::initializer_list<QWidget*>{tickAllPeople, untickAllPeople, filterDialogButton, filterToggle,
                                                      peopleKindButton})
        bar->addWidget(w);
    bar->addStretch(1);
    peopleCount = named(new QLabel(QStringLiteral("(0)"), box), "Label376");
    bar->addWidget(peopleCount);
    v->addLayout(bar);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск:"), box));
    searchEdit = named(new QLineEdit(box), "Edit69");
    searchPrevious = named(new QPushButton(QStringLiteral("Назад"), box), "AdvGlowButton100");
    searchNext = named(new QPushButton(QStringLiteral("Далее"), box), "AdvGlowButton99");
    search->addWidget(searchEdit, 1);
    search->addWidget(searchPrevious);
    search->addWidget(searchNext);
    v->addLayout(search);

    peopleGrid = named(new vessar::ui::StringGrid(box), "AdvStringGrid11");
    peopleGrid->SetColCount(PeopleColumnCount);
    peopleGrid->SetHeaders({QString(), QStringLiteral("id"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                            QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Должность"),
                            QStringLiteral("dolz"), QStringLiteral("Подразделение"), QStringLiteral("pod"),
                            QStringLiteral("Свойство #1"), QStringLiteral("Свойство #2"), QStringLiteral("Свойство #3"),
                            QStringLiteral("Свойство #4"), QString(), QString()});
    // The columns are hidden but still hold values: the "+" in PeopleTick, for instance, is what
    // the counter goes by.
    for (int c : {int(PeopleId), int(PeoplePositionId), int(PeopleDepartmentId), int(PeopleTick)})
        peopleGrid->HideColumn(c);
    peopleGrid->SetColWidth(0, 24);
    peopleGrid->SetSortOnHeaderClick(true);
    for (int c = 0; c < PeopleColumnCount; ++c) {
        // Sorting works on columns 2, 3, 6, 8 and 10 to 13: personnel number, surname, position,
        // department and the four properties. A click on the check box, first name or patronymic
        // header does not sort.
        const bool sorts = c == 2 || c == 3 || c == 6 || c == 8 || (c >= 10 && c <= 13);
        peopleGrid->SetColumnSortType(c, sorts ? vessar::ui::SortType::Text : vessar::ui::SortType::None);
    }
    v->addWidget(peopleGrid, 1);

    connect(tickAllPeople, &QPushButton::clicked, this, &ReportPagePanel::onTickAllPeople);
    connect(untickAllPeople, &QPushButton::clicked, this, &ReportPagePanel::onUntickAllPeople);
    connect(filterDialogButton, &QPushButton::clicked, this, &ReportPagePanel::onPeopleFilterDialog);
    connect(filterToggle, &QToolButton::toggled, this, &ReportPagePanel::onPeopleFilterToggled);
    connect(peopleKindButton, &QPushButton::clicked, this, &ReportPagePanel::onPeopleKindCycle);
    // textEdited comes from typing and not from clear() in code, so resetSearch() can empty the
    // edit without starting a search.
    connect(searchEdit, &QLineEdit::textEdited, this, [this] {
        fastsearch.stop();
        fastsearch.start();
    });
    // Both buttons go on from the last hit kept in m_searchCol and m_searchRow: mode 3 searches
    // forward, mode 2 backward.
    connect(searchNext, &QPushButton::clicked, this, [this] { gridsearch_reportpeople(m_searchCol, m_searchRow, 3); });
    connect(searchPrevious, &QPushButton::clicked, this, [this] { gridsearch_reportpeople(m_searchCol, m_searchRow, 2); });
    // A click changes just the check box, so its state is copied into the PeopleTick cell here.
    // Without this the counter would miss ticks set by hand.
    connect(peopleGrid, &vessar::ui::StringGrid::checkBoxToggled, this, [this](int col, int row, bool state) {
        if (col != 0)
            return;
        peopleGrid->SetCells(PeopleTick, row, state ? QStringLiteral("+") : QString());
        UpdateReportPeopleCount();
    });
    return box;
}

QWidget* ReportPagePanel::buildControllerStep()
{
    auto* box = new QGroupBox(QStringLiteral("3. Выберите контроллеры:"), this);
    auto* v = new QVBoxLayout(box);
    auto* bar = new QHBoxLayout;
    tickAllControllers = named(new QPushButton(QStringLiteral("Отметить все"), box), "AdvGlowButton73");
    untickAllControllers = named(new QPushButton(QStringLiteral("Снять все отметки"), box), "AdvGlowButton74");
    journalControllers = named(new QToolButton(box), "AdvGlowButton75");
    journalControllers->setCheckable(true);
    journalControllers->setText(QStringLiteral("Удаленные"));
    journalControllers->setToolTip(QStringLiteral("Показать/скрыть удаленые контроллеры"));
    bar->addWidget(tickAllControllers);
    bar->addWidget(untickAllControllers);
    bar->addWidget(journalControllers);
    bar->addStretch(1);
    controllerCount = named(new QLabel(QStringLiteral("(0)"), box), "Label375");
    bar->addWidget(controllerCount);
    v->addLayout(bar);
    schemes = named(new QComboBox(box), "ComboBox95");
    // Never shown: a second list parallel to schemes. Item i holds the comma-separated controller
    // ids of scheme i, so both combo boxes have to be filled and cleared together.
    schemeControllers = named(new QComboBox(box), "ComboBox96");
    schemeControllers->setVisible(false);
    v->addWidget(schemes);
    controllerGrid = named(new vessar::ui::StringGrid(box), "AdvStringGrid10");
    controllerGrid->SetColCount(ControllerColumnCount);
    controllerGrid->SetHeaders({QString(), QStringLiteral("id"), QStringLiteral("MAC адрес"),
                                QStringLiteral("Наименование"), QString()});
    controllerGrid->HideColumn(ControllerId);
    controllerGrid->HideColumn(ControllerTick);
    controllerGrid->SetColWidth(0, 24);
    controllerGrid->SetColWidth(ControllerMac, 130);
    controllerGrid->SetSortOnHeaderClick(true);
    controllerGrid->SetColumnSortType(0, vessar::ui::SortType::None);
    for (int c = 1; c < ControllerColumnCount; ++c)
        controllerGrid->SetColumnSortType(c, vessar::ui::SortType::Text);
    controllerGrid->SetStretchLastColumn(true);
    v->addWidget(controllerGrid, 1);

    connect(tickAllControllers, &QPushButton::clicked, this, &ReportPagePanel::onTickAllControllers);
    connect(untickAllControllers, &QPushButton::clicked, this, &ReportPagePanel::onUntickAllControllers);
    connect(journalControllers, &QToolButton::clicked, this, &ReportPagePanel::onJournalControllers);
    // activated is emitted when the operator picks an item, not on setCurrentIndex, so refilling
    // the combo box does not touch the ticks.
    connect(schemes, &QComboBox::activated, this, &ReportPagePanel::onSchemeChosen);
    connect(controllerGrid, &vessar::ui::StringGrid::checkBoxToggled, this, [this](int col, int row, bool state) {
        if (col != 0)
            return;
        controllerGrid->SetCells(ControllerTick, row, state ? QStringLiteral("+") : QString());
        UpdateReportDeviceCount();
    });
    return box;
}

QWidget* ReportPagePanel::buildReportStep()
{
    auto* box = new QGroupBox(QStringLiteral("4. Тип отчета:"), this);
    auto* row = new QHBoxLayout(box);
    reportList = named(new QComboBox(box), "ComboBox9");
    auto* model = new QStandardItemModel(reportList);
    const QStringList titles = BuiltInReportTitles();
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new QStandardItem(titles[i]);
        // A title without a builder stays in the list greyed out instead of being dropped, since
        // the position in the list is the key passed to ReportBuilderAt and ControlsForReport.
        // Removing one title would shift the reports after it.
        if (!ReportBuilderAt(i))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        model->appendRow(item);
    }
    reportList->setModel(model);
    // Setting a model can make the combo box select an item by itself, so the choice is cleared
    // after setModel and not before.
    reportList->setCurrentIndex(-1);
    reportList->setMinimumWidth(360);
    row->addWidget(reportList);
    auto* options = new QVBoxLayout;
    skipEmpty = named(new QCheckBox(QStringLiteral("Не выводить в отчет пользователей с пустыми значениями"), box), "CheckBox18");
    noPageBreaks = named(new QCheckBox(QStringLiteral("Не разбивать отчет на страницы"), box), "CheckBox25");
    options->addWidget(skipEmpty);
    options->addWidget(noPageBreaks);
    row->addLayout(options);
    row->addStretch(1);
    buildButton = named(new QPushButton(QStringLiteral("Построить отчет"), box), "AdvGlowButton60");
    specialButton = named(new QPushButton(QStringLiteral("Построить спецотчет"), box), "AdvGlowButton153");
    // Visibility follows the workstation's setting, while the enabled state depends on a builder
    // existing for kSpecialReportKey.
    specialButton->setVisible(vessar::session::state().workstation().TarvelpromMode);
    specialButton->setEnabled(ReportBuilderAt(kSpecialReportKey) != nullptr);
    row->addWidget(buildButton);
    row->addWidget(specialButton);
    connect(reportList, &QComboBox::activated, this, &ReportPagePanel::onReportChosen);
    connect(buildButton, &QPushButton::clicked, this, &ReportPagePanel::onBuild);
    connect(specialButton, &QPushButton::clicked, this, &ReportPagePanel::onSpecialReport);
    return box;
}

// Defined here and not in the class because the unique_ptr member needs the complete
// ConnectionThread type to delete it.
ReportPagePanel::~ReportPagePanel() = default;

// ---- the section ----------------------------------------------------------------------------

void ReportPagePanel::OpenSection()
{
    pager->setCurrentIndex(0);
    // existing() gives nullptr until the dialog has been made, so opening the section does not
    // create it just to clear it.
    if (auto* d = vessar::people::GridFilterDialog::existing())
        d->clearAll();
    FillReportUserList();
    FillReportDeviceLists();
    // Must come before the current index is read below: taking out plug-in items can change which
    // item of the combo box is current.
    FillReportTemplateList();
    // Unticked first, so that onReportChosen can tick it again for a report that forces it. In the
    // other order the forced tick would be lost.
    skipEmpty->setChecked(false);
    // The kept report's rule again: a report that forces the option has it ticked.
    onReportChosen(reportList->currentIndex());
}

// Brings the search back to its starting state. The Next and Previous buttons stay off until a
// first search has a hit, and -1 in both position fields means there is no hit to go on from.
void ReportPagePanel::resetSearch()
{
    searchEdit->clear();
    searchEdit->setStyleSheet(QString());
    searchNext->setEnabled(false);
    searchPrevious->setEnabled(false);
    m_searchCol = m_searchRow = -1;
}

void ReportPagePanel::FillReportUserList()
{
    // Keeps setChecked(false) from calling onPeopleFilterToggled, which would recount the old rows
    // just before they are dropped. The filter is therefore switched off directly two lines below.
    const QSignalBlocker block(filterToggle);
    filterToggle->setChecked(false);
    vessar::ui::GridFilter::of(peopleGrid)->setActive(false);
    resetSearch();
    // A long list goes in turns too, from its end.
    peopleGrid->BeginUpdate();
    // Cuts the old list down by 5000 rows per turn and lets the window work in between. With 12001
    // rows the count goes to 7001, then to 2001, and Clear() drops the rest at once.
    for (int rows = peopleGrid->RowCount(); rows > kFillTurnRows; rows -= kFillTurnRows) {
        peopleGrid->SetRowCount(rows - kFillTurnRows);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    peopleGrid->EndUpdate();
    peopleGrid->Clear();
    peopleGrid->ClearSortIndicator();
    // The extra properties under the installation's own captions, as read at start-up.
    const QStringList captions = vessar::session::state().propCaptions();
    // Row 0 is the header row; caption i goes to column PeopleProperty1 + i, so the order of the
    // captions is the order of the property columns.
    for (int i = 0; i < captions.size(); ++i)
        peopleGrid->SetCells(PeopleProperty1 + i, 0, captions[i]);
    QList<QStringList> rows;
    // The kind and the department filter are put into locals before the call, so the lambda handed
    // to the connection thread touches no widgets. If reading fails, rows stays empty, the error
    // is shown and the grid ends up with its header alone. The wait cursor belongs to the try
    // block and is gone before the message appears.
    try {
        vessar::ui::WaitCursor wait;
        const PeopleKind kind = PeopleKind(m_peopleKind);
        const QString departments = currentLimits().departmentFilter;
        m_lists->call([&](vessar::db::Session& db) { rows = ReadReportPeople(db, kind, departments); });
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcReports) << "report people not read:" << e.message();
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать список пользователей")), this);
    }
    peopleGrid->BeginUpdate();
    // One row more than the data because row 0 is the header: rows[i] lands in grid row i + 1.
    peopleGrid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        peopleGrid->SetRowCells(i + 1, rows[i]);
        peopleGrid->AddCheckBox(0, i + 1, false);
        // A register of 100 000 people fills in turns: the window paints and takes live events
        // between them (the operator's input waits, as it does while the list is read).
        if ((i + 1) % kFillTurnRows == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    peopleGrid->EndUpdate();
    peopleCount->setText(QStringLiteral("(0)"));
}

// Reads schemes and controllers in one call on the connection thread, then refills both combo
// boxes and the grid. This drops the controller ticks and the chosen scheme. After a failure the
// page is still refilled with what was read: if the controllers fail after the schemes, the
// schemes appear and the grid stays empty.
void ReportPagePanel::FillReportDeviceLists()
{
    const ReportListLimits limits = currentLimits();
    SchemeChoices choices;
    QList<ControllerRow> rows;
    try {
        vessar::ui::WaitCursor wait;
        // Read here, outside the lambda, so that the work on the connection does not reach into a
        // widget.
        const bool withJournalOnly = journalControllers->isChecked();
        m_lists->call([&](vessar::db::Session& db) {
            choices = ReadReportSchemes(db, limits.restrictedSchemes);
            rows = ReadReportControllers(db, limits, withJournalOnly);
        });
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcReports) << "report controllers not read:" << e.message();
        showError(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать список контроллеров")), this);
    }
    schemes->clear();
    schemeControllers->clear();
    schemes->addItems(choices.names);
    schemeControllers->addItems(choices.controllers);
    // Item 0 is treated by onSchemeChosen as no scheme, which fits a freshly filled grid without
    // ticks.
    schemes->setCurrentIndex(0);
    controllerGrid->Clear();
    controllerGrid->ClearSortIndicator();
    controllerGrid->BeginUpdate();
    controllerGrid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        controllerGrid->SetRowCells(i + 1, rows[i].cells);
        controllerGrid->AddCheckBox(0, i + 1, false);
        if (rows[i].journalOnly)
            controllerGrid->SetRowColor(i + 1, kJournalOnlyRow);
    }
    controllerGrid->EndUpdate();
    controllerCount->setText(QStringLiteral("(0)"));
}

void ReportPagePanel::FillReportTemplateList()
{
    // Goes from the end so that removing an item does not shift those still to be looked at.
    // Plug-in items are then appended after the built-in titles, which keeps the positions of the
    // built-in reports equal to their keys.
    for (int i = reportList->count() - 1; i >= 0; --i)
        if (IsPluginItem(reportList->itemText(i)))
            reportList->removeItem(i);
    for (const QString& file : ReportPluginFiles(ReportPluginFolder()))
        reportList->addItem(QString::fromUtf8(kPluginItemPrefix) + file);
}

// ---- ticks and counters ---------------------------------------------------------------------

bool ReportPagePanel::peopleRowShown(int row) const
{
    // With the filter off each row counts as shown; with it on, the filter decides. Counting,
    // ticking, searching and input() all ask this method, so they agree on which people are in
    // play.
    auto* filter = vessar::ui::GridFilter::of(peopleGrid);
    return !filter->isActive() || filter->rowPasses(row);
}

// Sets the tick in both of its places, the check box the operator sees and the "+" the code reads.
// Changing one alone would make the counter disagree with the screen.
void ReportPagePanel::setPeopleTick(int row, bool on)
{
    peopleGrid->SetCheckBoxState(0, row, on);
    peopleGrid->SetCells(PeopleTick, row, on ? QStringLiteral("+") : QString());
}

void ReportPagePanel::setControllerTick(int row, bool on)
{
    controllerGrid->SetCheckBoxState(0, row, on);
    controllerGrid->SetCells(ControllerTick, row, on ? QStringLiteral("+") : QString());
}

// Counts ticked rows that pass the filter. Filtering does not remove ticks: with 10 people ticked
// and 4 of them passing, the label says (4), and (10) again once the filter is off.
void ReportPagePanel::UpdateReportPeopleCount()
{
    int n = 0;
    for (int r = 1; r < peopleGrid->RowCount(); ++r)
        if (peopleRowShown(r) && peopleGrid->Cells(PeopleTick, r) == QLatin1String("+"))
            ++n;
    peopleCount->setText(QStringLiteral("(%1)").arg(n));
}

// The controller list has no filter, so each ticked row counts.
void ReportPagePanel::UpdateReportDeviceCount()
{
    int n = 0;
    for (int r = 1; r < controllerGrid->RowCount(); ++r)
        if (controllerGrid->Cells(ControllerTick, r) == QLatin1String("+"))
            ++n;
    controllerCount->setText(QStringLiteral("(%1)").arg(n));
}

void ReportPagePanel::onTickAllPeople()
{
    peopleGrid->BeginUpdate();
    for (int r = 1; r < peopleGrid->RowCount(); ++r)
        if (peopleRowShown(r))
            setPeopleTick(r, true);
    peopleGrid->EndUpdate();
    UpdateReportPeopleCount();
}

// Rows held back by the filter keep their ticks and count again when the filter is switched off.
// The label can be set to (0) without a recount because it covers shown rows, and those have just
// been unticked.
void ReportPagePanel::onUntickAllPeople()
{
    peopleGrid->BeginUpdate();
    for (int r = 1; r < peopleGrid->RowCount(); ++r)
        if (peopleRowShown(r))
            setPeopleTick(r, false);
    peopleGrid->EndUpdate();
    peopleCount->setText(QStringLiteral("(0)"));
}

void ReportPagePanel::onTickAllControllers()
{
    for (int r = 1; r < controllerGrid->RowCount(); ++r)
        setControllerTick(r, true);
    UpdateReportDeviceCount();
}

void ReportPagePanel::onUntickAllControllers()
{
    for (int r = 1; r < controllerGrid->RowCount(); ++r)
        setControllerTick(r, false);
    controllerCount->setText(QStringLiteral("(0)"));
}

// By the time clicked arrives the button already has its new state, which FillReportDeviceLists
// reads to decide on journal-only controllers. The refill also clears the ticks and sets the
// scheme back to item 0.
void ReportPagePanel::onJournalControllers()
{
    FillReportDeviceLists();
}

void ReportPagePanel::onSchemeChosen(int index)
{
    // Item 0, or no item, means no scheme: the ticks are taken off.
    if (index <= 0) {
        onUntickAllControllers();
        return;
    }
    // The scheme replaces the ticks instead of adding to them. For "12,15," the empty last part is
    // skipped, rows with id 12 and 15 are ticked and a row with id 13 is unticked even if it was
    // ticked by hand. Ids are compared as text, so they have to be spelled the same in both lists.
    const QStringList ids = schemeControllers->itemText(index).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int r = 1; r < controllerGrid->RowCount(); ++r)
        setControllerTick(r, ids.contains(controllerGrid->Cells(ControllerId, r)));
    UpdateReportDeviceCount();
}

// ---- filter, switch, search -----------------------------------------------------------------

void ReportPagePanel::onPeopleFilterDialog()
{
    auto* d = vessar::people::GridFilterDialog::instance();
    // The mode has to be set before the dialog is shown. The count is taken again after it closes,
    // however it was closed, since the filter may have changed.
    d->setMode(11);
    vessar::ui::PlaceOver(d, this);
    d->exec();
    UpdateReportPeopleCount();
}

void ReportPagePanel::onPeopleFilterToggled(bool on)
{
    vessar::ui::GridFilter::of(peopleGrid)->setActive(on);
    UpdateReportPeopleCount();
}

void ReportPagePanel::onPeopleKindCycle()
{
    // Goes round 0, 1, 2 and back to 0. The number serves both as index into texts and, cast in
    // FillReportUserList, as PeopleKind, so the captions must stand in the order of that enum. The
    // refill drops the ticks, the filter and the search.
    m_peopleKind = (m_peopleKind + 1) % 3;
    static const char* texts[] = {"Все", "Сотрудники", "Гости"};
    peopleKindButton->setText(QString::fromUtf8(texts[m_peopleKind]));
    FillReportUserList();
}

// Searches the shown cells for the typed text and makes the hit current; returns whether there was
// one. Mode 1 is the first search from the top and ignores col and row, 2 looks backward and 3
// forward from the given cell.
bool ReportPagePanel::gridsearch_reportpeople(int col, int row, int mode)
{
    searchEdit->setStyleSheet(QString());
    const QString text = searchEdit->text();
    if (text.isEmpty())
        return false;
    // The asterisks on both sides let the text match anywhere in a cell, not just at its start.
    const vessar::ui::GridWildcard pattern(QStringLiteral("*") + vessar::text::makesearchmask(text) + QStringLiteral("*"));
    const QList<int> cols = peopleGrid->VisibleColumns();
    // Cells in reading order: rows, then the shown columns.
    QList<std::pair<int, int>> cells;
    for (int r = 1; r < peopleGrid->RowCount(); ++r) {
        // Grid rows count from 1 below the header while the view's rows count from 0, hence r - 1.
        if (peopleGrid->isRowHidden(r - 1) || !peopleRowShown(r))
            continue;
        for (int c : cols)
            if (c != 0)
                cells.push_back({c, r});
    }
    qsizetype from = -1;
    // The start cell is looked up among the cells shown now. If it has since been filtered out, or
    // there was no earlier hit, indexOf gives -1 and the search begins at the end of the list it
    // would start from anyway.
    if (mode != 1)
        from = cells.indexOf(std::pair<int, int>{col, row});
    std::optional<std::pair<int, int>> hit;
    if (mode == 2) {
        // Starts one cell before the last hit, or at the last cell without one. With 12 cells,
        // from = -1 starts at index 11 and from = 5 at index 4; from = 0 gives -1, so the loop
        // does not run and the search is a miss.
        for (qsizetype i = (from < 0 ? cells.size() : from) - 1; i >= 0 && !hit; --i)
            if (pattern.matches(peopleGrid->Cells(cells[i].first, cells[i].second)))
                hit = cells[i];
    } else {
        // Starts one cell after the last hit; from = -1 gives index 0, the first cell, which is
        // also what mode 1 relies on.
        for (qsizetype i = from + 1; i < cells.size() && !hit; ++i)
            if (pattern.matches(peopleGrid->Cells(cells[i].first, cells[i].second)))
                hit = cells[i];
    }
    // Just the first search switches the buttons and the miss colour. A miss in mode 2 or 3 leaves
    // the buttons on, so the next press can start over from the other end.
    if (mode == 1) {
        searchNext->setEnabled(bool(hit));
        searchPrevious->setEnabled(bool(hit));
        if (!hit)
            searchEdit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(kSearchMiss.name()));
    }
    if (!hit) {
        // A miss keeps no position: the next search starts again from the top (or the bottom).
        m_searchCol = m_searchRow = -1;
        return false;
    }
    m_searchCol = hit->first;
    m_searchRow = hit->second;
    peopleGrid->SetRow(m_searchRow);
    // The model has no header row, so its row is one less than the grid row given to SetRow. This
    // call also moves to the column of the hit.
    peopleGrid->setCurrentIndex(peopleGrid->model()->index(m_searchRow - 1, m_searchCol));
    return true;
}

// ---- the report list and the build ----------------------------------------------------------

void ReportPagePanel::onReportChosen(int index)
{
    // A plug-in item is told apart by its text, because its position depends on the plug-in files
    // found and is no report key.
    const bool plugin = index >= 0 && IsPluginItem(reportList->itemText(index));
    const ReportControls c = index < 0 ? ReportControls{} : ControlsForReport(index, plugin);
    // Each label greys with what it captions.
    for (QWidget* w : std::initializer_list<QWidget*>{startLabel, startDate})
        w->setEnabled(c.startDate);
    for (QWidget* w : std::initializer_list<QWidget*>{endLabel, endDate})
        w->setEnabled(c.endDate);
    for (QWidget* w : std::initializer_list<QWidget*>{startHour, startColon, startMinute})
        w->setEnabled(c.startTime);
    for (QWidget* w : std::initializer_list<QWidget*>{endHour, endColon, endMinute})
        w->setEnabled(c.endTime);
    openPeriods->setEnabled(c.openPeriods);
    // A forcing report ticks the option and locks it. Choosing another report afterwards unlocks
    // it but leaves the tick as it is.
    if (c.skipEmptyForced)
        skipEmpty->setChecked(true);
    skipEmpty->setEnabled(!c.skipEmptyForced);
}

// Takes a snapshot of the page for CheckReportSelection without changing or checking anything.
// Rows go in whether ticked or not.
ReportPageInput ReportPagePanel::input() const
{
    ReportPageInput in;
    in.period = {startDate->date(), startHour->text(), startMinute->text(),
                 endDate->date(),   endHour->text(),   endMinute->text()};
    // People held back by the filter are left out even if ticked, in line with the number in the
    // counter.
    for (int r = 1; r < peopleGrid->RowCount(); ++r)
        if (peopleRowShown(r))
            in.peopleRows << peopleGrid->RowCells(r);
    for (int r = 1; r < controllerGrid->RowCount(); ++r)
        in.controllerRows << controllerGrid->RowCells(r);
    in.options.openPeriods = openPeriods->isChecked();
    in.options.skipEmpty = skipEmpty->isChecked();
    in.options.noPageBreaks = noPageBreaks->isChecked();
    in.options.useArchive = archiveSwitch->isChecked();
    in.report = reportList->currentIndex();
    return in;
}

void ReportPagePanel::onBuild()
{
    const int index = reportList->currentIndex();
    if (index < 0)
        return; // no report chosen yet
    const QString item = reportList->itemText(index);
    // Has to come before ReportBuilderAt: plug-in items stand behind the built-in titles, and
    // their index is not the key of a builder.
    if (IsPluginItem(item)) {
        makedllreport(PluginFileOfItem(item));
        return;
    }
    const ReportBuilder* builder = ReportBuilderAt(index);
    if (!builder)
        return;
    std::any options;
    if (builder->askOptions) {
        std::optional<std::any> chosen = builder->askOptions(this);
        // An empty result means the options were cancelled. The build stops before the period on
        // the page has been changed.
        if (!chosen)
            return;
        options = std::move(*chosen);
    }
    // The month is written into the edits before input() reads them, so the report and the page
    // show the same period. It is worked out from the start date alone; the end date the operator
    // entered is overwritten.
    if (builder->wholeMonth) {
        const ReportPeriodInput month = WholeMonthPeriod(startDate->date());
        startDate->setDate(month.startDate);
        endDate->setDate(month.endDate);
        startHour->setText(month.startHour);
        startMinute->setText(month.startMinute);
        endHour->setText(month.endHour);
        endMinute->setText(month.endMinute);
    }
    ReportPageInput in = input();
    // A report without a period hands over a blank one, so what stands in the period edits does
    // not affect its check.
    if (!builder->takesPeriod)
        in.period = {}; // in order, left as the page shows it
    SelectionCheck check = CheckReportSelection(in);
    if (!check.error.isEmpty()) {
        showError(check.error, this);
        return;
    }
    // Puts the times back into the edits in the form the check gave them. The selection is read
    // here and below only after the error text has proved empty.
    if (builder->takesPeriod) {
        const ReportPeriodInput& padded = check.selection->period;
        startHour->setText(padded.startHour);
        startMinute->setText(padded.startMinute);
        endHour->setText(padded.endHour);
        endMinute->setText(padded.endMinute);
    }
    // Added after the check because CheckReportSelection makes the selection and does not receive
    // the options.
    check.selection->builderOptions = std::move(options);
    RunReport(*builder, *check.selection, this);
}

// Runs the report under kSpecialReportKey whatever is chosen in the list. It uses the same input
// and check as onBuild, but asks for no options, does not stretch the period to a month and does
// not write the times back.
void ReportPagePanel::onSpecialReport()
{
    const ReportBuilder* builder = ReportBuilderAt(kSpecialReportKey);
    if (!builder)
        return;
    SelectionCheck check = CheckReportSelection(input());
    if (!check.error.isEmpty()) {
        showError(check.error, this);
        return;
    }
    RunReport(*builder, *check.selection, this);
}

// Runs a plug-in report: checks the page as for a built-in one, copies the selection into
// PluginArguments, loads the library and calls its form function. The selection is checked first,
// so a wrong one is reported without loading the plug-in.
void ReportPagePanel::makedllreport(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    SelectionCheck check = CheckReportSelection(input());
    if (!check.error.isEmpty()) {
        showError(check.error, this);
        return;
    }
    const ReportSelection& s = *check.selection;
    PluginArguments args;
    args.start = s.start;
    // Moves the end to the last millisecond of its second: an end of 18:00:59 becomes
    // 18:00:59.999, so events within that second still fall into the period.
    args.end = s.end.addMSecs(999);
    args.peopleIds.reserve(s.people.size());
    for (const ReportPerson& p : s.people)
        args.peopleIds << p.idText();
    args.controllerIds = s.controllerIds;
    args.openPeriods = s.options.openPeriods;
    args.noEmptyPeople = s.options.skipEmpty;
    args.noPageBreaks = s.options.noPageBreaks;
    GetFormFunction getform = LoadReportPlugin(ReportPluginFolder() + QLatin1Char('/') + fileName);
    if (!getform) {
        showError(QString::fromUtf8(kPluginLoadFailedText), this);
        return;
    }
    // The plug-in gets the database path, client library and login of the main connection as plain
    // values, not the connection object itself.
    const vessar::db::ConnectionParams params = vessar::session::pFIBDatabase1().params();
    args.database = params.databasePath();
    args.clientLibrary = LoadedClientLibrary();
    args.user = params.user;
    args.password = params.password;
    // A failed call is shown with the same text as a failed load, so the message alone does not
    // tell the two apart.
    if (!CallReportPlugin(getform, args))
        showError(QString::fromUtf8(kPluginLoadFailedText), this);
}

} // namespace vessar::reports
