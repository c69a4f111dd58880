/*
 * Builds the page that lists schedules by year and edits one of them on twelve month calendars.
 * The open schedule lives in memory as a map from date to an index into m_modes, where 0 stands
 * for no mode; picking, repeating, filling, replacing and clearing change this map, and the save
 * writes it to the database. m_tag is the open item's position counted across all year sections
 * and has to match the order of scheduleIds. Opening an item loads its modes before its days,
 * because days are stored by mode id and are translated to indexes.
 */
#include "access/ui/schedulespage.h"

#include "access/log.h"
#include "access/ui/guardedaction.h"
#include "access/ui/panelparts.h"
#include "devices/changequeue.h"
#include "platform/text/colortext.h"
#include "platform/ui/monthcalendar.h"
#include "session/dbconnections.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vessar::access {

namespace {

QSpinBox* spin(const QString& name, int min, int max, QWidget* parent)
{
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(min, max);
    return s;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

// Builds the list side here and leaves the editor to buildEditor(). The tree stays empty until
// loadgralist() is called, which the constructor does not do.
SchedulesPage::SchedulesPage(QWidget* parent, const SchedulePagesSetup& setup) : QWidget(parent), m_setup(setup)
{
    splitter = Named(new QSplitter(Qt::Horizontal, this), m_setup.name("Splitter1"));
    listPanel = Named(new QWidget(splitter), m_setup.name("Panel2"));
    scheduleList = Named(new QTreeWidget(listPanel), m_setup.name("SectionListBox1"));
    scheduleList->setHeaderHidden(true);
    scheduleList->setRootIsDecorated(true);
    scheduleIds = Named(new QListWidget(listPanel), m_setup.name("ListBox4_1"));
    scheduleIds->hide();
    footer = Named(new QLabel(listPanel), m_setup.name("HTMLabel1"));
    footer->setTextFormat(Qt::RichText);
    addBox = new QGroupBox(QStringLiteral(" Добавить новый график "), listPanel);
    newNameEdit = Named(new QLineEdit(addBox), m_setup.name("Edit23"));
    newYearSpin = spin(m_setup.name("AdvSpinEdit5"), 1980, 2300, addBox);
    addButton = Named(new QPushButton(QStringLiteral("Добавить"), addBox), m_setup.name("AdvGlowButton29"));
    // The margins keep the panel's rules: the list and the box 22 narrower than the panel, the
    // name edit 16 narrower than the box.
    auto* addLayout = new QGridLayout(addBox);
    addLayout->setContentsMargins(8, 8, 8, 8);
    addLayout->addWidget(newNameEdit, 0, 0, 1, 2);
    addLayout->addWidget(new QLabel(QStringLiteral("Год:"), addBox), 1, 0);
    addLayout->addWidget(newYearSpin, 1, 1);
    addLayout->addWidget(addButton, 2, 0, 1, 2);
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(11, 6, 11, 6);
    listLayout->addWidget(scheduleList, 1);
    listLayout->addWidget(footer);
    listLayout->addWidget(addBox);

    auto* editorHost = new QWidget(splitter);
    buildEditor(editorHost);
    // The order matters: fitListPanel() reads sizes()[0] as the list and passes the list width
    // first to setSizes(). Stretch factor 1 on the second pane sends the width gained on a resize
    // to the editor.
    splitter->addWidget(listPanel);
    splitter->addWidget(editorHost);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 900});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connect(splitter, &QSplitter::splitterMoved, this, [this] { fitListPanel(); });
    connect(scheduleList, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { onListItemClicked(item); });
    connect(scheduleList, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { onListItemClicked(item); });
    connect(scheduleList, &QTreeWidget::itemCollapsed, this, &SchedulesPage::onSectionFolded);
    connect(scheduleList, &QTreeWidget::itemExpanded, this, &SchedulesPage::onSectionUnfolded);
    connect(addButton, &QPushButton::clicked, this, &SchedulesPage::onAddSchedule);
    // Has to come last: it resets calendars, spins, labels and hook buttons, so they must all
    // exist by now, and it leaves the editor disabled until a schedule is opened.
    closeEditor();
}

