/*
 * Builds the users section: a toolbar, the people table, a thin arrow bar and a folding panel with
 * the selected person's card. Controls that change the filter set the table's shared filters,
 * reset the last found place and load the first page. The table answers with pageLoaded and
 * rowSelected, which lead to onCardTimer(), and this calls the card hooks with m_host, the bundle
 * of card widgets. m_cardMark holds the row last handled there, so the same card is not loaded
 * twice. The toolbar and edit panel must be built before any state setter runs, because the
 * setters touch their widgets.
 */
#include "people/ui/usersectionpanel.h"
#include "platform/db/operatorerror.h"

#include "mainwindow/ui/mainwindow.h"
#include "people/log.h"
#include "people/peoplelists.h"
#include "people/peopleservice.h"
#include "people/ui/peoplefilterdialog.h"
#include "people/ui/gridfilterdialog.h"
#include "people/ui/guardedchange.h"
#include "people/ui/userstable.h"
#include "people/userstablequeries.h"
#include "platform/dialogs/messages.h"
#include "platform/text/digits.h"
#include "platform/ui/grid.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/settings.h"
#include "platform/ui/tabbars.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace vessar::people {

namespace {

constexpr int kEditPanelHeight = 384;
// Each row change restarts this delay, so running down the table with an arrow key loads only the
// card of the row where it stops. The shorter delay below serves a panel that has just been
// opened.
constexpr int kCardDelayMs = 200;
constexpr int kCardOpenDelayMs = 10;

// The pictures of the filter switch: a funnel, green while the column filters apply.
QIcon funnelIcon(bool on)
{
    QPixmap pm(20, 20);
    // A new QPixmap has undefined contents, so it is cleared before the funnel is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(20, 120, 20) : QColor(110, 110, 110), 1.2));
    p.setBrush(on ? QColor(90, 200, 90) : QColor(210, 210, 210));
    const QPolygonF funnel{QPointF(2, 3), QPointF(18, 3), QPointF(12, 10), QPointF(12, 17), QPointF(8, 15),
                           QPointF(8, 10)};
    p.drawPolygon(funnel);
    return QIcon(pm);
}

struct SwitchLook {
    int picture;
    const char* text;
};
// setGuestPicture() looks its text up here; a state without an entry would leave the previous text
// on the switch.
const SwitchLook kSwitchLooks[] = {
    {UsersSectionPanel::Everybody, "Все"},
    {UsersSectionPanel::EmployeesOnly, "Сотрудники"},
    {UsersSectionPanel::GuestsOnly, "Гости"},
};

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A button keeps its whole text; the toolbar wraps to a second row instead.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

} // namespace

