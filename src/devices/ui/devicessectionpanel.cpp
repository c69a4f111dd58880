/*
 * Shows the controllers as a table or as a section tree, with search, group operations and
 * property pages for the chosen controller. Both views pass a selection change through a 200 ms
 * single-shot timer before the pages load, so fast movement loads only the last choice.
 * wathdogTimer polls the states for the view on screen, and applyPageAction turns a state into
 * covered or uncovered pages. The operator type and m_pagerBarred limit what is offered, which is
 * why the pager is brought back through showPager. Queries made here take their session from db().
 */
#include "devices/ui/devicessectionpanel.h"
#include "platform/db/operatorerror.h"
#include "devices/ui/controllercommandsbinder.h"

#include "devices/controllers.h"
#include "devices/log.h"
#include "devices/statepoll.h"
#include "devices/ui/controllersettingspage.h"
#include "devices/ui/devicepropertypager.h"
#include "devices/ui/devicetreemodel.h"
#include "devices/ui/groupoperationdialog.h"
#include "devices/ui/syncstatusdialog.h"
#include "mainwindow/section.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/dialogs/messages.h"
#include "platform/text/network.h"
#include "platform/ui/grid.h"
#include "platform/ui/waitcursor.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "session/ui/servertaskdialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui = vessar::ui;
using vessar::db::DbError;
using vessar::text::FormatMac;
using vessar::text::RemoveColons;

namespace vessar::devices {

namespace {

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint = {})
{
    auto* b = new QToolButton(parent);
    if (!name.isEmpty())
        b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint.isEmpty() ? text : hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

// Read from the session at every call, not cached. Type 1 may see all pages and edit the tree, 2
// gets the mode and extra pages, and 3 gets the mode page and no full load of all controllers.
int operatorType() { return vessar::session::state().operatorType(); }

// The light red of a search without a hit.
const QColor kNoHitColour(255, 127, 128);

} // namespace

// ApplyOperatorLimits comes last because it touches the tool bar, the full-load button and the
// pager, which must exist by then.
DevicesSectionPanel::DevicesSectionPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panel1_1"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    buildToolBar();
    lay->addWidget(toolBar);
    buildTable();
    lay->addWidget(gridPanel, 3);
    buildTree();
    lay->addWidget(treePanel, 3);
    // The table is the starting view; treeViewShown reads this hidden flag.
    treePanel->hide();
    pager = new DevicePropertyPager(this);
    new ControllerSettingsPage(pager);
    lay->addWidget(pager, 2);
    buildMenus();

    pagesTimer = new QTimer(this);
    pagesTimer->setObjectName(QStringLiteral("zadt_3"));
    // Single shot: each start() begins the 200 ms again, so arrowing quickly through ten rows
    // loads the pages once, for the row where the movement stopped.
    pagesTimer->setSingleShot(true);
    pagesTimer->setInterval(200);
    connect(pagesTimer, &QTimer::timeout, this, &DevicesSectionPanel::onPagesTimer);
    treePagesTimer = new QTimer(this);
    treePagesTimer->setObjectName(QStringLiteral("zadt_33"));
    treePagesTimer->setSingleShot(true);
    treePagesTimer->setInterval(200);
    connect(treePagesTimer, &QTimer::timeout, this, &DevicesSectionPanel::onTreePagesTimer);
    pollTimer = new QTimer(this);
    pollTimer->setObjectName(QStringLiteral("wathdog"));
    // Not started here: FillDeviceTable starts it, and so do a scroll of the table and
    // RestartStatePoll. Unlike the other timers it repeats.
    pollTimer->setInterval(3000);
    connect(pollTimer, &QTimer::timeout, this, &DevicesSectionPanel::wathdogTimer);
    searchTimer = new QTimer(this);
    searchTimer->setObjectName(QStringLiteral("fastsearch4"));
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(500);
    connect(searchTimer, &QTimer::timeout, this, &DevicesSectionPanel::onSearchTick);
    connect(pager->extraRunButton, &QPushButton::clicked, this, &DevicesSectionPanel::onExtraCommand);
    new ControllerCommandsBinder(*this);
    ApplyOperatorLimits();
}

// A tab is shown when its module is switched on and the operator type allows it. With all modules
// on, type 1 sees every tab, type 2 sees Mode and Extra, and any other type sees Mode alone. Tabs
// are hidden, not removed, so the DevicePage values stay valid as tab indexes.
void DevicesSectionPanel::ApplyPageVisibility()
{
    const int type = operatorType();
    const auto& ws = vessar::session::state().workstation();
    for (int i = 0; i < pager->count(); ++i) {
        const auto page = static_cast<DevicePage>(i);
        // A video or reader page goes with its system's module switch.
        const bool module = (page != DevicePage::LiniaVideo || ws.ModuleLinia)
            && (page != DevicePage::TrassirVideo || ws.ModuleTrassir)
            && (page != DevicePage::Biometric || ws.ModuleSmartec);
        const bool shown = type == 1 || page == DevicePage::Mode || (type == 2 && page == DevicePage::Extra);
        pager->setTabVisible(i, module && shown);
    }
}

// Type 3 with an operator set that starts with "1" loses the tool bar and the pager. showPager
// looks at m_pagerBarred alone, so this must run again when the operator changes. Lifting the bar
// does not show the pager at once; the next showPager call does.
void DevicesSectionPanel::ApplyOperatorLimits()
{
    const int type = operatorType();
    ApplyPageVisibility();
    allFullLoadButton->setEnabled(type != 3);
    // An observer whose first right says no sees the controllers only.
    m_pagerBarred = type == 3 && vessar::session::state().operatorSet().startsWith(QLatin1Char('1'));
    toolBar->setVisible(!m_pagerBarred);
    if (m_pagerBarred)
        pager->hide();
}

// Code that wants the pager visible goes through here; a direct pager->show() would bring it back
// for a barred operator.
void DevicesSectionPanel::showPager()
{
    if (!m_pagerBarred)
        pager->show();
}

DevicesSectionPanel::~DevicesSectionPanel() = default;