// Connects the pager after its pages are added, so the first page becoming current reaches no
// handler. The order of the addTab() calls is a contract: onEditorPageChanged() knows the
// statistics page by index 6, and openSchedule() returns to the editing page by index 0.
void SchedulesPage::buildEditor(QWidget* editorHost)
{
    editorBox = Named(new QGroupBox(editorHost), m_setup.name("GroupBox10"));
    auto* calendarGrid = new QGridLayout;
    // Twelve calendars in three rows of four. For m = 5 the name is built from PlannerCalendar6
    // and the cell is row 5 / 4 = 1, column 5 % 4 = 1. The lambdas capture c by value, as each
    // connection has to keep its own calendar after the loop moves on.
    for (int m = 0; m < 12; ++m) {
        auto* c = new ui::MonthCalendar(editorBox);
        c->setObjectName(m_setup.name(QStringLiteral("PlannerCalendar%1").arg(m + 1).toLatin1().constData()));
        calendars[size_t(m)] = c;
        calendarGrid->addWidget(c, m / 4, m % 4);
        connect(c, &ui::MonthCalendar::pressed, this, [this, c] { onCalendarPressed(c); });
        connect(c, &ui::MonthCalendar::daySelected, this, [this, c](const QDate& d) { onDayPicked(c, d); });
    }
    clearButton = Named(new QPushButton(QStringLiteral("Очистить график"), editorBox), m_setup.name("AdvGlowButton28"));
    saveButton = Named(new QPushButton(QStringLiteral("Сохранить график"), editorBox), m_setup.name("AdvGlowButton26"));
    deleteButton = Named(new QPushButton(QStringLiteral("Удалить график"), editorBox), m_setup.name("AdvGlowButton30"));
    peopleButton = Named(new QPushButton(QStringLiteral("Показать пользователей"), editorBox), m_setup.name("AdvGlowButton245"));
    lastCalendarLabel = Named(new QLabel(editorBox), m_setup.name("Label48"));
    lastCalendarLabel->hide();

    editorPager = Named(new QTabWidget(editorBox), m_setup.name("AdvOfficePager7"));
    // " Редактор "
    auto* editPage = new QWidget(editorPager);
    pickedLabel = Named(new QLabel(editPage), m_setup.name("Label58"));
    modeCombo = Named(new QComboBox(editPage), m_setup.name("ComboBox4"));
    modeCombo->setMinimumWidth(220);
    // Hidden combos that mirror modeCombo row for row with the id, colour and code of each mode;
    // openSchedule() clears and fills them together with it.
    hiddenIds = Named(new QComboBox(editPage), m_setup.name("ComboBox4_1"));
    hiddenColors = Named(new QComboBox(editPage), m_setup.name("ComboBox4_2"));
    hiddenCodes = Named(new QComboBox(editPage), m_setup.name("ComboBox4_3"));
    for (QComboBox* h : {hiddenIds, hiddenColors, hiddenCodes})
        h->hide();
    auto* editLayout = new QGridLayout(editPage);
    editLayout->addWidget(new QLabel(QStringLiteral("Выбранный день:"), editPage), 0, 0);
    editLayout->addWidget(pickedLabel, 0, 1);
    editLayout->addWidget(new QLabel(QStringLiteral("Временной режим на выбранный день:"), editPage), 1, 0);
    editLayout->addWidget(modeCombo, 1, 1);
    editLayout->setColumnStretch(2, 1);
    editorPager->addTab(editPage, QStringLiteral(" Редактор "));
    // " Автозаполнение "
    auto* repeatPage = new QWidget(editorPager);
    repeatDaysSpin = spin(m_setup.name("AdvSpinEdit1"), 1, 365, repeatPage);
    repeatTimesSpin = spin(m_setup.name("AdvSpinEdit2"), 1, 365, repeatPage);
    repeatButton = Named(new QPushButton(QStringLiteral("Повторить"), repeatPage), m_setup.name("AdvGlowButton27"));
    repeatPickedLabel = Named(new QLabel(repeatPage), m_setup.name("Label113"));
    auto* repeatLayout = new QGridLayout(repeatPage);
    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(new QLabel(QStringLiteral("Повторить последовательность режимов за "), repeatPage));
    repeatRow->addWidget(repeatDaysSpin);
    repeatRow->addWidget(new QLabel(QStringLiteral("предыдущих дней, "), repeatPage));
    repeatRow->addWidget(repeatTimesSpin);
    repeatRow->addWidget(new QLabel(QStringLiteral("раз"), repeatPage));
    repeatRow->addStretch(1);
    repeatLayout->addLayout(repeatRow, 0, 0, 1, 3);
    repeatLayout->addWidget(new QLabel(QStringLiteral("Выбранный день:"), repeatPage), 1, 0);
    repeatLayout->addWidget(repeatPickedLabel, 1, 1);
    repeatLayout->addWidget(repeatButton, 1, 2);
    editorPager->addTab(repeatPage, QStringLiteral(" Автозаполнение "));
    // " Клонирование "
    auto* clonePage = new QWidget(editorPager);
    sourceCombo = Named(new QComboBox(clonePage), m_setup.name("ComboBox5"));
    sourceCombo->setMinimumWidth(240);
    sourceIds = Named(new QComboBox(clonePage), m_setup.name("ComboBox5_1"));
    sourceIds->hide();
    shiftSpin = spin(m_setup.name("AdvSpinEdit6"), -6, 6, clonePage);
    fillButton = Named(new QPushButton(QStringLiteral("Заполнить"), clonePage), m_setup.name("AdvGlowButton32"));
    auto* cloneLayout = new QGridLayout(clonePage);
    cloneLayout->addWidget(new QLabel(QStringLiteral("Заполнить текущий график на основе графика:"), clonePage), 0, 0);
    cloneLayout->addWidget(sourceCombo, 0, 1);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->addWidget(new QLabel(QStringLiteral("со смещением"), clonePage));
    shiftRow->addWidget(shiftSpin);
    shiftRow->addWidget(new QLabel(QStringLiteral("дней"), clonePage));
    shiftRow->addStretch(1);
    shiftRow->addWidget(fillButton);
    cloneLayout->addLayout(shiftRow, 1, 0, 1, 2);
    cloneLayout->setColumnStretch(2, 1);
    editorPager->addTab(clonePage, QStringLiteral(" Клонирование "));
    // " Замена "
    auto* replacePage = new QWidget(editorPager);
    replaceFromCombo = Named(new QComboBox(replacePage), m_setup.name("ComboBox34"));
    replaceToCombo = Named(new QComboBox(replacePage), m_setup.name("ComboBox62"));
    replaceButton = Named(new QPushButton(QStringLiteral("Заменить"), replacePage), m_setup.name("AdvGlowButton161"));
    replaceFromCombo->setMinimumWidth(220);
    replaceToCombo->setMinimumWidth(220);
    auto* replaceLayout = new QGridLayout(replacePage);
    replaceLayout->addWidget(new QLabel(QStringLiteral("Заменить в текущем графике временной режим:"), replacePage), 0, 0);
    replaceLayout->addWidget(replaceFromCombo, 0, 1);
    replaceLayout->addWidget(new QLabel(QStringLiteral("на временной режим:"), replacePage), 1, 0);
    replaceLayout->addWidget(replaceToCombo, 1, 1);
    replaceLayout->addWidget(replaceButton, 1, 2);
    replaceLayout->setColumnStretch(3, 1);
    editorPager->addTab(replacePage, QStringLiteral(" Замена "));
    // " Печать графика "
    auto* printPage = new QWidget(editorPager);
    printButton = Named(new QPushButton(QStringLiteral("Печать графика"), printPage), m_setup.name("AdvGlowButton59"));
    auto* printLayout = new QHBoxLayout(printPage);
    printLayout->addWidget(printButton);
    printLayout->addStretch(1);
    editorPager->addTab(printPage, QStringLiteral(" Печать графика "));
    // " Дополнительно "
    auto* flagsPage = new QWidget(editorPager);
    employeesDefaultCheck = Named(new QCheckBox(QStringLiteral("Использовать как \"график по умолчанию\" для новых сотрудников"), flagsPage), m_setup.name("CheckBox8"));
    guestsDefaultCheck = Named(new QCheckBox(QStringLiteral("Использовать как \"график по умолчанию\" для новых гостей"), flagsPage), m_setup.name("CheckBox9"));
    auto* flagsLayout = new QVBoxLayout(flagsPage);
    flagsLayout->addWidget(employeesDefaultCheck);
    flagsLayout->addWidget(guestsDefaultCheck);
    // A report schedule has one default flag, for new employees.
    guestsDefaultCheck->setVisible(tables().reachesControllers);
    flagsLayout->addStretch(1);
    editorPager->addTab(flagsPage, QStringLiteral(" Дополнительно "));
    // " Статистика "
    auto* statsPage = new QWidget(editorPager);
    periodCombo = Named(new QComboBox(statsPage), m_setup.name("ComboBox20"));
    periodCombo->addItems(StatisticsPeriodNames());
    workDaysLabel = Named(new QLabel(statsPage), m_setup.name("Label140"));
    workHoursLabel = Named(new QLabel(statsPage), m_setup.name("Label141"));
    freeDaysLabel = Named(new QLabel(statsPage), m_setup.name("Label142"));
    freeHoursLabel = Named(new QLabel(statsPage), m_setup.name("Label143"));
    auto* workBox = new QGroupBox(QStringLiteral(" Рабочее время "), statsPage);
    auto* workLayout = new QGridLayout(workBox);
    workLayout->addWidget(new QLabel(QStringLiteral("дней:"), workBox), 0, 0);
    workLayout->addWidget(workDaysLabel, 0, 1);
    workLayout->addWidget(new QLabel(QStringLiteral("часов:"), workBox), 1, 0);
    workLayout->addWidget(workHoursLabel, 1, 1);
    auto* freeBox = new QGroupBox(QStringLiteral(" Нерабочее время "), statsPage);
    auto* freeLayout = new QGridLayout(freeBox);
    freeLayout->addWidget(new QLabel(QStringLiteral("дней:"), freeBox), 0, 0);
    freeLayout->addWidget(freeDaysLabel, 0, 1);
    freeLayout->addWidget(new QLabel(QStringLiteral("часов:"), freeBox), 1, 0);
    freeLayout->addWidget(freeHoursLabel, 1, 1);
    auto* statsLayout = new QHBoxLayout(statsPage);
    statsLayout->addWidget(new QLabel(QStringLiteral("Период:"), statsPage));
    statsLayout->addWidget(periodCombo);
    statsLayout->addWidget(workBox);
    statsLayout->addWidget(freeBox);
    statsLayout->addStretch(1);
    editorPager->addTab(statsPage, QStringLiteral(" Статистика "));
    editorPager->setMaximumHeight(150);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch(1);
    buttons->addWidget(peopleButton);
    auto* editorLayout = new QVBoxLayout(editorBox);
    editorLayout->addLayout(calendarGrid, 1);
    editorLayout->addLayout(buttons);
    editorLayout->addWidget(editorPager);
    auto* hostLayout = new QVBoxLayout(editorHost);
    hostLayout->setContentsMargins(4, 4, 4, 4);
    hostLayout->addWidget(editorBox);

    // activated comes from a choice by the user and not from setCurrentIndex(), so showing a day's
    // mode in onDayPicked() does not come back here as an edit. It also fires when the same row is
    // chosen again.
    connect(modeCombo, &QComboBox::activated, this, &SchedulesPage::onModeChosen);
    connect(saveButton, &QPushButton::clicked, this, &SchedulesPage::onSaveSchedule);
    connect(clearButton, &QPushButton::clicked, this, &SchedulesPage::onClearSchedule);
    connect(deleteButton, &QPushButton::clicked, this, &SchedulesPage::onDeleteSchedule);
    connect(repeatButton, &QPushButton::clicked, this, &SchedulesPage::onRepeat);
    connect(fillButton, &QPushButton::clicked, this, &SchedulesPage::onFill);
    connect(replaceButton, &QPushButton::clicked, this, &SchedulesPage::onReplace);
    connect(editorPager, &QTabWidget::currentChanged, this, &SchedulesPage::onEditorPageChanged);
    connect(periodCombo, &QComboBox::activated, this, &SchedulesPage::onPeriodChosen);
    connect(printButton, &QPushButton::clicked, this, [this] {
        // The hook gets a snapshot built from the days as they stand in the editor, unsaved edits
        // included. The hook is tested again because it may be empty.
        if (m_tag >= 0 && m_setup.printHook())
            m_setup.printHook()(this, openSchedule());
    });
    connect(peopleButton, &QPushButton::clicked, this, [this] {
        if (m_tag >= 0 && m_setup.peopleHook())
            m_setup.peopleHook()(this, openSchedule());
    });
    // An empty spin reads as 1.
    for (QSpinBox* s : {repeatDaysSpin, repeatTimesSpin})
        connect(s, &QSpinBox::editingFinished, s, [s] {
            if (s->cleanText().isEmpty())
                s->setValue(1);
        });
}