UsersSectionPanel::UsersSectionPanel(QWidget* parent)
    : QWidget(parent)
    , m_table(new UsersTable(this))
    , m_editPanel(new QFrame(this))
    , m_cardTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("panel2_1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("AdvToolBar4"));
    buildToolbar(bar);
    layout->addWidget(bar);
    layout->addWidget(m_table, 1);

    arrowBar = new QFrame(this);
    arrowBar->setObjectName(QStringLiteral("Panel8"));
    arrowBar->setFrameShape(QFrame::StyledPanel);
    arrowBar->setFixedHeight(12);
    arrowBar->setCursor(Qt::PointingHandCursor);
    arrowLabel = new QLabel(arrowBar);
    arrowLabel->setAlignment(Qt::AlignCenter);
    // The arrow fits the bar's 12 pixels.
    QFont arrowFont = arrowLabel->font();
    arrowFont.setPixelSize(8);
    arrowLabel->setFont(arrowFont);
    auto* arrowLayout = new QHBoxLayout(arrowBar);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->addWidget(arrowLabel);
    // The label fills the bar and is the widget under the mouse, so both are watched;
    // eventFilter() treats them alike.
    arrowBar->installEventFilter(this);
    arrowLabel->installEventFilter(this);
    layout->addWidget(arrowBar);

    buildEditPanel();
    layout->addWidget(m_editPanel);

    m_cardTimer->setObjectName(QStringLiteral("zadt_1"));
    // Single-shot, and restarted by every selection: one load follows a burst of changes.
    m_cardTimer->setSingleShot(true);
    m_cardTimer->setInterval(kCardDelayMs);
    connect(m_cardTimer, &QTimer::timeout, this, &UsersSectionPanel::onCardTimer);

    connect(m_table, &UsersTable::pageLoaded, this, &UsersSectionPanel::onPageLoaded);
    connect(m_table, &UsersTable::rowSelected, this, &UsersSectionPanel::onRowSelected);
    connect(m_table, &UsersTable::doubleClicked, this, &UsersSectionPanel::onGridDoubleClick);
    // The Delete key deletes as "Удалить пользователя" does (with its question), while that
    // button is offered (not while a new person is being entered).
    connect(m_table, &UsersTable::deleteRequested, this, [this] {
        if (m_host.deleteButton && m_host.deleteButton->isEnabled() && !m_host.deleteButton->isHidden())
            m_host.deleteButton->click();
    });

    // The starting state is set only now, when toolbar and edit panel both exist.
    // onPageLoaded(false) disables the card's pages and buttons until the table reports rows.
    m_table->setPropertyCaptions(PropertyCaptions());
    setFilterOn(false);
    setGuestPicture(Everybody);
    setEditPanelOpen(false);
    onPageLoaded(false);

    // Lets other code jump to a person or reload the table without knowing this panel. Both
    // functions hold a pointer to it, so they must not outlive it.
    SetUsersTableService([this](const QString& id) { m_table->jumpTo(id); },
                         [this] {
                             m_table->window().resetLastFound();
                             m_table->loadFirstPage();
                         });
    // The hook comes last because it receives m_host, which buildEditPanel() has filled by now.
    if (userCardHooks().build)
        userCardHooks().build(m_host);
}

UsersSectionPanel::~UsersSectionPanel()
{
    // Empty functions replace those registered in the constructor, which would otherwise point to
    // a destroyed panel.
    SetUsersTableService({}, {});
}