// Looks first among w and its parents, then in the whole window that holds w, so a widget of
// another section also finds the panel. A null w, or a window without the panel, gives null.
DevicesSectionPanel* DevicesSectionPanel::of(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* panel = qobject_cast<DevicesSectionPanel*>(p))
            return panel;
    QWidget* top = w ? w->window() : nullptr;
    return top ? top->findChild<DevicesSectionPanel*>() : nullptr;
}

void DevicesSectionPanel::SetDatabase(std::function<vessar::db::Session&()> session) { m_db = std::move(session); }
void DevicesSectionPanel::SetTaskRunner(ServiceTaskRunner runner) { m_runTask = std::move(runner); }

// The source set by SetDatabase wins and is called at each use, so no session reference is kept
// between calls.
vessar::db::Session& DevicesSectionPanel::db() const { return m_db ? m_db() : vessar::session::pFIBDatabase1(); }

void DevicesSectionPanel::buildToolBar()
{
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("AdvDockPanel12"));
    auto* l = new QHBoxLayout(toolBar);
    l->setContentsMargins(4, 2, 4, 2);
    viewSwitchButton = toolButton(toolBar, QStringLiteral("AdvToolBarButton95"), QStringLiteral("Таблица / Дерево"),
                                  QStringLiteral("Переключить режим отображения"));
    viewSwitchButton->setCheckable(true);
    allControlButton = toolButton(toolBar, QStringLiteral("allControlButton"), QStringLiteral("ВСЕ: Контроль"),
                                  QStringLiteral("Перевести ВСЕ контроллеры в режим \"Контроль\""));
    allOpenButton = toolButton(toolBar, QStringLiteral("allOpenButton"), QStringLiteral("ВСЕ: Открыт"),
                               QStringLiteral("Перевести ВСЕ контроллеры в режим \"Открыт\""));
    allClosedButton = toolButton(toolBar, QStringLiteral("allClosedButton"), QStringLiteral("ВСЕ: Закрыт"),
                                 QStringLiteral("Перевести ВСЕ контроллеры в режим \"Закрыт\""));
    allFullLoadButton = toolButton(toolBar, QStringLiteral("AdvToolBarButton72"), QStringLiteral("Загрузка во ВСЕ"),
                                   QStringLiteral("Выполнить принудительную загрузку данных во ВСЕ контроллеры"));
    syncStatusButton = toolButton(toolBar, QStringLiteral("AdvToolBarButton78"), QStringLiteral("Статус синхронизации"));
    // With virtual schemes ([dops] dalmarsk) the full load of every controller is not offered.
    allFullLoadButton->setVisible(!session::state().workstation().VirtualSchemesEnabled);
    for (QToolButton* b : {viewSwitchButton, allControlButton, allOpenButton, allClosedButton, allFullLoadButton, syncStatusButton})
        l->addWidget(b);
    l->addStretch(1);
    l->addWidget(new QLabel(QStringLiteral("Поиск:"), toolBar));
    searchEdit = new QLineEdit(toolBar);
    searchEdit->setObjectName(QStringLiteral("Edit104"));
    // The search field gives way first, so that the buttons keep their whole captions.
    searchEdit->setMinimumWidth(100);
    searchEdit->setMaximumWidth(180);
    l->addWidget(searchEdit);
    searchPrevButton = toolButton(toolBar, QStringLiteral("AdvToolBarButton77"), QStringLiteral("◀"),
                                  QStringLiteral("Найти предыдущее вхождение"));
    searchNextButton = toolButton(toolBar, QStringLiteral("AdvToolBarButton74"), QStringLiteral("▶"),
                                  QStringLiteral("Найти следующее вхождение"));
    searchCounter = toolButton(toolBar, QStringLiteral("AdvToolBarButton96"), QString());
    searchCounter->setMinimumWidth(60);
    searchHits = new QComboBox(toolBar);
    searchHits->setObjectName(QStringLiteral("ComboBox6"));
    searchHits->hide();
    searchPrevButton->setEnabled(false);
    searchNextButton->setEnabled(false);
    l->addWidget(searchPrevButton);
    l->addWidget(searchNextButton);
    l->addWidget(searchCounter);

    connect(viewSwitchButton, &QToolButton::toggled, this, &DevicesSectionPanel::onSwitchView);
    connect(allControlButton, &QToolButton::clicked, this, [this] { onAllGroup(GroupOperation::ModeControl); });
    connect(allOpenButton, &QToolButton::clicked, this, [this] { onAllGroup(GroupOperation::ModeOpen); });
    connect(allClosedButton, &QToolButton::clicked, this, [this] { onAllGroup(GroupOperation::ModeClosed); });
    connect(allFullLoadButton, &QToolButton::clicked, this, [this] { onAllGroup(GroupOperation::FullLoad); });
    connect(syncStatusButton, &QToolButton::clicked, this, &DevicesSectionPanel::onSyncStatus);
    // The search starts from key releases seen in eventFilter, so a text set or cleared by code,
    // as in onSwitchView, starts none.
    searchEdit->installEventFilter(this);
    connect(searchNextButton, &QToolButton::clicked, this, &DevicesSectionPanel::onSearchNext);
    connect(searchPrevButton, &QToolButton::clicked, this, &DevicesSectionPanel::onSearchPrevious);
}

void DevicesSectionPanel::buildTable()
{
    gridPanel = new QWidget(this);
    gridPanel->setObjectName(QStringLiteral("DvsPanelGrid"));
    auto* l = new QVBoxLayout(gridPanel);
    l->setContentsMargins(0, 0, 0, 0);
    grid = new ui::StringGrid(gridPanel);
    grid->setObjectName(QStringLiteral("AdvStringGrid1"));
    grid->SetColCount(kDeviceTableColumns);
    grid->SetHeaders(DeviceTableHeaders());
    for (int c = 0; c < kDeviceTableColumns; ++c)
        if (DeviceTableColumnHidden(c))
            grid->HideColumn(c);
    grid->SetColWidth(0, 12);
    grid->SetColWidth(ColMac, 140);
    grid->SetColWidth(ColName, 320);
    grid->SetColWidth(ColState, 140);
    grid->SetStretchLastColumn(true);
    l->addWidget(grid, 1);
    footer = new QLabel(gridPanel);
    footer->setObjectName(QStringLiteral("HTMLabel1"));
    footer->setTextFormat(Qt::RichText);
    footer->setContentsMargins(4, 2, 8, 2);
    footer->setText(DeviceFooterText(0));
    l->addWidget(footer);
    connect(grid, &ui::StringGrid::rowChanged, this, &DevicesSectionPanel::onGridRowChanged);
    // The poll covers the rows in view 3 s after the last scroll.
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pollTimer->start(); });
}