// Id of the open schedule, looked up in scheduleIds at row m_tag, or 0 when none is open or the
// row is out of range.
qint64 SchedulesPage::openId() const
{
    return m_tag >= 0 && m_tag < scheduleIds->count() ? scheduleIds->item(m_tag)->text().toLongLong() : 0;
}

// Turns the editor state into stored form by replacing mode indexes with mode ids. If
// m_modes[2].id is 17, the entry 5 March with index 2 becomes a ScheduleDay of 5 March and 17.
// Index 0 and indexes beyond m_modes are left out, so a day without a mode is absent.
OpenSchedule SchedulesPage::openSchedule() const
{
    OpenSchedule s{openId(), m_hint, m_year, {}, m_modes};
    for (auto it = m_days.begin(); it != m_days.end(); ++it)
        if (it.value() > 0 && it.value() < m_modes.size())
            s.days.append(ScheduleDay{it.key(), m_modes[it.value()].id});
    return s;
}

// Number of schedules under each year, top to bottom, for SectionOfItem(). Two years with 3 and 2
// schedules give {3, 2}.
QVector<int> SchedulesPage::sectionSizes() const
{
    QVector<int> sizes;
    for (int i = 0; i < scheduleList->topLevelItemCount(); ++i)
        sizes.append(scheduleList->topLevelItem(i)->childCount());
    return sizes;
}

