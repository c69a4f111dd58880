/*
 * Lets the operator pick people from a register grid and keeps the list of those whose passages
 * are announced. Adding a person opens the entry dialog and stores its answers in m_list, which is
 * the source of the lower grid. A change of m_list has to be followed by refreshWatchGrid(), since
 * that call redraws the grid and also starts or stops the timer. Timer ticks check the list
 * against the database, and the resulting reports go through a queue to message boxes.
 */
#include "integration/ui/watchlistpanel.h"

#include "integration/log.h"
#include "integration/ui/watchentrydialog.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/grid.h"
#include "session/applicationtitle.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::integration {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {
QToolButton* toolButton(const QString& name, const QString& hint, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(text);
    return b;
}


// All leaves the switch by break and shares the final return, so a value outside the enumerators
// also reads "Все".
QString filterText(PeopleFilter f)
{
    switch (f) {
    case PeopleFilter::Staff: return QStringLiteral("Сотрудники");
    case PeopleFilter::Guests: return QStringLiteral("Гости");
    case PeopleFilter::All: break;
    }
    return QStringLiteral("Все");
}

const QColor kGuestColour(0xF3, 0xF3, 0xF3); // the guest rows of the register
} // namespace

WatchListPanel::WatchListPanel(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    filterButton = toolButton(QStringLiteral("AdvToolBarButton29"), QStringLiteral("выводить сотрудников и/или гостей"),
                              filterText(m_filter), this);
    addButton = toolButton(QStringLiteral("AdvToolBarButton65"),
                           QStringLiteral("добавить в список уведомлений выбранного пользователя"), QStringLiteral("Добавить"), this);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("Edit57"));
    searchEdit->setPlaceholderText(QStringLiteral("Поиск"));
    searchColumn = new QComboBox(this);
    searchColumn->setObjectName(QStringLiteral("ComboBox24"));
    // The order is tied to kSearchColumns: item 0 searches every field, and item n searches the
    // grid column in kSearchColumns[n - 1]. Adding or moving an item means changing that table
    // too.
    searchColumn->addItems({QStringLiteral("По всем полям"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                            QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Должность"),
                            QStringLiteral("Подразделение"), QStringLiteral("Свойство #1"), QStringLiteral("Свойство #2"),
                            QStringLiteral("Свойство #3"), QStringLiteral("Свойство #4")});
    nextButton = toolButton(QStringLiteral("AdvToolBarButton30"), QStringLiteral("Найти следующее вхождение"), QStringLiteral("▼"), this);
    previousButton = toolButton(QStringLiteral("AdvToolBarButton31"), QStringLiteral("Найти предыдущее вхождение"), QStringLiteral("▲"), this);
    bar->addWidget(filterButton);
    bar->addWidget(addButton);
    bar->addSpacing(20);
    bar->addWidget(searchEdit, 1);
    bar->addWidget(searchColumn);
    bar->addWidget(nextButton);
    bar->addWidget(previousButton);
    v->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    peopleGrid = new vessar::ui::StringGrid(split);
    peopleGrid->setObjectName(QStringLiteral("AdvStringGrid16"));
    // The property captions are read once, while the panel is built; refilling the grid does not
    // read them again.
    const QStringList headers = NotifyPeopleHeaders(vessar::session::state().propCaptions());
    peopleGrid->SetColCount(headers.size());
    peopleGrid->SetHeaders(headers);
    // Hidden columns still carry data: column 0 is the user id that onAddPerson() reads, and
    // kPeopleGuestColumn is the flag by which the fill colours guest rows.
    for (int col : {0, 6, 8, kPeopleGuestColumn})
        peopleGrid->HideColumn(col);
    peopleGrid->SetStretchLastColumn(true);

    auto* lower = new QWidget(split);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* lbar = new QHBoxLayout;
    lbar->addWidget(new QLabel(QStringLiteral("Список уведомлений"), lower));
    removeButton = toolButton(QStringLiteral("AdvToolBarButton63"),
                              QStringLiteral("удалить выбранное уведомление из списка уведомлений"), QStringLiteral("Удалить"), lower);
    lbar->addStretch(1);
    lbar->addWidget(removeButton);
    lv->addLayout(lbar);
    watchGrid = new vessar::ui::StringGrid(lower);
    watchGrid->setObjectName(QStringLiteral("AdvStringGrid17"));
    // These eleven columns must stay in step with the AddRow() call in refreshWatchGrid(). The
    // hidden ones hold the user id (0), the controller ids (8) and the repeat mark (9).
    watchGrid->SetColCount(11);
    watchGrid->SetHeaders({QString(), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                           QStringLiteral("Отчество"), QStringLiteral("Вид уведомления"), QStringLiteral("Тип события"),
                           QStringLiteral("Контроллеры"), QString(), QString(), QStringLiteral("Повтор")});
    for (int col : {0, 8, 9})
        watchGrid->HideColumn(col);
    watchGrid->SetStretchLastColumn(true);
    lv->addWidget(watchGrid, 1);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);

    uved = new QTimer(this);
    uved->setObjectName(QStringLiteral("uved"));
    // Only the period is set here, five seconds; the timer stays stopped until refreshWatchGrid()
    // finds an entry in the list.
    uved->setInterval(5000);

    connect(filterButton, &QToolButton::clicked, this, [this] { onFilterClicked(); });
    // textEdited fires for the operator's typing but not for clear(), so emptying the field during
    // a refill starts no search.
    connect(searchEdit, &QLineEdit::textEdited, this, [this] { onSearch(people::GridSearchKind::First); });
    // Connected after the items were added, because filling an empty combo box changes its index
    // and would start a search during construction.
    connect(searchColumn, &QComboBox::currentIndexChanged, this, [this] { onSearch(people::GridSearchKind::First); });
    connect(nextButton, &QToolButton::clicked, this, [this] { onSearch(people::GridSearchKind::Next); });
    connect(previousButton, &QToolButton::clicked, this, [this] { onSearch(people::GridSearchKind::Previous); });
    // A double click passes the row it hit, a button passes the grid's current row; both end in
    // the same handler, which checks the range itself.
    connect(peopleGrid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { onAddPerson(row); });
    connect(addButton, &QToolButton::clicked, this, [this] { onAddPerson(peopleGrid->Row()); });
    connect(watchGrid, &vessar::ui::StringGrid::cellDoubleClicked, this, [this](int, int row) { onRemoveEntry(row); });
    connect(removeButton, &QToolButton::clicked, this, [this] { onRemoveEntry(watchGrid->Row()); });
    connect(uved, &QTimer::timeout, this, [this] { onWatchTick(); });
}