void DevicesSectionPanel::buildTree()
{
    treePanel = new QWidget(this);
    treePanel->setObjectName(QStringLiteral("DvsPanelTree"));
    auto* l = new QVBoxLayout(treePanel);
    l->setContentsMargins(0, 0, 0, 0);
    m_treeModel = new DeviceTreeModel(this);
    tree = new QTreeView(treePanel);
    tree->setObjectName(QStringLiteral("VST2"));
    tree->setModel(m_treeModel);
    tree->setHeaderHidden(true);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::MoveAction);
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDropIndicatorShown(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Double clicks are handled in onTreeDoubleClicked; with the built-in expansion left on, a
    // section would be toggled twice and look unchanged.
    tree->setExpandsOnDoubleClick(false);
    tree->installEventFilter(this);
    l->addWidget(tree, 1);
    treeCaption = new QLabel(treePanel);
    treeCaption->setObjectName(QStringLiteral("Panel57"));
    treeCaption->setFrameShape(QFrame::StyledPanel);
    QFont f = treeCaption->font();
    f.setBold(true);
    treeCaption->setFont(f);
    l->addWidget(treeCaption);
    m_treeModel->moveRequested = [this](const QModelIndex& node, const QModelIndex& target) {
        // Handled after the drop returns, so the view is not changed under its own drop handling.
        QPersistentModelIndex n(node), t(target);
        // The persistent indexes follow their nodes until the event loop runs this; if either node
        // has gone by then, for example after a refill, the move is dropped.
        QTimer::singleShot(0, this, [this, n, t] {
            if (n.isValid() && t.isValid())
                onMoveController(n, t);
        });
    };
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { onTreeCurrentChanged(current); });
    connect(tree, &QTreeView::expanded, this, &DevicesSectionPanel::onTreeExpanded);
    connect(tree, &QTreeView::collapsed, this, &DevicesSectionPanel::onTreeCollapsed);
    connect(tree, &QTreeView::doubleClicked, this, &DevicesSectionPanel::onTreeDoubleClicked);
    connect(tree, &QTreeView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex i = tree->indexAt(pos);
        if (!i.isValid())
            return;
        const QPoint global = tree->viewport()->mapToGlobal(pos);
        onTreeContextMenu(i, &global);
    });
}

void DevicesSectionPanel::buildMenus()
{
    sectionMenu = new QMenu(this);
    sectionMenu->setObjectName(QStringLiteral("VST2PopupMenu"));
    createSectionAction = sectionMenu->addAction(QStringLiteral("Создать новый раздел"), this, &DevicesSectionPanel::onCreateSection);
    deleteSectionAction = sectionMenu->addAction(QStringLiteral("Удалить раздел"), this, &DevicesSectionPanel::onDeleteSection);
    renameSectionAction = sectionMenu->addAction(QStringLiteral("Переименовать раздел"), this, &DevicesSectionPanel::onRenameSection);
    sectionMenu->addSeparator();
    QMenu* nested = sectionMenu->addMenu(QStringLiteral("Действия с вложенными контроллерами"));
    QMenu* modes = nested->addMenu(QStringLiteral("Перевести в режим"));
    modes->addAction(QStringLiteral("Контроль"), this, [this] { onSectionGroup(GroupOperation::ModeControl); });
    modes->addAction(QStringLiteral("Открыт"), this, [this] { onSectionGroup(GroupOperation::ModeOpen); });
    modes->addAction(QStringLiteral("Закрыт"), this, [this] { onSectionGroup(GroupOperation::ModeClosed); });
    nested->addAction(QStringLiteral("Выполнить принудительную загрузку данных"), this,
                      [this] { onSectionGroup(GroupOperation::FullLoad); });

    deviceMenu = new QMenu(this);
    deviceMenu->setObjectName(QStringLiteral("VST2PopupMenuDvs"));
    QMenu* dmodes = deviceMenu->addMenu(QStringLiteral("Перевести в режим"));
    const char* names[3] = {"контроль", "открыт", "закрыт"};
    // The loop index is the mode number handed to onDeviceMode: 0 for "контроль", 1 for "открыт",
    // 2 for "закрыт". m and text are captured by value because both are gone when the action
    // fires.
    for (int m = 0; m < 3; ++m) {
        const QString text = QString::fromUtf8(names[m]);
        dmodes->addAction(text, this, [this, m, text] { onDeviceMode(m, text); });
    }
    QMenu* extra = deviceMenu->addMenu(QStringLiteral("Дополнительно"));
    extra->addAction(QStringLiteral("Выполнить полную загрузку данных в контроллер"), this, &DevicesSectionPanel::onDeviceFullLoad);
    extra->addAction(QStringLiteral("Сбросить текущее состояние повторных проходов"), this,
                     &DevicesSectionPanel::onDeviceClearReenter);
    extra->addAction(QStringLiteral("Тестовый сигнал"), this, &DevicesSectionPanel::onDeviceTestSignal);
}