// Rebuilds the tree and the id list from the database and closes whatever was open, so unsaved
// edits are dropped. m_updatingList is raised because setExpanded() below emits the signal bound
// to onSectionUnfolded(), which must not reselect items meanwhile.
void SchedulesPage::loadgralist()
{
    m_updatingList = true;
    scheduleList->clear();
    scheduleIds->clear();
    m_tag = -1;
    m_hint.clear();
    int count = 0;
    RunGuarded(this, QStringLiteral("Список графиков не прочитан"), [&] {
        QTreeWidgetItem* section = nullptr;
        int sectionYear = 0;
        for (const ScheduleRow& r : LoadSchedules(MainDb(), tables())) {
            // A new year section starts whenever the year differs from the row before, so the rows
            // have to arrive grouped by year: 2024, 2024, 2025 gives two sections, while 2024,
            // 2025, 2024 would give three.
            if (!section || r.year != sectionYear) {
                section = new QTreeWidgetItem(scheduleList, {QString::number(r.year)});
                sectionYear = r.year;
            }
            new QTreeWidgetItem(section, {r.name});
            scheduleIds->addItem(QString::number(r.id));
            ++count;
        }
    });
    for (int i = 0; i < scheduleList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* s = scheduleList->topLevelItem(i);
        // The count goes after the year, as in 2025 (3). openSchedule() reads the year back from
        // the first four characters, so the year has to stay at the start of this text.
        s->setText(0, s->text(0) + QStringLiteral(" (") + QString::number(s->childCount()) + QLatin1Char(')'));
        QFont f = s->font(0);
        f.setBold(true);
        s->setFont(0, f);
        s->setExpanded(true);
    }
    m_updatingList = false;
    closeEditor();
    // Report schedules have no limit.
    footer->setText(tables().reachesControllers
                        ? QStringLiteral("<P align=\"right\">Всего графиков: <B>%1</B> из <B>200</B></P>").arg(count)
                        : QStringLiteral("<P align=\"right\">Всего графиков: <B>%1</B></P>").arg(count));
}