// A DbError from the fill passes through to the caller here, whereas onFilterClicked() catches it
// and shows a message.
void WatchListPanel::OpenSection() { FillNotifyPeopleGrid(); }

void WatchListPanel::FillNotifyPeopleGrid()
{
    const QString departments = vessar::session::state().workstation().DepartmentFilter;
    auto& db = vessar::session::pFIBDatabase1();
    m_busy = true;
    // Ends the grid update and clears m_busy when the block is left, also when the count or the
    // read throws DbError; otherwise the grid would stay in its update state and PeopleGridBusy()
    // would stay true.
    struct Done {
        WatchListPanel* p;
        ~Done()
        {
            p->peopleGrid->EndUpdate();
            p->m_busy = false;
        }
    };
    peopleGrid->BeginUpdate();
    {
        Done done{this};
        peopleGrid->Clear();
        peopleGrid->ClearSortIndicator();
        const qint64 count = CountNotifyPeople(db, m_filter, departments);
        // One row more than the count, for the heading in row 0: 100 people give 101 rows. Sizing
        // the grid up front avoids growing it for each person.
        peopleGrid->SetRowCount(int(count) + 1);
        int row = 0;
        ReadNotifyPeople(db, m_filter, departments, [&](const QStringList& cells) {
            ++row;
            if (row >= peopleGrid->RowCount())
                peopleGrid->SetRowCount(row + 1); // people added between the count and the read
            peopleGrid->SetRowCells(row, cells);
            if (cells.value(kPeopleGuestColumn) == QLatin1String("1"))
                peopleGrid->SetRowColor(row, kGuestColour);
        });
        // Cuts off rows left blank when fewer people were read than counted: 98 read after a count
        // of 100 leaves 99 rows. With nobody read, only the heading remains.
        peopleGrid->SetRowCount(row + 1);
    }
    searchEdit->clear();
    QPalette p = searchEdit->palette();
    p.setColor(QPalette::Base, Qt::white);
    searchEdit->setPalette(p);
    {
        // Unlike clear() on the edit, setting the index in code does emit currentIndexChanged,
        // which would run a search in the middle of the reset.
        const QSignalBlocker block(searchColumn);
        searchColumn->setCurrentIndex(0);
    }
    nextButton->setEnabled(false);
    previousButton->setEnabled(false);
    // The remembered place refers to rows that were just replaced, so a later search must not
    // continue from it.
    m_found = {};
}