// Each key release in the search field restarts searchTimer: with keys 200 ms apart, "abc" is
// searched once, 500 ms after the last. In the tree, Delete and Insert act on the focused section,
// for operator type 1 alone; returning true keeps those keys from the tree. On a controller node
// they pass on as usual.
bool DevicesSectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchEdit && event->type() == QEvent::KeyRelease) {
        searchTimer->start();
    } else if (watched == tree && event->type() == QEvent::KeyPress && operatorType() == 1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
        if (r && !r->isController() && key->key() == Qt::Key_Delete) {
            onDeleteSection();
            return true;
        }
        if (r && !r->isController() && key->key() == Qt::Key_Insert) {
            onCreateSection();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DevicesSectionPanel::showDbError(const QString& what, const std::exception& e)
{
    qCWarning(lcDevices) << what << e.what();
    ui::message(vessar::db::OperatorErrorText(e, what), QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok},
                ui::Button::Ok, this);
}

// ---- the section -------------------------------------------------------------------------------

void DevicesSectionPanel::OpenSection()
{
    // Only the device tree runs a second routine: the plan editor's menu reads the same sections.
    if (treeViewShown())
        FillDeviceTree(QString());
    else
        FillDeviceTable(QString(), true);
}

// Uses isHidden, not isVisible: the flag is right even while the whole section is off screen, when
// isVisible would be false for both views.
bool DevicesSectionPanel::treeViewShown() const { return !treePanel->isHidden(); }

// ---- the table ---------------------------------------------------------------------------------

void DevicesSectionPanel::FillDeviceTable(const QString& focusId, bool loadPages)
{
    footer->show();
    showPager();
    // Both timers stop first, so no poll tick or page load works on rows that are being replaced;
    // the poll starts again at the end.
    pollTimer->stop();
    pagesTimer->stop();
    grid->BeginUpdate();
    // Tells onSwitchView whether a controller was really picked: the first row focused by default
    // does not count, a given focusId does.
    m_chosen = !focusId.isEmpty();
    grid->ClearSortIndicator();
    // While this is set, onGridRowChanged returns at once, so moving the focus during the fill
    // neither marks a choice nor starts pagesTimer.
    m_filling = true;
    int shown = 0;
    try {
        const QVector<QStringList> rows = LoadDeviceTableRows(db());
        // One extra row for the header: 40 controllers give 41 rows, with data in rows 1 to 40.
        grid->SetRowCount(rows.size() + 1);
        for (int i = 0; i < rows.size(); ++i)
            grid->SetRowCells(i + 1, rows.at(i));
        shown = rows.size();
        const auto& ws = vessar::session::state().workstation();
        if (ws.ModuleLinia)
            pager->liniaCameras = LoadLiniaCameraList(db());
        if (ws.ModuleTrassir)
            pager->trassirCameras = LoadTrassirCameraList(db());
        if (ws.ModuleSmartec)
            pager->fingerprintReaders = LoadFingerprintReaderList(db());
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Список контроллеров не загружен."), e);
        // After a failure the grid decides: rows it still holds, old or new, keep the normal
        // state, and a grid without rows gets the empty one.
        shown = grid->DataRowCount();
    }
    if (shown > 0) {
        // The table holds ids in FormatMac form, so the id is converted before the search. Without
        // a focusId, or with a result not above 0, the focus goes to row 1.
        const int found = focusId.isEmpty() ? -1 : grid->FindRow(ColMac, FormatMac(focusId));
        grid->SetRow(found > 0 ? found : 1);
        showPager();
        if (operatorType() == 1) {
            pager->setTabEnabled(0, true);
            pager->setEditTabsEnabled(true);
            pager->showPage(DevicePage::Edit);
        } else {
            pager->setTabEnabled(0, false);
            pager->showPage(DevicePage::Mode);
        }
        footer->setText(DeviceFooterText(shown));
        // No data row is 0, so onPagesTimer will not mistake the refilled row for the one already
        // loaded, even if the focus stays on the same row number.
        m_pagesRow = 0;
        // pagesTimer is started by hand because m_filling keeps the row change from starting it.
        if (loadPages)
            pagesTimer->start();
    } else {
        showTableEmptyState();
    }
    m_filling = false;
    grid->EndUpdate();
    pollTimer->start();
}

// Without controllers the one useful page is the one that adds a controller, and it is open to
// operator type 1; for other types the pager is hidden.
void DevicesSectionPanel::showTableEmptyState()
{
    pager->clearIdentity();
    footer->setText(DeviceFooterText(0));
    if (operatorType() == 1) {
        showPager();
        pager->setTabEnabled(0, true);
        pager->showPage(DevicePage::Add);
        pager->setEditTabsEnabled(false);
    } else {
        pager->hide();
    }
}

void DevicesSectionPanel::showdvsingrid(const QString& id)
{
    const int row = grid->FindRow(ColMac, FormatMac(id));
    if (row > 0)
        grid->SetRow(row);
}

// Rows below 1 and changes made during a fill are ignored. Any other change counts as a choice and
// starts the pause again; the pages are loaded in onPagesTimer.
void DevicesSectionPanel::onGridRowChanged(int row)
{
    if (m_filling || row < 1)
        return;
    pagesTimer->stop();
    m_chosen = true;
    pagesTimer->start();
}

// m_pagesRow holds the row whose pages are loaded: going from row 5 to 6 and back to 5 within the
// pause loads nothing. The test goes by row number, so FillDeviceTable resets it when the rows are
// replaced.
void DevicesSectionPanel::onPagesTimer()
{
    const int row = grid->Row();
    if (row < 1 || row == m_pagesRow)
        return;
    m_pagesRow = row;
    const QString id = RemoveColons(grid->Cells(ColMac, row));
    // The table keeps the state as text, so the number is found by comparing with the texts of
    // states 0 to 5; a text that matches none leaves -1.
    int stat = -1;
    for (int s = 0; s <= 5; ++s)
        if (ControllerStateText(s) == grid->Cells(ColState, row))
            stat = s;
    pager->loaddvsprop(id, grid->Cells(ColName, row), stat);
    // Runs after loaddvsprop, so the covers and editors are set for the controller now in the
    // pages. isHidden is used because the cover sits on a page that may not be the current tab,
    // where isVisible would be false.
    applyPageAction(static_cast<int>(PageActionForState(id, stat, !pager->modeCover->isHidden())));
}

// ---- the search --------------------------------------------------------------------------------

void DevicesSectionPanel::updateSearchWidgets()
{
    const bool hits = !m_search.hits().isEmpty();
    searchNextButton->setEnabled(hits);
    searchPrevButton->setEnabled(hits);
    searchCounter->setText(m_search.counterText());
    searchHits->clear();
    searchHits->addItems(m_search.hits());
    searchHits->setCurrentIndex(m_search.index());
}

// A blank text drops the old hits and the colour without a query. A failed query returns before
// setHits, so the earlier hits stay in m_search. A search without hits colours the field; one with
// hits goes to the current hit at once.
void DevicesSectionPanel::onSearchTick()
{
    searchEdit->setPalette(QPalette());
    m_searchFailed = false;
    const QString text = searchEdit->text().trimmed();
    if (text.isEmpty()) {
        m_search.clear();
        updateSearchWidgets();
        return;
    }
    QStringList ids;
    // Read-only during the query keeps the field equal to the text being searched; both the error
    // path and the normal one must undo it.
    searchEdit->setReadOnly(true);
    try {
        ui::WaitCursor wait;
        ids = SearchControllers(db(), text);
    } catch (const std::exception& e) {
        searchEdit->setReadOnly(false);
        showDbError(QStringLiteral("Поиск не выполнен."), e);
        return;
    }
    searchEdit->setReadOnly(false);
    m_search.setHits(ids);
    if (ids.isEmpty()) {
        QPalette p = searchEdit->palette();
        p.setColor(QPalette::Base, kNoHitColour);
        searchEdit->setPalette(p);
        m_searchFailed = true;
    } else {
        showFoundController(m_search.current());
    }
    updateSearchWidgets();
}

void DevicesSectionPanel::onSearchNext()
{
    // A lone hit is already shown, so there is nothing to move to.
    if (m_search.hits().size() > 1)
        showFoundController(m_search.next());
    updateSearchWidgets();
}

void DevicesSectionPanel::onSearchPrevious()
{
    if (m_search.hits().size() > 1)
        showFoundController(m_search.previous());
    updateSearchWidgets();
}

void DevicesSectionPanel::showFoundController(const QString& id)
{
    if (treeViewShown())
        showdvsintree(id);
    else
        showdvsingrid(id);
}

// ---- the view switch ---------------------------------------------------------------------------

void DevicesSectionPanel::onSwitchView(bool treeView)
{
    searchEdit->clear();
    searchEdit->setPalette(QPalette());
    m_search.clear();
    updateSearchWidgets();
    for (QToolButton* b : {allControlButton, allOpenButton, allClosedButton})
        b->setVisible(!treeView);
    if (treeView) {
        ui::WaitCursor wait;
        const int row = grid->Row();
        // The chosen controller goes along to the tree, but only one that was picked; the row
        // focused by default would otherwise open a branch nobody asked for.
        const QString chosen = (m_chosen && row >= 1) ? RemoveColons(grid->Cells(ColMac, row)) : QString();
        gridPanel->hide();
        treePanel->show();
        FillDeviceTree(QString());
        if (!chosen.isEmpty())
            FillDeviceTree(chosen);
    } else {
        const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
        const QString focus = r ? r->dvsId : QString();
        treePanel->hide();
        gridPanel->show();
        FillDeviceTable(focus, true);
    }
}

// ---- the tree ----------------------------------------------------------------------------------

QModelIndex DevicesSectionPanel::focusedNode() const { return tree->currentIndex(); }

// A change of the current node runs onTreeCurrentChanged, which starts the page load or hides the
// pager. setFocus also takes the keyboard from the search field after a hit, so the next key goes
// to the tree.
void DevicesSectionPanel::selectNode(const QModelIndex& index)
{
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
    tree->setFocus();
}

// Reads only the first level, section 0; deeper sections are read by loadChildren when they open
// or when showdvsintree passes through them. After a failed read the model is still reset, with an
// empty first level.
void DevicesSectionPanel::FillDeviceTree(const QString& focusId)
{
    footer->hide();
    // Nothing is painted until the tree is filled; hiding the panel for that cost a new layout
    // of it at every fill.
    treePanel->setUpdatesEnabled(false);
    QVector<TVSTDvsRecord> top;
    try {
        ui::WaitCursor wait;
        top = LoadSectionChildren(db(), 0);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Дерево контроллеров не загружено."), e);
    }
    m_treeModel->setDragAllowed(operatorType() == 1);
    m_treeModel->reset(top);
    const QModelIndex topIndex = m_treeModel->topIndex();
    tree->expand(topIndex);
    treePanel->show();
    // No return may come before this line, or the tree would no longer be painted; the read error
    // is caught above and does not leave the function.
    treePanel->setUpdatesEnabled(true);
    selectNode(topIndex);
    if (!focusId.isEmpty()) {
        showdvsintree(focusId);
    } else {
        treeCaption->setText(QString::fromUtf8(kTreeTopName));
        pager->hide();
        pager->clearIdentity();
    }
}

// Reads a section's children once; a loaded node returns at once. A failed read throws before the
// model is touched, so the node stays unloaded and the next opening tries again. Callers must
// catch.
void DevicesSectionPanel::loadChildren(const QModelIndex& index)
{
    TVSTDvsRecord* r = m_treeModel->record(index);
    if (!r || r->loaded)
        return;
    ui::WaitCursor wait;
    const QVector<TVSTDvsRecord> children = LoadSectionChildren(db(), r->sectionId);
    bool dirs = false, dvs = false;
    for (const TVSTDvsRecord& c : children)
        (c.isController() ? dvs : dirs) = true;
    m_treeModel->setChildren(index, children);
    // Fetched again because the model has changed since r was taken. The flags are only raised
    // here; onDeleteSection and onMoveController work them out anew.
    r = m_treeModel->record(index);
    r->hasDir = r->hasDir || dirs;
    r->hasDvs = r->hasDvs || dvs;
}

void DevicesSectionPanel::onTreeExpanded(const QModelIndex& index)
{
    m_treeModel->setExpandedState(index, true);
    try {
        loadChildren(index);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не открыт."), e);
    }
}

void DevicesSectionPanel::onTreeCollapsed(const QModelIndex& index) { m_treeModel->setExpandedState(index, false); }

// Finds a controller that may lie in sections not read yet. The database gives its path, and visit
// walks down from the top along the sections named in it, reading and expanding them on the way,
// until the controller is selected. Sections off the path are skipped without a query.
void DevicesSectionPanel::showdvsintree(const QString& id)
{
    if (!treeViewShown())
        return;
    QString path;
    try {
        path = ControllerPathText(id, ControllerSectionPath(db(), id));
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Контроллер не найден в дереве."), e);
        return;
    }
    // The braces make a match exact: section 12 is looked up as {12}, which is not found inside
    // {112}.
    const QString wanted = QLatin1Char('{') + id + QLatin1Char('}');
    std::function<bool(const QModelIndex&)> visit = [&](const QModelIndex& index) -> bool {
        const TVSTDvsRecord* r = m_treeModel->record(index);
        if (!r)
            return false;
        if (r->isController()) {
            if (r->dvsId != id || !path.contains(wanted))
                return false;
            selectNode(index);
            return true;
        }
        if (!r->isTop() && !path.contains(QLatin1Char('{') + QString::number(r->sectionId) + QLatin1Char('}')))
            return false;
        // The children must be in the model before the loop below counts them.
        if (!r->loaded)
            loadChildren(index);
        tree->expand(index);
        for (int i = 0; i < m_treeModel->rowCount(index); ++i)
            if (visit(m_treeModel->index(i, 0, index)))
                return true;
        return false;
    };
    // loadChildren can throw from any depth; the descent then ends, and the sections opened so far
    // stay open.
    try {
        visit(m_treeModel->topIndex());
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не открыт."), e);
    }
}

// A controller waits out treePagesTimer. A section takes effect at once and cancels the load still
// pending for a controller passed on the way.
void DevicesSectionPanel::onTreeCurrentChanged(const QModelIndex& current)
{
    const TVSTDvsRecord* r = m_treeModel->record(current);
    if (!r)
        return;
    if (r->isController()) {
        treePagesTimer->start();
        return;
    }
    treePagesTimer->stop();
    treeCaption->setText(r->name);
    pager->hide();
    pager->clearIdentity();
}

// The focused node is read anew, since it may have changed during the pause. No state is at hand
// here, so loaddvsprop gets -1 and wathdogTimer is called at once instead of waiting for its next
// tick. The tree is polled only while the pager is visible, so showPager must come first.
void DevicesSectionPanel::onTreePagesTimer()
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || !r->isController())
        return;
    showPager();
    pager->showPage(operatorType() == 1 ? DevicePage::Edit : DevicePage::Mode);
    pager->setTabEnabled(0, operatorType() == 1);
    pager->setEditTabsEnabled(true);
    pager->loaddvsprop(r->dvsId, r->name, -1);
    wathdogTimer();
}