// Puts the editor into its state with nothing open. It leaves m_tag and m_hint alone, so callers
// reset them, as loadgralist() does before the call and onSectionFolded() after it. Clearing the
// name field here is what empties it after a successful add.
void SchedulesPage::closeEditor()
{
    const int year = QDate::currentDate().year();
    m_year = year;
    for (int m = 0; m < 12; ++m)
        calendars[size_t(m)]->setMonth(year, m + 1);
    m_days.clear();
    m_picked = {};
    editorBox->setTitle(QStringLiteral(" Не выбран график для редактирования "));
    editorBox->setEnabled(false);
    repeatButton->setEnabled(false);
    repeatDaysSpin->setEnabled(false);
    repeatTimesSpin->setEnabled(false);
    pickedLabel->clear();
    repeatPickedLabel->clear();
    repeatDaysSpin->setValue(1);
    repeatTimesSpin->setValue(1);
    newNameEdit->clear();
    newYearSpin->setValue(year);
    updateHookButtons();
}

// Reads the hooks afresh, so a hook set after the page was built enables its button the next time
// a schedule is opened or the editor is closed.
void SchedulesPage::updateHookButtons()
{
    printButton->setEnabled(bool(m_setup.printHook()));
    peopleButton->setEnabled(bool(m_setup.peopleHook()));
}

void SchedulesPage::onListItemClicked(QTreeWidgetItem* item)
{
    QTreeWidgetItem* section = item ? item->parent() : nullptr;
    if (!section)
        return;
    openSchedule(scheduleList->indexOfTopLevelItem(section), section->indexOfChild(item));
}