void UsersSectionPanel::buildToolbar(QFrame* bar)
{
    // Two rows: the search and the view on the first, the register's actions on the second, so
    // every text stays whole on a 1280-pixel screen.
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* actionRow = new QHBoxLayout;
    actionRow->setSpacing(4);
    rows->addLayout(row);
    rows->addLayout(actionRow);

    row->addWidget(new QLabel(QStringLiteral("Поиск:"), bar));
    searchField = new QLineEdit(bar);
    searchField->setObjectName(QStringLiteral("Edit15"));
    searchField->setMaxLength(kMaxPatternLength / 2 - 2);
    searchField->setMinimumWidth(160);
    row->addWidget(searchField);
    row->addWidget(new QLabel(QStringLiteral("по полю"), bar));
    searchColumn = new QComboBox(bar);
    searchColumn->setObjectName(QStringLiteral("ComboBox3"));
    // The numbers are table columns for findNext(), not list positions: "Подразделение" is the
    // sixth entry but stands for column 7. Index 1, the surname, is the starting choice.
    const std::pair<const char*, int> items[] = {{"Табельный №", 1}, {"Фамилия", 2}, {"Имя", 3},
                                                 {"Отчество", 4}, {"Должность", 5}, {"Подразделение", 7}};
    for (const auto& [text, col] : items)
        searchColumn->addItem(QString::fromUtf8(text), col);
    searchColumn->setCurrentIndex(1);
    row->addWidget(searchColumn);
    findNextButton = toolButton(bar, QStringLiteral("AdvToolBarButton11"), QStringLiteral("Найти"),
                                QStringLiteral("Найти следующее вхождение"));
    row->addWidget(findNextButton);
    connect(searchField, &QLineEdit::returnPressed, this, &UsersSectionPanel::onFindNext);
    connect(findNextButton, &QToolButton::clicked, this, &UsersSectionPanel::onFindNext);

    filterIcon = new QToolButton(bar);
    filterIcon->setObjectName(QStringLiteral("Image20"));
    filterIcon->setAutoRaise(true);
    filterIcon->setIconSize(QSize(20, 20));
    row->addWidget(filterIcon);
    connect(filterIcon, &QToolButton::clicked, this, &UsersSectionPanel::onFilterIcon);

    quickFilterButton = toolButton(bar, QStringLiteral("AdvToolBarButton46"), QStringLiteral("Быстрый фильтр"),
                                   QStringLiteral("Быстрый фильтр"));
    quickFilterMenu = new QMenu(quickFilterButton);
    quickFilterMenu->setObjectName(QStringLiteral("fastfilter"));
    quickDepartmentMenu = quickFilterMenu->addMenu(QStringLiteral("Подразделение"));
    quickDepartmentMenu->setObjectName(QStringLiteral("fast_filter_podr"));
    quickPositionMenu = quickFilterMenu->addMenu(QStringLiteral("Должность"));
    quickPositionMenu->setObjectName(QStringLiteral("fastfilter_N6"));
    quickFilterButton->setMenu(quickFilterMenu);
    quickFilterButton->setPopupMode(QToolButton::InstantPopup);
    // The menu is rebuilt at each opening, so it follows changes to positions and departments. A
    // database error is caught here because Qt does not support exceptions passing out of a slot;
    // the menu then shows what had been added before it.
    connect(quickFilterMenu, &QMenu::aboutToShow, this, [this] {
        try {
            buildQuickFilterMenu();
        } catch (const vessar::db::DbError& e) {
            qCWarning(lcPeople) << "quick filter menu:" << e.message();
            vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать должности и подразделения")), this);
        }
    });
    row->addWidget(quickFilterButton);

    guestSwitch = toolButton(bar, QStringLiteral("AdvToolBarButton26"), QString(),
                             QStringLiteral("выводить сотрудников и/или гостей"));
    guestSwitch->setMinimumWidth(90);
    connect(guestSwitch, &QToolButton::clicked, this, &UsersSectionPanel::onGuestSwitch);
    row->addWidget(guestSwitch);

    editPanelButton = toolButton(bar, QStringLiteral("AdvToolBarButton24"), QStringLiteral("Редактирование"),
                                 QStringLiteral("показать панель редактирования"));
    editPanelButton->setCheckable(true);
    connect(editPanelButton, &QToolButton::clicked, this, &UsersSectionPanel::onEditPanelButton);
    row->addWidget(editPanelButton);

    // Buttons whose actions other parts of the register build; disabled until they register one.
    const std::pair<const char*, const char*> later[] = {
        {"AdvToolBarButton25", "Добавить нового пользователя"}, {"AdvToolBarButton27", "Добавить нового гостя"},
        {"AdvToolBarButton44", "Групповое добавление"},         {"AdvToolBarButton102", "Групповая обработка"},
        {"AdvToolBarButton18", "Экспорт пользователей"},        {"AdvToolBarButton19", "Импорт пользователей"},
        {"AdvToolBarButton61", "Импорт фотографий"},
        {"printTableButton", "Печатать таблицу"},
    };
    const std::pair<const char*, const char*> shortTexts[] = {
        {"AdvToolBarButton25", "+ Сотрудник"}, {"AdvToolBarButton27", "+ Гость"},   {"AdvToolBarButton44", "+ Группа"},
        {"AdvToolBarButton102", "Обработка"},  {"AdvToolBarButton18", "Экспорт"},  {"AdvToolBarButton19", "Импорт"},
        {"AdvToolBarButton61", "Фото"},
        {"printTableButton", "Печать"},
    };
    // The two arrays are matched by index: name and hint come from one, the short text from the
    // other. A new button must be added at the same place in both.
    for (int i = 0; i < int(std::size(later)); ++i) {
        const QString name = QString::fromUtf8(later[i].first);
        auto* b = toolButton(bar, name, QString::fromUtf8(shortTexts[i].second), QString::fromUtf8(later[i].second));
        // The action is looked up once, while the toolbar is built. It has to be registered before
        // this panel is created, or the button stays disabled.
        const auto action = usersToolbarAction(name);
        b->setEnabled(bool(action));
        if (action)
            connect(b, &QToolButton::clicked, this, [this, action] { action(this); });
        actionRow->addWidget(b);
    }
    jumpButton = toolButton(bar, QStringLiteral("AdvToolBarButton38"), QStringLiteral("ID"),
                            QStringLiteral("Перейти к пользователю по ID"));
    connect(jumpButton, &QToolButton::clicked, this, &UsersSectionPanel::onJumpById);
    actionRow->addWidget(jumpButton);
    actionRow->addStretch(1);
    row->addStretch(1);
    // The table creates and updates these two labels; the toolbar only gives them a place.
    row->addWidget(m_table->positionLabel());
    row->addWidget(m_table->timeLabel());
}