void DevicesSectionPanel::onTreeDoubleClicked(const QModelIndex& index)
{
    const TVSTDvsRecord* r = m_treeModel->record(index);
    if (!r)
        return;
    if (r->isController()) {
        ui::message(FormatMac(r->dvsId), QStringLiteral("MAC адрес"), ui::Icon::Information, {ui::Button::Ok},
                    ui::Button::Ok, this);
        return;
    }
    tree->setExpanded(index, !tree->isExpanded(index));
}

// Returns the menu for the node and pops it up only when a position is given; with a null
// globalPos it is prepared but not shown. The node is focused first because the menu's actions
// take their target from focusedNode().
QMenu* DevicesSectionPanel::onTreeContextMenu(const QModelIndex& index, const QPoint* globalPos)
{
    const TVSTDvsRecord* r = m_treeModel->record(index);
    if (!r)
        return nullptr;
    selectNode(index);
    QMenu* menu = r->isController() ? deviceMenu : sectionMenu;
    if (!r->isController()) {
        const bool admin = operatorType() == 1;
        for (QAction* a : {createSectionAction, deleteSectionAction, renameSectionAction})
            a->setEnabled(admin);
    }
    if (globalPos)
        menu->popup(*globalPos);
    return menu;
}

// Creates the section in the database first, then brings it into the tree in one of two ways:
// directly, under a parent whose children are known, or together with the parent's whole child
// list when that has not been read.
void DevicesSectionPanel::onCreateSection()
{
    const QModelIndex parent = focusedNode();
    TVSTDvsRecord* r = m_treeModel->record(parent);
    if (!r || r->isController())
        return;
    const std::optional<QString> typed = ui::inputText(QStringLiteral("Новый раздел"), QStringLiteral("Укажите название нового раздела"),
                                                       QString(), kSectionNameMax, this);
    // A cancelled dialog and a name of blanks both end as an empty name and create nothing.
    const QString name = typed ? typed->trimmed().left(kSectionNameMax) : QString();
    if (name.isEmpty())
        return;
    const QPersistentModelIndex parentIndex(parent);
    qint64 id = 0;
    try {
        id = CreateSection(db(), name, r->sectionId);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не создан."), e);
        return;
    }
    r = m_treeModel->record(parentIndex);
    // An unread parent that may have children must not get the new node by hand: marking it loaded
    // would keep loadChildren from reading the others. The new section then comes from the
    // database together with them.
    const bool addNow = r->loaded || !r->mayHaveChildren();
    if (!r->isTop())
        r->hasDir = true;
    QModelIndex created;
    if (addNow) {
        TVSTDvsRecord n;
        n.name = name;
        n.sectionId = id;
        n.parentId = r->sectionId;
        n.loaded = true;
        r->loaded = true;
        created = m_treeModel->addChild(parentIndex, n);
    }
    try {
        tree->expand(parentIndex);
        // Needed besides expand(), which emits nothing for a node that is already expanded.
        loadChildren(parentIndex);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не открыт."), e);
    }
    // The section came in with the parent's children, so it is looked up by its new id.
    if (!created.isValid())
        created = m_treeModel->find([id](const TVSTDvsRecord& x) { return !x.isController() && x.sectionId == id; });
    if (created.isValid())
        selectNode(created);
}