void WatchListPanel::onFilterClicked()
{
    // The filter is advanced before the fill, because the fill reads m_filter for both the count
    // and the rows.
    m_filter = NextPeopleFilter(m_filter);
    filterButton->setText(filterText(m_filter));
    try {
        FillNotifyPeopleGrid();
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcIntegration) << "people grid:" << e.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список пользователей не прочитан")), QStringLiteral("Ошибка"), Icon::Critical);
    }
}

void WatchListPanel::onSearch(people::GridSearchKind kind)
{
    const int choice = searchColumn->currentIndex();
    // -1 stands for all fields and also covers a combo box without a selection. Choice 2,
    // "Фамилия", takes kSearchColumns[1].
    const int column = choice <= 0 ? -1 : kSearchColumns[choice - 1];
    // A First search starts from an empty place, so typing another letter searches afresh; Next
    // and Previous go on from the place the last call returned.
    m_found = people::GridSearchCars(peopleGrid, searchEdit, nextButton, previousButton,
                                     kind == people::GridSearchKind::First ? people::GridSearchPlace{} : m_found, kind, column);
}

void WatchListPanel::onAddPerson(int row)
{
    // Row 0 is the heading, so the first person is in row 1.
    if (row < 1 || row >= peopleGrid->RowCount())
        return;
    const QString id = peopleGrid->Cells(0, row);
    // A user id may be in the list once. To change the direction or controllers of an entry, the
    // operator removes it and adds the person again.
    if (m_list.contains(id)) {
        vessar::ui::message(QStringLiteral("Данный пользователь уже есть в списке уведомлений."),
                            QStringLiteral("Настройка уведомления"), Icon::Information, {Button::Ok}, Button::Ok, this);
        return;
    }
    WatchEntry e;
    e.userId = id;
    e.tabnum = peopleGrid->Cells(1, row);
    e.lname = peopleGrid->Cells(2, row);
    e.fname = peopleGrid->Cells(3, row);
    e.sname = peopleGrid->Cells(4, row);
    // Created on first use, then reused; as a child of the panel it is destroyed together with it.
    if (!m_dialog)
        m_dialog = new WatchEntryDialog(this);
    const auto& s = vessar::session::state();
    try {
        // WatchControllers() is evaluated as an argument, so when it throws, prepare() has not
        // been entered and the dialog is not shown.
        m_dialog->prepare(e.fullName(), WatchControllers(vessar::session::pFIBDatabase1(), s.workstation().AllowedDevices,
                                                         s.operatorType(), s.workstation().ObserverDeviceLists));
    } catch (const vessar::db::DbError& err) {
        qCWarning(lcIntegration) << "watch controllers:" << err.message();
        vessar::ui::message(vessar::db::OperatorDbErrorText(err, QStringLiteral("Список контроллеров не прочитан")), QStringLiteral("Ошибка"), Icon::Critical);
        return;
    }
    // A runner set through SetEntryRunner() replaces exec(), and its return value is judged in the
    // same way: anything but Accepted leaves m_list unchanged.
    const int result = m_runner ? m_runner(m_dialog) : m_dialog->exec();
    if (result != QDialog::Accepted)
        return;
    e.exit = m_dialog->exitChosen();
    // Ids and names are appended in pairs, so the same index in both lists means the same
    // controller.
    for (const Choice& c : m_dialog->tickedControllers()) {
        e.controllerIds << c.id;
        e.controllerNames << c.text;
    }
    e.repeating = m_dialog->repeating();
    e.repeatMark = e.repeating ? QStringLiteral("+") : QString();
    m_list.add(e);
    refreshWatchGrid();
}