void UsersSectionPanel::buildEditPanel()
{
    m_editPanel->setObjectName(QStringLiteral("Panel24"));
    m_editPanel->setFrameShape(QFrame::NoFrame);
    auto* v = new QVBoxLayout(m_editPanel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    // m_host collects the widgets of the card as they are made. The card hooks and onPageLoaded()
    // work through it.
    m_host.panel = m_editPanel;
    m_host.caption = new QLabel(m_editPanel);
    m_host.caption->setObjectName(QStringLiteral("Panel1"));
    QFont f = m_host.caption->font();
    f.setBold(true);
    m_host.caption->setFont(f);
    v->addWidget(m_host.caption);
    m_host.pager = new QTabWidget(m_editPanel);
    m_host.pager->setObjectName(QStringLiteral("AdvOfficePager3"));
    // More pages than the panel is wide: their tabs in a row that keeps the chosen page's tab in
    // view with its neighbours.
    v->addWidget(vessar::ui::MakeScrollingTabStrip(m_host.pager, m_editPanel));
    v->addWidget(m_host.pager, 1);
    auto* buttons = new QHBoxLayout;
    // Creates a button, gives it the object name and adds it to the row, so the order of the calls
    // below is the order on screen.
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), m_editPanel);
        b->setObjectName(QString::fromUtf8(name));
        buttons->addWidget(b);
        return b;
    };
    m_host.saveButton = button("AdvGlowButton12", "Сохранить изменения");
    m_host.deleteButton = button("AdvGlowButton14", "Удалить пользователя");
    m_host.cardButton = button("AdvGlowButton242", "Карточка пользователя");
    buttons->addStretch(1);
    v->addLayout(buttons);
}

bool UsersSectionPanel::editPanelOpen() const
{
    // A folded panel is not hidden but fixed at 1 pixel, so its maximum height tells the state:
    // 384 is open, 1 is folded.
    return m_editPanel->maximumHeight() > 1;
}

void UsersSectionPanel::setEditPanelOpen(bool open)
{
    // A fixed height sets minimum and maximum together, and editPanelOpen() relies on the latter.
    m_editPanel->setFixedHeight(open ? kEditPanelHeight : 1);
    // setChecked() does not emit clicked, so onEditPanelButton() is not entered again from here.
    editPanelButton->setChecked(open);
    editPanelButton->setProperty("picture", open ? 32 : 31);
    editPanelButton->setToolTip(open ? QStringLiteral("скрыть панель редактирования")
                                     : QStringLiteral("показать панель редактирования"));
    // The arrow glyphs "5" (up) and "6" (down) of the symbol font.
    arrowBar->setProperty("glyph", open ? QStringLiteral("6") : QStringLiteral("5"));
    arrowLabel->setText(open ? QStringLiteral("▼") : QStringLiteral("▲"));
}

void UsersSectionPanel::onEditPanelButton()
{
    // The button toggles its own state before this runs.
    const bool open = editPanelButton->isChecked();
    if (open) {
        m_host.pager->setCurrentIndex(0);
        setEditPanelOpen(true);
        // A load still waiting with the longer delay is dropped in favour of the quick one started
        // below; onCardTimer() puts the usual interval back.
        m_cardTimer->stop();
        // A mark no row has forces the next card load.
        m_cardMark = m_table->grid()->RowCount();
        m_cardTimer->setInterval(kCardOpenDelayMs);
        m_cardTimer->start();
    } else {
        setEditPanelOpen(false);
    }
}