void DevicesSectionPanel::onDeleteSection()
{
    const QModelIndex index = focusedNode();
    const TVSTDvsRecord* r = m_treeModel->record(index);
    if (!r || r->isController())
        return;
    if (r->isTop()) {
        ui::message(QStringLiteral("Нельзя удалять корневой раздел"), QStringLiteral("Внимание"), ui::Icon::Warning,
                    {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    SectionDeleteResult result;
    // The database call decides whether the section is empty, not the tree, whose node may not
    // have been read yet.
    try {
        result = DeleteSection(db(), r->sectionId, r->parentId);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не удален."), e);
        return;
    }
    if (result == SectionDeleteResult::NotEmpty) {
        ui::message(QStringLiteral("Нельзя удалять не пустые разделы"), QStringLiteral("Внимание"), ui::Icon::Warning,
                    {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    // Taken before removeNode, after which index no longer refers to the section; the parent then
    // gets the focus.
    const QPersistentModelIndex parent(index.parent());
    m_treeModel->removeNode(index);
    // hasDir is worked out from the children left: if one controller and no section remain, it
    // becomes false. The top node is left out, as in onCreateSection.
    if (TVSTDvsRecord* p = m_treeModel->record(parent); p && !p->isTop()) {
        bool dirs = false;
        for (int i = 0; i < m_treeModel->rowCount(parent); ++i)
            dirs = dirs || !m_treeModel->record(m_treeModel->index(i, 0, parent))->isController();
        p->hasDir = dirs;
    }
    selectNode(parent);
}

void DevicesSectionPanel::onRenameSection()
{
    const QModelIndex index = focusedNode();
    const TVSTDvsRecord* r = m_treeModel->record(index);
    if (!r || r->isController() || r->isTop())
        return;
    const std::optional<QString> typed = ui::inputText(QStringLiteral("Переименовать раздел"),
                                                       QStringLiteral("Укажите новое название раздела"), r->name,
                                                       kSectionNameMax, this);
    const QString name = typed ? typed->trimmed().left(kSectionNameMax) : QString();
    if (name.isEmpty())
        return;
    try {
        RenameSection(db(), r->sectionId, name);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не переименован."), e);
        return;
    }
    selectNode(m_treeModel->renameNode(index, name));
}

// The database is changed first, and a failure there leaves the tree as it was. Then the node
// follows, hasDvs is corrected for the target and the old section, and the controller is focused
// at its new place.
void DevicesSectionPanel::onMoveController(const QModelIndex& node, const QModelIndex& target)
{
    const TVSTDvsRecord* d = m_treeModel->record(node);
    TVSTDvsRecord* t = m_treeModel->record(target);
    if (!d || !t || !DropAccepted(*d, *t) || operatorType() != 1)
        return;
    const QPersistentModelIndex targetIndex(target);
    const qint64 from = d->parentId;
    const QPersistentModelIndex fromIndex(node.parent());
    bool targetWasEmpty = false;
    try {
        targetWasEmpty = MoveControllerToSection(db(), d->dvsId, from, t->sectionId);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Контроллер не перемещен."), e);
        return;
    }
    // Copied now: d belongs to the node that is removed or moved below, and the id is needed
    // afterwards to find it.
    const QString id = d->dvsId;
    t = m_treeModel->record(targetIndex);
    if (targetWasEmpty || !t->loaded) {
        // The target reads its children again when it opens; the node goes with them.
        m_treeModel->removeNode(node);
        m_treeModel->setLoaded(targetIndex, false);
    } else {
        m_treeModel->moveNode(node, targetIndex);
    }
    t = m_treeModel->record(targetIndex);
    t->hasDvs = true;
    // The old section keeps hasDvs only while a controller is left among its children; when its
    // one controller moves out, the flag turns false.
    if (TVSTDvsRecord* old = m_treeModel->record(fromIndex); old && !old->isTop()) {
        bool dvs = false;
        for (int i = 0; i < m_treeModel->rowCount(fromIndex); ++i)
            dvs = dvs || m_treeModel->record(m_treeModel->index(i, 0, fromIndex))->isController();
        old->hasDvs = dvs;
    }
    try {
        // Reads the target again if it was marked unread above.
        loadChildren(targetIndex);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Раздел не открыт."), e);
    }
    tree->expand(targetIndex);
    const QModelIndex moved = m_treeModel->find([&id](const TVSTDvsRecord& x) { return x.dvsId == id; });
    if (moved.isValid())
        selectNode(moved);
}

// ---- commands ----------------------------------------------------------------------------------

void DevicesSectionPanel::onSectionGroup(GroupOperation op)
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || r->isController())
        return;
    OpenGroupOperation(op, r->sectionId, this, m_db);
}

// Section 0 stands for all controllers here. A mode change can alter the states in the table, so
// the table is read again; after a full load, or when the operation did not run, it is left alone.
void DevicesSectionPanel::onAllGroup(GroupOperation op)
{
    const bool ran = OpenGroupOperation(op, 0, this, m_db);
    if (ran && op != GroupOperation::FullLoad && !treeViewShown())
        FillDeviceTable(QString(), true);
}

void DevicesSectionPanel::onSyncStatus() { ShowSyncStatus(this); }

namespace {

ServiceTaskRunner defaultTaskRunner()
{
    return [](const QString& command, int timeout) { return vessar::session::ServerTaskDialog::run(command, timeout); };
}

} // namespace

// mode is 0 to 2 in the order of buildMenus and itemText is the caption chosen there, so changing
// that order changes what is sent.
void DevicesSectionPanel::onDeviceMode(int mode, const QString& itemText)
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || !r->isController())
        return;
    try {
        SetControllerMode(r->dvsId, r->vtype, mode, itemText);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Изменение режима не записано в журнал."), e);
    }
}

void DevicesSectionPanel::onDeviceFullLoad()
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || !r->isController())
        return;
    try {
        RequestControllerFullLoad(r->dvsId, r->vtype);
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Полная загрузка не запрошена."), e);
    }
}