// Opens a schedule by its place in the tree, dropping unsaved edits of the previous one without
// asking. Positions out of range return before any state changes. The controls are reset first and
// the database is read afterwards.
void SchedulesPage::openSchedule(int section, int item)
{
    QTreeWidgetItem* sectionItem = scheduleList->topLevelItem(section);
    if (!sectionItem || item < 0 || item >= sectionItem->childCount())
        return;
    // Flat position over all sections: with 3 schedules in the first year and 2 in the second,
    // section 1 and item 1 give 1 + 3 = 4. This is also the row of the id in scheduleIds.
    int tag = item;
    for (int i = 0; i < section; ++i)
        tag += scheduleList->topLevelItem(i)->childCount();
    m_tag = tag;
    m_hint = sectionItem->child(item)->text(0);
    scheduleList->setCurrentItem(sectionItem->child(item));
    editorPager->setCurrentIndex(0);
    editorBox->setTitle(QLatin1Char(' ') + m_hint + QLatin1Char(' '));
    editorBox->setEnabled(true);
    pickedLabel->clear();
    repeatPickedLabel->clear();
    repeatDaysSpin->setValue(1);
    repeatTimesSpin->setValue(1);
    repeatButton->setEnabled(false);
    repeatDaysSpin->setEnabled(false);
    repeatTimesSpin->setEnabled(false);
    m_picked = {};
    m_year = sectionItem->text(0).left(4).toInt();
    for (int m = 0; m < 12; ++m) {
        calendars[size_t(m)]->setMonth(m_year, m + 1);
        calendars[size_t(m)]->setHighlightEnabled(false);
    }
    m_days.clear();
    const qint64 id = openId();
    RunGuarded(this, QStringLiteral("График не прочитан"), [&] {
        // Row 0 is the entry for no mode, which is why searches through m_modes start at 1. The
        // indexes in m_days point into this vector, so old days must not be kept with new modes.
        m_modes = ScheduleEditorModes(MainDb(), id, tables());
        for (QComboBox* c : {modeCombo, hiddenIds, hiddenColors, hiddenCodes, replaceFromCombo, replaceToCombo})
            c->clear();
        for (const EditorMode& m : m_modes) {
            modeCombo->addItem(m.name);
            hiddenIds->addItem(QString::number(m.id));
            hiddenColors->addItem(m.color);
            hiddenCodes->addItem(m.code);
            replaceFromCombo->addItem(m.name);
            replaceToCombo->addItem(m.name);
        }
        // A mode kept only for the days that use it is shown but cannot be picked for others.
        for (int i = 0; i < m_modes.size(); ++i)
            if (!m_modes[i].offered)
                for (QComboBox* c : {modeCombo, replaceToCombo})
                    if (auto* model = qobject_cast<QStandardItemModel*>(c->model()))
                        model->item(i)->setEnabled(false);
        modeCombo->setCurrentIndex(0);
        replaceFromCombo->setCurrentIndex(0);
        replaceToCombo->setCurrentIndex(0);
        modeCombo->setEnabled(false);

        sourceCombo->clear();
        sourceIds->clear();
        m_sourceIds.clear();
        for (const ScheduleRow& r : LoadSchedules(MainDb(), tables())) {
            // The schedule itself is no source for cloning. The year travels as item data and the
            // id in m_sourceIds at the same row, and onFill() reads both by the combo's current
            // index.
            if (r.id == id)
                continue;
            sourceCombo->addItem(QStringLiteral("[%1] %2").arg(r.year).arg(r.name), r.year);
            sourceIds->addItem(QString::number(r.id));
            m_sourceIds.append(r.id);
        }
        sourceCombo->setCurrentIndex(sourceCombo->count() > 0 ? 0 : -1);
        // With no other schedule there is nothing to fill from.
        fillButton->setEnabled(sourceCombo->count() > 0);

        const ScheduleFlags flags = LoadScheduleFlags(MainDb(), id, tables());
        employeesDefaultCheck->setChecked(flags.newEmployees);
        guestsDefaultCheck->setChecked(flags.newGuests);

        for (const ScheduleDay& d : LoadScheduleDays(MainDb(), id, tables())) {
            // Translates the stored mode id to an index. A day whose id matches no mode is logged
            // and left out of the map, so it appears uncoloured and is handled like a day with no
            // mode.
            int index = -1;
            for (int i = 1; i < m_modes.size(); ++i)
                if (m_modes[i].id == d.modeId)
                    index = i;
            if (index > 0)
                m_days.insert(d.date, index);
            else
                qCWarning(lcAccess) << "schedule" << id << "day" << d.date << "names no time mode" << d.modeId;
        }
    });
    repaintCalendars();
    updateHookButtons();
}

// Repaints from scratch: the colours of all twelve calendars are cleared first, so a day removed
// from m_days loses its colour. Days of another year or with an index outside m_modes are skipped.
// A day in March goes to calendars[2].
void SchedulesPage::repaintCalendars()
{
    for (int m = 0; m < 12; ++m)
        calendars[size_t(m)]->clearDayColors();
    for (auto it = m_days.begin(); it != m_days.end(); ++it) {
        if (it.key().year() != m_year || it.value() <= 0 || it.value() >= m_modes.size())
            continue;
        calendars[size_t(it.key().month() - 1)]->setDayColor(
            it.key().day(), text::TextToColor(m_modes[it.value()].color, QColor(0xA6, 0xCA, 0xF0)));
    }
}

// Keeps the highlight on the pressed calendar and takes it off the other eleven. This enables
// modeCombo even if no day is picked yet, which is why onModeChosen() checks m_picked.
void SchedulesPage::onCalendarPressed(ui::MonthCalendar* calendar)
{
    modeCombo->setEnabled(true);
    for (ui::MonthCalendar* c : calendars)
        c->setHighlightEnabled(c == calendar);
    lastCalendarLabel->setText(calendar->objectName());
}

void SchedulesPage::onDayPicked(ui::MonthCalendar* calendar, const QDate& date)
{
    m_picked = date;
    pickedLabel->setText(dateText(date));
    repeatPickedLabel->setText(dateText(date));
    repeatDaysSpin->setEnabled(true);
    repeatTimesSpin->setEnabled(true);
    repeatButton->setEnabled(true);
    lastCalendarLabel->setText(calendar->objectName());
    // Shows the day's present mode; a day missing from the map gives row 0.
    modeCombo->setCurrentIndex(m_days.value(date, 0));
}