void UsersSectionPanel::onGridDoubleClick(int row)
{
    // Table rows count from 1, so 0 and below are not people.
    if (row <= 0)
        return;
    // A double click while the panel is open folds it, so repeated double clicks switch it back
    // and forth.
    if (editPanelButton->isChecked()) {
        editPanelButton->setChecked(false);
        setEditPanelOpen(false);
        return;
    }
    // Set by code this emits no clicked signal, so the opening steps of onEditPanelButton() are
    // repeated here.
    editPanelButton->setChecked(true);
    m_host.pager->setCurrentIndex(0);
    setEditPanelOpen(true);
    m_cardTimer->stop();
    m_cardMark = m_table->grid()->RowCount();
    // The opened panel takes 383 pixels from the table and could push the clicked row out of view.
    // The model counts from 0, so table row 5 is model row 4.
    m_table->grid()->scrollTo(m_table->grid()->model()->index(row - 1, ColSurname));
    m_cardTimer->setInterval(kCardOpenDelayMs);
    m_cardTimer->start();
}

void UsersSectionPanel::onRowSelected(int)
{
    // Three selections within 100 ms give one load, 200 ms after the last. The interval is set
    // again because opening the panel may have left the short one.
    m_cardTimer->stop();
    m_cardTimer->setInterval(kCardDelayMs);
    m_cardTimer->start();
}

void UsersSectionPanel::onCardTimer()
{
    m_cardTimer->stop();
    m_cardTimer->setInterval(kCardDelayMs);
    // A mark of -100 switches card loading off, and this method leaves it in place. The mark -1
    // means no card is current and lets any row through; other values are compared with the
    // selected row.
    if (m_cardMark == -100)
        return;
    const int row = m_table->selectedRow();
    if (m_cardMark != -1 && m_cardMark == row)
        return;
    // Set even when the panel is folded or the table empty and no card is loaded. Opening the
    // panel must therefore change the mark first, or the selected row would count as already
    // loaded.
    m_cardMark = row;
    if (m_table->grid()->DataRowCount() == 0 || !editPanelOpen())
        return;
    if (userCardHooks().load)
        userCardHooks().load(m_host, m_table->selectedRowCells());
}

void UsersSectionPanel::onPageLoaded(bool hasRows)
{
    // With no rows there is no person to show, save or delete, so the card is disabled as a whole
    // and returned to its first page.
    m_host.pager->setEnabled(hasRows);
    m_host.saveButton->setEnabled(hasRows);
    m_host.deleteButton->setEnabled(hasRows);
    m_host.cardButton->setEnabled(hasRows);
    if (!hasRows) {
        m_host.pager->setCurrentIndex(0);
        m_host.caption->clear();
    }
    // The page is new: the card of its selected row loads at once.
    m_cardMark = -1;
    // Called directly, not through the timer, so a new page waits for no delay; it also stops a
    // load still pending from the old page.
    onCardTimer();
}

void UsersSectionPanel::setFilterOn(bool on)
{
    // Keeps the table's flag and the funnel in step. It loads nothing: callers reload the page
    // themselves after setting it.
    m_table->filters().on = on;
    filterIcon->setProperty("tag", on ? 1 : 0);
    filterIcon->setIcon(funnelIcon(on));
    filterIcon->setToolTip(on ? QStringLiteral("Фильтр включен") : QStringLiteral("Фильтр выключен"));
}

void UsersSectionPanel::setGuestPicture(int picture)
{
    // Changes only the switch's look and the state onGuestSwitch() steps from; filters().guests is
    // set by the caller.
    m_switchPicture = picture;
    guestSwitch->setProperty("picture", picture);
    for (const auto& look : kSwitchLooks)
        if (look.picture == picture)
            guestSwitch->setText(QString::fromUtf8(look.text));
}