void DevicesSectionPanel::onDeviceClearReenter()
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || !r->isController())
        return;
    try {
        ClearRepeatPasses(r->dvsId, r->vtype, false, m_runTask ? m_runTask : defaultTaskRunner());
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Сброс повторных проходов не записан в журнал."), e);
    }
}

void DevicesSectionPanel::onDeviceTestSignal()
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (r && r->isController())
        SendTestSignal(r->dvsId, r->vtype);
}

// The address is taken from the label of the extra page, macLabels[2], and the type from the view
// that is shown. Tree records hold the type as a number and grid cells as text, hence the
// conversion.
void DevicesSectionPanel::onExtraCommand()
{
    QString vtype;
    if (treeViewShown()) {
        const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
        vtype = r ? QString::number(r->vtype) : QString();
    } else {
        vtype = grid->Cells(ColType, grid->Row());
    }
    try {
        ExecuteExtraCommand(pager->macLabels[2]->text(), vtype, pager->extraCommandList->currentIndex(),
                            m_runTask ? m_runTask : defaultTaskRunner());
    } catch (const std::exception& e) {
        showDbError(QStringLiteral("Команда не выполнена."), e);
    }
}

// ---- the live poll -----------------------------------------------------------------------------

void DevicesSectionPanel::applyPageAction(int action)
{
    // modeCover also serves as the memory of the last action: callers pass its hidden flag to
    // PageActionForState. An action that changes the pages without setting it would mislead the
    // next decision. None leaves the pages as they are.
    switch (static_cast<PageAction>(action)) {
    case PageAction::None: break;
    case PageAction::EnablePages:
        pager->EnableAddressEditors(true);
        pager->modeCover->hide();
        pager->extraCover->hide();
        pager->EnableSchemeMembershipEditors(true);
        break;
    case PageAction::DisablePages:
        pager->EnableAddressEditors(false);
        pager->modeCover->show();
        pager->extraCover->show();
        pager->EnableSchemeMembershipEditors(false);
        break;
    // The CAN pair moves the two covers in opposite ways and switches the MAC labels; the address
    // and scheme editors are not touched.
    case PageAction::CanOnline:
        pager->setMacLabelsEnabled(true);
        pager->modeCover->hide();
        pager->extraCover->show();
        break;
    case PageAction::CanOffline:
        pager->setMacLabelsEnabled(false);
        pager->modeCover->show();
        pager->extraCover->hide();
        break;
    }
}