// Gives the picked day the chosen mode in memory. The old entry goes first, so row 0 just removes
// the day, while row 3 stores index 3.
void SchedulesPage::onModeChosen(int index)
{
    if (!m_picked.isValid() || index < 0)
        return;
    // A mode that is not offered is refused and the combo goes back to the day's present mode,
    // also where the row could not be disabled in openSchedule() because the combo has another
    // kind of model.
    if (index < m_modes.size() && !m_modes[index].offered) {
        modeCombo->setCurrentIndex(m_days.value(m_picked, 0));
        return;
    }
    m_days.remove(m_picked);
    if (index > 0)
        m_days.insert(m_picked, index);
    repaintCalendars();
}

// On success the reload closes the editor and clears the name field; on failure nothing is
// reloaded, so the typed name stays for another try.
void SchedulesPage::onAddSchedule()
{
    if (RunGuarded(this, QStringLiteral("График не добавлен"), [&] { AddSchedule(MainDb(), newNameEdit->text(), newYearSpin->value(), tables()); }))
        loadgralist();
}

void SchedulesPage::onSaveSchedule()
{
    if (m_tag < 0)
        return;
    // Taken before the call because the reload handed to RunGuarded() resets m_tag and m_days, on
    // which this snapshot depends.
    const OpenSchedule open = openSchedule();
    // The guests box is hidden for report schedules but still passes on the value that
    // openSchedule() loaded into it.
    const ScheduleFlags flags{employeesDefaultCheck->isChecked(), guestsDefaultCheck->isChecked()};
    if (!RunGuarded(this, QStringLiteral("График не сохранен"), [&] { SaveSchedule(MainDb(), open.id, m_year, open.days, flags, tables()); },
                    [this] { loadgralist(); }))
        return;
    // Runs once the save has succeeded, and its result is ignored, so the message about the save
    // follows even when the refresh fails.
    if (tables().reachesControllers)
        RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    ShowDone(this, QStringLiteral("График успешно сохранен!"), QStringLiteral("Сохранение"));
}

// Empties the days in memory after a confirmation. The stored schedule keeps its days until
// onSaveSchedule() runs.
void SchedulesPage::onClearSchedule()
{
    if (!AskYesNo(this, QStringLiteral("Вы действительно хотите очистить график?"), QStringLiteral("Очистить график"), false))
        return;
    m_days.clear();
    repaintCalendars();
}

// Checks whether people still use the schedule before asking for confirmation, so a refusal comes
// without a pointless question. In 2025 an access schedule of 2024 skips this check, one of 2025
// or 2026 goes through it, and a report schedule does so in any year. A failed count ends the
// deletion.
void SchedulesPage::onDeleteSchedule()
{
    if (m_tag < 0)
        return;
    const qint64 id = openId();
    const int currentYear = QDate::currentDate().year();
    // A report schedule stays while any person's report row names it, whatever its year.
    if (m_year >= currentYear || !tables().reachesControllers) {
        int held = 0;
        if (!RunGuarded(this, QStringLiteral("График не удален"), [&] { held = SchedulePeopleCount(MainDb(), id, tables()); }))
            return;
        if (held > 0) {
            ShowError(this, ScheduleHeldRefusal(held));
            return;
        }
    }
    if (!AskYesNo(this, QStringLiteral("Вы действительно хотите удалить график?"), QStringLiteral("Удалить график"), false))
        return;
    if (!RunGuarded(this, QStringLiteral("График не удален"), [&] { DeleteSchedule(MainDb(), id, m_hint, m_year, currentYear, tables()); },
                    [this] { loadgralist(); }))
        return;
    if (tables().reachesControllers)
        RunGuarded(this, PendingLoadNotRefreshedText(), [] { devices::RefreshPendingLoadAfterQueue(); });
    loadgralist();
    ShowDone(this, QStringLiteral("График удален."), QStringLiteral("Выполнено"));
}

// Works from the picked day on m_days directly. The callback tells RepeatPreviousDays() whether a
// mode index is offered; an outcome other than Done is shown as an error and the calendars are not
// redrawn.
void SchedulesPage::onRepeat()
{
    if (!m_picked.isValid())
        return;
    const RepeatOutcome outcome =
        RepeatPreviousDays(m_days, m_picked, repeatDaysSpin->value(), repeatTimesSpin->value(),
                           [this](int mode) { return mode < m_modes.size() && m_modes[mode].offered; });
    if (outcome != RepeatOutcome::Done) {
        ShowError(this, RepeatMessage(outcome));
        return;
    }
    repaintCalendars();
}