// Returns the section to its starting state. Filters, sorting and search fields are all reset
// before loadFirstPage(), so the page is read once and with the defaults, not with what the
// previous visit left.
void UsersSectionPanel::OpenSection()
{
    // 1. The table empty, the card on its first page without a caption.
    m_table->clearRows();
    m_host.pager->setCurrentIndex(0);
    m_host.caption->clear();
    // 2. The client-side filter dialog starts empty.
    if (auto* d = GridFilterDialog::existing())
        d->clearAll();
    // 3. The pass colours of the departments.
    SetDepartmentColors(LoadDepartmentColors(vessar::session::pFIBDatabase1()));
    // 4. The card's own lists.
    if (userCardHooks().sectionOpened)
        userCardHooks().sectionOpened(m_host);
    // 5. The table's state as at start.
    m_table->filters().reset();
    // Follows the reset of the filters so that the funnel shows the same state as they hold.
    setFilterOn(false);
    m_table->sortList().setText(UserSortList::defaultText());
    searchField->clear();
    searchColumn->setCurrentIndex(1);
    m_table->window().resetLastFound();
    setGuestPicture(Everybody);
    // 6.
    m_table->loadFirstPage();
}

void UsersSectionPanel::onFindNext()
{
    // The trimmed text is written back, so " Иванов " becomes "Иванов" in the field too. A search
    // of blanks only ends here, with the field emptied.
    const QString text = searchField->text().trimmed();
    searchField->setText(text);
    if (text.isEmpty())
        return;
    // Passes the column number stored with the entry. The last found place is not reset here,
    // unlike in the handlers that change the list.
    m_table->findNext(text, searchColumn->currentData().toInt());
}

void UsersSectionPanel::onGuestSwitch()
{
    // Each click moves one step: everybody, employees, guests, and back to everybody. Picture and
    // filter are changed together in every branch, as nothing else ties them.
    switch (m_switchPicture) {
    case Everybody:
        setGuestPicture(EmployeesOnly);
        m_table->filters().guests = GuestFilter::EmployeesOnly;
        break;
    case EmployeesOnly:
        setGuestPicture(GuestsOnly);
        m_table->filters().guests = GuestFilter::GuestsOnly;
        break;
    default:
        setGuestPicture(Everybody);
        m_table->filters().guests = GuestFilter::Everybody;
        break;
    }
    m_table->window().resetLastFound();
    m_table->loadFirstPage();
}

void UsersSectionPanel::onFilterIcon()
{
    auto* dialog = PeopleFilterDialog::instance();
    const PeopleFilterDialog::Outcome outcome = dialog->run(m_table->filters(), this);
    // Closing the dialog this way changes nothing, so the page and the last found place are kept.
    if (outcome == PeopleFilterDialog::Outcome::Closed)
        return;
    m_table->window().resetLastFound();
    // The switch turns on only if the dialog was applied and at least one column filter is set.
    // Applying an empty dialog leaves it off and the funnel grey.
    setFilterOn(outcome == PeopleFilterDialog::Outcome::Applied && m_table->filters().anyColumnFilter());
    m_table->loadFirstPage();
}

void UsersSectionPanel::onJumpById()
{
    const auto typed = vessar::ui::inputText(QStringLiteral("Перейти к пользователю по ID"),
                                             QStringLiteral("Укажите ID пользователя:"), QString(), 0, this);
    // No value means the input was cancelled, which is different from an empty text; that one goes
    // on and is refused for its length.
    if (!typed)
        return;
    const QString id = vessar::text::DigitsOnly(*typed, true);
    // The length is checked on the digits, while the message quotes the text as typed, so the
    // operator sees what was entered.
    if (id.size() != 13)
        return ShowRefusal(this, QStringLiteral("ID пользователя должен состоять из 13 цифр, а введено «%1».").arg(*typed));
    m_table->jumpTo(id);
}