// One tick serves one of three: the table when it is on screen with data rows, the tree when the
// pager is on screen too, or else the live plan if the monitoring section is visible. isVisible
// fits here, unlike in treeViewShown, because a view off screen needs no polling. Failures are
// logged, not shown, so a broken link does not open a message box every 3 s.
void DevicesSectionPanel::wathdogTimer()
{
    if (vessar::session::state().dbLost())
        return;
    try {
        if (isVisible() && gridPanel->isVisible() && grid->RowCount() > 1) {
            pollTable();
        } else if (isVisible() && treePanel->isVisible() && pager->isVisible()) {
            pollTree();
        } else {
            auto* frame = vessar::mainwindow::MainWindow::of(this);
            if (frame && frame->visibleSection() == vessar::mainwindow::SectionNumber(vessar::mainwindow::Section::Monitoring))
                PollLivePlan(db());
        }
    } catch (const std::exception& e) {
        // The next tick tries again; a lost link has already reached the recovery (DbQuery).
        qCWarning(lcDevices) << "state poll tick skipped:" << e.what();
    }
}

// Polls the rows in view instead of the whole table, and writes only the cells whose text has
// changed.
void DevicesSectionPanel::pollTable()
{
    // rowAt counts data rows from 0 while the grid counts the header as row 0, so 1 is added: view
    // row 4 is grid row 5. With no row at the top rowAt gives -1, the sum is 0, and the call below
    // uses 1 instead.
    const int top = grid->rowAt(0) + 1;
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    const auto [first, last] = RowsInView(top < 1 ? 1 : top, grid->viewport()->height() + grid->horizontalHeader()->height(),
                                          grid->horizontalHeader()->height(), rowHeight, grid->RowCount() - 1);
    QStringList ids;
    for (int r = first; r <= last; ++r)
        ids << RemoveColons(grid->Cells(ColMac, r));
    // Queried before BeginUpdate, so a failed query leaves no update open.
    const QVector<PolledState> states = PollControllers(db(), ids);
    const bool brask = vessar::session::state().workstation().Brask1507Mode;
    grid->BeginUpdate();
    for (const PolledState& s : states) {
        // ids begins with row first, so the position in ids gives the row: with first 5, position
        // 2 is row 7. An id not in the list has position -1, which gives 4, and is skipped.
        const int row = first + static_cast<int>(ids.indexOf(s.id));
        if (row < first)
            continue;
        const QString text = ControllerStateText(s.stat);
        // The pages follow for the focused row alone, and only when its state text has changed.
        if (text != grid->Cells(ColState, row)) {
            grid->SetCells(ColState, row, text);
            if (row == grid->Row())
                applyPageAction(static_cast<int>(PageActionForState(s.id, s.stat, !pager->modeCover->isHidden())));
        }
        const QString labels = ControllerInputLabels(s.stat, s.ctr, brask);
        if (labels != grid->Cells(ColInputs, row))
            grid->SetCells(ColInputs, row, labels);
    }
    grid->EndUpdate();
}

// Unlike pollTable, this applies the action at every successful poll, as there is no stored state
// text to compare with. No answer for the controller leaves the pages as they are.
void DevicesSectionPanel::pollTree()
{
    const TVSTDvsRecord* r = m_treeModel->record(focusedNode());
    if (!r || !r->isController())
        return;
    const QVector<PolledState> states = PollControllers(db(), {r->dvsId});
    if (states.isEmpty())
        return;
    // The same rule as the table's, CAN devices included.
    applyPageAction(static_cast<int>(PageActionForState(states.first().id, states.first().stat, !pager->modeCover->isHidden())));
}

} // namespace vessar::devices