void WatchListPanel::onRemoveEntry(int row)
{
    // Grid row n shows entry n - 1, hence size() itself is still a valid row: with three entries,
    // rows 1 to 3 are accepted.
    if (row < 1 || row > m_list.entries().size())
        return;
    const WatchEntry& e = m_list.entries()[row - 1];
    if (vessar::ui::message(QStringLiteral("Вы действительно хотите удалить пользователя \"") + e.fullName() +
                                QStringLiteral("\" из списка уведомлений?"),
                            QStringLiteral("Настройка уведомления"), Icon::Question, {Button::Yes, Button::No}, Button::No,
                            this) != Button::Yes)
        return;
    m_list.remove(row - 1);
    refreshWatchGrid();
}

void WatchListPanel::refreshWatchGrid()
{
    // The rows are rebuilt from m_list in its own order, which keeps the row-to-entry mapping that
    // onRemoveEntry() uses.
    watchGrid->BeginUpdate();
    watchGrid->Clear();
    for (const WatchEntry& e : m_list.entries())
        watchGrid->AddRow({e.userId, e.tabnum, e.lname, e.fname, e.sname, QStringLiteral("сообщение"),
                           e.exit ? QStringLiteral("выход") : QStringLiteral("вход"), e.controllerNames.join(QLatin1Char(',')),
                           e.controllerIds.join(QLatin1Char(',')), e.repeatMark,
                           e.repeating ? QStringLiteral("да") : QStringLiteral("нет")});
    watchGrid->EndUpdate();
    // The timer runs only while there is something to watch. An active timer is left alone,
    // because start() would begin its five seconds anew and each added person would delay the next
    // check.
    if (m_list.isEmpty())
        uved->stop();
    else if (!uved->isActive())
        uved->start();
}

void WatchListPanel::onWatchTick()
{
    // Returns before touching the database when the link is known to be lost or nothing is
    // watched; the timer itself keeps running.
    if (vessar::session::state().dbLost() || m_list.isEmpty())
        return;
    std::optional<QString> report;
    try {
        auto& db = vessar::session::pFIBDatabase1();
        report = m_list.check(db, m_now ? m_now() : DatabaseNow(db));
    } catch (const vessar::db::DbError& e) {
        // A lost link pauses the check (the link monitor has it); any other error ends this tick
        // and the next one tries again, with the window of the entries kept.
        qCWarning(lcIntegration) << "watch list check:" << e.message();
        return;
    }
    // Without a report the grid is left as it is, so quiet ticks cause no redraw.
    if (!report)
        return;
    // Redrawn before the report is shown, since the message box holds this call until the operator
    // closes it.
    refreshWatchGrid();
    m_reports << *report;
    showReports();
}

void WatchListPanel::showReports()
{
    // Ticks go on while a box is open; their reports wait here for the box before them.
    if (m_showing)
        return;
    // Marks the loop below as the only one showing boxes. If a tick queues B and C while the box
    // for A is open, its own call returns at once, and this loop shows B, then C, after A is
    // closed.
    m_showing = true;
    while (!m_reports.isEmpty()) {
        // Taken out of the queue before the box opens, so reports that arrive meanwhile line up
        // behind it and none is shown twice.
        const QString text = m_reports.takeFirst();
        vessar::ui::message(text, QString::fromUtf8(vessar::session::kApplicationTitle), Icon::None, {Button::Ok}, Button::Ok,
                            this);
    }
    m_showing = false;
}

} // namespace vessar::integration