void UsersSectionPanel::buildQuickFilterMenu()
{
    // Both menus are filled anew at each opening; without clearing, every entry would appear once
    // more each time.
    quickPositionMenu->clear();
    quickDepartmentMenu->clear();
    auto& db = vessar::session::pFIBDatabase1();
    for (const NamedId& p : LoadPositions(db)) {
        QAction* a = quickPositionMenu->addAction(p.name);
        // The id is copied into the handler, since p lasts only for this turn of the loop.
        const qint64 id = p.id;
        connect(a, &QAction::triggered, this, [this, id] { chooseQuickPosition(id); });
    }
    const QVector<DepartmentRecord> records = LoadDepartmentRecords(db);
    // Ids already in the menu. Each department is placed at most once, so a repeated record, or
    // one leading back to the organisation, cannot make the recursion endless.
    QSet<QString> placed{QString::number(kOrganisationId)};
    // A department with departments below it is only a sub-menu; the others are choosable.
    std::function<void(const QString&, QMenu*)> build = [&](const QString& parentId, QMenu* menu) {
        for (const DepartmentRecord& r : DepartmentChildren(records, parentId)) {
            if (placed.contains(r.id))
                continue;
            placed.insert(r.id);
            // Only children not yet placed count; otherwise a department whose children already
            // stand elsewhere would become an empty sub-menu that cannot be chosen.
            bool hasChildren = false;
            for (const DepartmentRecord& c : DepartmentChildren(records, r.id))
                hasChildren = hasChildren || !placed.contains(c.id);
            if (hasChildren) {
                // The sub-menu is filled before the next sibling is handled. If department 2 lies
                // under 1, then 1 becomes a sub-menu and 2 the entry in it.
                build(r.id, menu->addMenu(r.name));
            } else {
                QAction* a = menu->addAction(r.name);
                const qint64 id = r.id.toLongLong();
                connect(a, &QAction::triggered, this, [this, id] { chooseQuickDepartment(id); });
            }
        }
    };
    // Starts from the organisation's direct children; the organisation itself gets no entry.
    build(QString::number(kOrganisationId), quickDepartmentMenu);
}

void UsersSectionPanel::chooseQuickPosition(qint64 id)
{
    // Cleared first, so a quick choice replaces the column filters and does not add to them:
    // choosing a department and then a position leaves only the position.
    m_table->filters().clearColumnFilters();
    m_table->filters().position = id;
    setFilterOn(true);
    m_table->window().resetLastFound();
    m_table->loadFirstPage();
}

void UsersSectionPanel::chooseQuickDepartment(qint64 id)
{
    m_table->filters().clearColumnFilters();
    m_table->filters().department = id;
    // The funnel turns green as with the full dialog. The flag must be set before the page is
    // loaded, because the load works with these filters.
    setFilterOn(true);
    m_table->window().resetLastFound();
    m_table->loadFirstPage();
}

void UsersSectionPanel::onSectionClicked()
{
    // The hook may be unset, so it is tested before the call. This is only a reminder: it neither
    // saves nor drops the new person, and the click that caused it goes on.
    if (userCardHooks().newPersonPending && userCardHooks().newPersonPending())
        vessar::ui::message(QStringLiteral("Сохраните нового пользователя нажав кнопку \"Добавить\" или отмените "
                                           "добавление нажав кнопку \"Отменить\""),
                            QStringLiteral("Предупреждение"), vessar::ui::Icon::Information, {vessar::ui::Button::Ok},
                            vessar::ui::Button::Ok, this);
}

void UsersSectionPanel::mousePressEvent(QMouseEvent* e)
{
    // Only presses that no child widget has taken arrive here, such as those on the empty margins.
    onSectionClicked();
    QWidget::mousePressEvent(e);
}

void UsersSectionPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The main window is looked for when the panel is shown, as the panel need not be inside it
    // yet while being constructed. The search is repeated at each showing until it succeeds, then
    // not again.
    if (m_menuPanelWatched)
        return;
    if (auto* w = vessar::mainwindow::MainWindow::of(this); w && w->menuPanel) {
        w->menuPanel->installEventFilter(this);
        m_menuPanelWatched = true;
    }
}

bool UsersSectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == arrowBar || watched == arrowLabel)) {
        // The button's state is flipped by hand because onEditPanelButton() expects it already
        // changed, as after a real click.
        editPanelButton->setChecked(!editPanelButton->isChecked());
        onEditPanelButton();
        // Consumed here, so a release on the label does not travel on to the bar, which is watched
        // too and would switch the panel straight back.
        return true;
    }
    // A press on the main window's menu panel brings the reminder only while this section is
    // visible. The event is not consumed, so the menu still reacts to it.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        if (auto* w = vessar::mainwindow::MainWindow::of(this); w && watched == w->menuPanel)
            onSectionClicked();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vessar::people