// Replaces all days of the open schedule with a copy of another one's; what was there before is
// not merged in. The assignment to m_days comes last, so if the load throws, the current days stay
// as they were.
void SchedulesPage::onFill()
{
    const int i = sourceCombo->currentIndex();
    if (i < 0 || i >= m_sourceIds.size())
        return;
    const int sourceYear = sourceCombo->itemData(i).toInt();
    RunGuarded(this, QStringLiteral("График не заполнен"), [&] {
        QVector<SourceDay> source;
        for (const ScheduleDay& d : LoadScheduleDays(MainDb(), m_sourceIds[i], tables())) {
            // Every day of the source is passed, a day whose mode is not offered here without a
            // mode: it still places the later days.
            int index = 0;
            for (int k = 1; k < m_modes.size(); ++k)
                if (m_modes[k].id == d.modeId && m_modes[k].offered)
                    index = k;
            source.append(SourceDay{d.date, index});
        }
        m_days = CopyScheduleDays(source, sourceYear, m_year, shiftSpin->value());
    });
    repaintCalendars();
}

// Refuses a target mode that is not offered. Row 0 passes the test, as it stands for no mode. The
// change stays in memory until a save.
void SchedulesPage::onReplace()
{
    const int to = replaceToCombo->currentIndex();
    if (to > 0 && to < m_modes.size() && !m_modes[to].offered)
        return;
    ReplaceMode(m_days, m_year, replaceFromCombo->currentIndex(), replaceToCombo->currentIndex());
    repaintCalendars();
}

// Prepares the statistics page, the seventh tab, each time it is entered. The minutes are keyed by
// index into m_modes, which changes with the open schedule; openSchedule() returns to the first
// tab, so this runs again before another schedule's figures are shown.
void SchedulesPage::onEditorPageChanged(int page)
{
    if (page != 6)
        return;
    for (QLabel* l : {workDaysLabel, workHoursLabel, freeDaysLabel, freeHoursLabel})
        l->clear();
    periodCombo->setCurrentIndex(-1);
    m_minutesOfMode.clear();
    RunGuarded(this, QStringLiteral("Рабочие дни и часы графика не подсчитаны"), [&] {
        const QHash<qint64, int> minutes = ModeMinutesPerDay(MainDb(), tables());
        for (int i = 1; i < m_modes.size(); ++i)
            m_minutesOfMode.insert(i, minutes.value(m_modes[i].id, 0));
    });
}

void SchedulesPage::onPeriodChosen(int period)
{
    if (period < 0)
        return;
    const PeriodStatistics s = ComputePeriodStatistics(m_days, m_year, period, m_minutesOfMode);
    workDaysLabel->setText(QString::number(s.workDays));
    workHoursLabel->setText(HoursText(s.workMinutes));
    freeDaysLabel->setText(QString::number(s.freeDays));
    freeHoursLabel->setText(HoursText(s.freeMinutes));
}

// Makes the open schedule the current tree item again. It reverses the sum in openSchedule():
// m_tag = 4 with sections {3, 2} is section 1, item 4 - 3 = 1. A folded section is left alone,
// since its children are not visible.
void SchedulesPage::selectOpenItem()
{
    const QVector<int> sizes = sectionSizes();
    const int section = SectionOfItem(sizes, m_tag);
    if (section < 0)
        return;
    int item = m_tag;
    for (int i = 0; i < section; ++i)
        item -= sizes[i];
    if (QTreeWidgetItem* s = scheduleList->topLevelItem(section); s && s->isExpanded())
        scheduleList->setCurrentItem(s->child(item));
}

// Folding the year that holds the open schedule closes it and drops unsaved edits; folding another
// year just restores the selection. The section is looked up while m_tag is still set, and m_tag
// is reset after closeEditor(), which does not do it.
void SchedulesPage::onSectionFolded(QTreeWidgetItem* section)
{
    if (m_updatingList || m_tag < 0)
        return;
    if (scheduleList->indexOfTopLevelItem(section) == SectionOfItem(sectionSizes(), m_tag)) {
        closeEditor();
        modeCombo->setCurrentIndex(0);
        editorPager->setCurrentIndex(0);
        m_tag = -1;
        m_hint.clear();
        scheduleList->setCurrentItem(nullptr);
        return;
    }
    selectOpenItem();
}

void SchedulesPage::onSectionUnfolded(QTreeWidgetItem*)
{
    if (!m_updatingList && m_tag >= 0)
        selectOpenItem();
}

void SchedulesPage::fitListPanel()
{
    // The list keeps more than 246 and the editor at least 540 of the page.
    const QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2 || ScheduleListWidthAccepted(sizes[0], width()))
        return;
    // The inner qMax() keeps the upper bound from falling below 247, as qBound() needs min <= max.
    // On a page 1200 wide a list of 700 is cut to 1200 - 540 = 660; on one 700 wide the bound of
    // 160 is raised to 247, so the list gets 247.
    const int list = qBound(247, sizes[0], qMax(247, width() - 540));
    splitter->setSizes({list, qMax(0, width() - list - splitter->handleWidth())});
}

// The permitted list width depends on the page width, so it is checked again after each resize and
// not just when the handle is dragged.
void SchedulesPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitListPanel();
}

} // namespace vessar::access
