/*
 * Builds the controls beside a monitoring panel and carries the operator's screen layout between
 * the widgets and the database. Saving gathers the widget state into a MonitoringLayout, encodes
 * it as text and stores it under the operator's login; at start the text is loaded, decoded and
 * applied step by step. Plans and photo monitor are reached through hooks that may be empty, so
 * each is tested before its call. The Created window hook builds the controls and the later Shown
 * hook finds them again by object name to apply the layout.
 */
#include "monitoring/ui/monitoringtoolbar.h"
#include "monitoring/ui/buttonproperties.h"

#include "monitoring/ui/confirmdialog.h"
#include "monitoring/ui/filterpanel.h"
#include "monitoring/ui/gridcolumnstate.h"
#include "monitoring/ui/toolbarbutton.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/monitoringfilter.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/log.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "platform/dialogs/messages.h"
#include "mainwindow/ui/mainwindow.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"
#include "session/linkmonitor.h"
#include "mainwindow/ui/sectionregistry.h"
#include "platform/db/operatorerror.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace vessar::session;

namespace vessar::monitoring {

namespace {

// Upper limit, in milliseconds, of applyLayout's wait for the event link; one value shared by all
// toolbars.
int g_startWaitMs = 5000;

// May return nullptr, and both callers allow for it: currentLayout then records the menu as
// pinned, applyLayout leaves the pin alone.
QCheckBox* menuPinBox(QWidget* mainWindow)
{
    vessar::mainwindow::MainWindow* frame = vessar::mainwindow::MainWindow::of(mainWindow);
    return frame ? frame->menuPinBox() : nullptr;
}

} // namespace

void MonitoringToolbar::setStartWaitMs(int ms) { g_startWaitMs = ms; }

// The panel is the QObject parent, so the controls are destroyed with it and need no owner of
// their own.
MonitoringToolbar::MonitoringToolbar(MonitoringPanel* panel) : QObject(panel), m_panel(panel)
{
    // of() looks for exactly this name among the panel's direct children; a change here alone
    // would make it return nullptr, and the saved layout would no longer be applied at start.
    setObjectName(QStringLiteral("MonitoringControls"));
    QWidget* bar = panel->toolBar;
    clearGridButton = MakeToolBarButton(bar, "AdvToolBarButton6", QStringLiteral("Очистить таблицу"), QStyle::SP_DialogResetButton);
    filterSetupButton = MakeToolBarButton(bar, "AdvToolBarButton7", QStringLiteral("Настроить фильтр"), QStyle::SP_FileDialogDetailedView);
    applyFilterButton = MakeToolBarButton(bar, "AdvToolBarButton8", QStringLiteral("Применить фильтр"), QStyle::SP_DialogApplyButton);
    // A checkable button flips itself on a click before the handler runs; onApplyFilter then sets
    // the check again from the session flag, so the flag decides and the two can't drift apart.
    applyFilterButton->setCheckable(true);
    photoMonitorButton = MakeToolBarButton(bar, "AdvToolBarButton20", QStringLiteral("Открыть фотомонитор"), QStyle::SP_FileDialogContentsView);
    // The tag carries a pending request: 1 means the photo monitor is to open once monitoring has
    // been welcomed, 0 that nobody is waiting for it.
    photoMonitorButton->setProperty(kTagProperty, 0);
    videoMonitorButton = MakeToolBarButton(bar, "AdvToolBarButton45", QStringLiteral("Открыть видеомонитор"), QStyle::SP_MediaPlay);
    // Offered where the installation has a camera with a stream address (fb_cms), else hidden:
    // a hidden button would leave the video monitor out of the operator's reach.
    videoMonitorButton->setVisible(vessar::session::state().workstation().VideoMonitorAvailable);
    videoMonitorButton->setEnabled(vessar::session::state().workstation().VideoMonitorAvailable);
    saveLayoutButton = MakeToolBarButton(bar, "AdvToolBarButton51", QStringLiteral("Запомнить расположение элементов (Alt+Ctrl+F)"),
                                    QStyle::SP_DialogSaveButton);
    saveLayoutMenu = new QMenu(bar);
    saveLayoutMenu->setObjectName(QStringLiteral("PopupMenu3"));
    QAction* reset = saveLayoutMenu->addAction(QStringLiteral("Сбросить"));
    reset->setObjectName(QStringLiteral("AltCtrlF1"));
    saveLayoutButton->setMenu(saveLayoutMenu);
    // With this mode a click on the button itself saves, and only its arrow opens the menu with
    // the reset.
    saveLayoutButton->setPopupMode(QToolButton::MenuButtonPopup);
    setFilterButton(false);

    if (auto* lay = qobject_cast<QHBoxLayout*>(bar->layout())) {
        // The buttons follow the start button in the order of the list: with monitoringButton at
        // index 0 they take 1 to 6. indexOf gives -1 for a widget that is not in the layout, and
        // the row would then begin at 0.
        int at = lay->indexOf(panel->monitoringButton) + 1;
        for (QToolButton* b : {clearGridButton, filterSetupButton, applyFilterButton, photoMonitorButton,
                               videoMonitorButton, saveLayoutButton})
            lay->insertWidget(at++, b);
    }
    connect(clearGridButton, &QToolButton::clicked, this, &MonitoringToolbar::onClearGrid);
    connect(filterSetupButton, &QToolButton::clicked, this, &MonitoringToolbar::onFilterSetup);
    connect(applyFilterButton, &QToolButton::clicked, this, &MonitoringToolbar::onApplyFilter);
    connect(photoMonitorButton, &QToolButton::clicked, this, &MonitoringToolbar::onPhotoMonitor);
    connect(videoMonitorButton, &QToolButton::clicked, this, &MonitoringToolbar::onVideoMonitor);
    connect(saveLayoutButton, &QToolButton::clicked, this, [this] { onSaveLayout(); });
    connect(reset, &QAction::triggered, this, [this] { onResetLayout(); });

    // The filter panel goes directly under the toolbar. Where the panel's layout is not a
    // QVBoxLayout it is still created, since the handlers use m_filter without a test.
    m_filter = new FilterPanel(panel);
    if (auto* vlay = qobject_cast<QVBoxLayout*>(panel->layout()))
        vlay->insertWidget(vlay->indexOf(bar) + 1, m_filter);
    m_filter->syncLiveState();
}

// Searches direct children only, so an object of the same name deeper in the panel is not taken
// for the controls.
MonitoringToolbar* MonitoringToolbar::of(const QWidget* panel)
{
    return panel ? panel->findChild<MonitoringToolbar*>(QStringLiteral("MonitoringControls"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

QWidget* MonitoringToolbar::mainWindow() const { return m_panel ? m_panel->window() : nullptr; }

// Keeps check, image (10 pressed, 11 released) and tooltip in step; the tooltip names what the
// next click will do. setChecked does not emit clicked, so this can't call onApplyFilter again.
void MonitoringToolbar::setFilterButton(bool on)
{
    applyFilterButton->setChecked(on);
    applyFilterButton->setProperty(kImageProperty, on ? 10 : 11);
    applyFilterButton->setToolTip(on ? QStringLiteral("Отменить фильтр") : QStringLiteral("Применить фильтр"));
}

void MonitoringToolbar::onClearGrid()
{
    m_panel->eventGrid->Clear();
    m_panel->photoView->clearPicture();
    if (monitoringControlHooks().clearPhotoView)
        monitoringControlHooks().clearPhotoView();
}

// Unlike the other callers it passes true to loadControllers, which also brings up the panel. A
// failed read ends in a message here, because an exception must not leave a Qt slot.
void MonitoringToolbar::onFilterSetup()
{
    try {
        WithLinkHook([this] { m_filter->loadControllers(true); });
    } catch (const vessar::db::DbError& e) {
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список контроллеров фильтра не прочитан")), m_panel);
    }
}

void MonitoringToolbar::onApplyFilter()
{
    // A reference into the session state, so the flip changes the shared flag itself. From false,
    // a click gives true, a pressed button with image 10 and the tooltip for cancelling.
    bool& on = vessar::session::state().workstation().MonitoringFilterOn;
    on = !on;
    setFilterButton(on);
}

// Opens the photo monitor at once when monitoring runs. Otherwise it offers to start monitoring
// and only leaves a request in the button's tag; the welcomed hook set in
// RegisterMonitoringControls does the opening later.
void MonitoringToolbar::onPhotoMonitor()
{
    // Drops a request left by an earlier click, so that answering No can't be followed by the
    // monitor opening at some later welcome.
    photoMonitorButton->setProperty(kTagProperty, 0);
    if (m_panel->monitoringImage() == kMonitoringRunningImage) {
        if (monitoringControlHooks().openPhotoMonitor)
            monitoringControlHooks().openPhotoMonitor();
        return;
    }
    const vessar::ui::Button b = vessar::ui::message(
        QStringLiteral("Для открытия фотомонитора необходимо запустить мониторинг.\r\nЗапустить мониторинг?"),
        QStringLiteral("Ошибка"), vessar::ui::Icon::Question, {vessar::ui::Button::Yes, vessar::ui::Button::No},
        vessar::ui::Button::Yes, m_panel);
    if (b != vessar::ui::Button::Yes)
        return;
    // Set before the toggle, so the welcomed hook finds the request however soon it runs.
    photoMonitorButton->setProperty(kTagProperty, 1);
    if (EventLink* link = m_panel->eventLink())
        link->toggleMonitoring();
}

void MonitoringToolbar::onVideoMonitor()
{
    if (monitoringControlHooks().openVideoMonitor)
        monitoringControlHooks().openVideoMonitor();
}

// Not a plain read: the filter's controller list is refilled on the way, which can throw DbError.
// A caller has to catch it, as onSaveLayout does.
MonitoringLayout MonitoringToolbar::currentLayout()
{
    const MonitoringControlHooks& h = monitoringControlHooks();
    MonitoringLayout l;
    l.planPage = h.planPage ? h.planPage() : 0;
    l.pagerHeight = h.pagerHeight ? h.pagerHeight() : 0;
    l.photoPanelWidth = m_panel->photoPanel->width();
    l.monitoringRunning = m_panel->monitoringImage() == kMonitoringRunningImage;
    // The screen size is saved with the layout so that applyLayout can scale the photo monitor's
    // window to a different screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        l.screenWidth = s->geometry().width();
        l.screenHeight = s->geometry().height();
    }
    if (h.photoMonitorState) {
        // An empty optional means there is no photo monitor to describe; photoMonitorShown and its
        // layout then keep their defaults.
        if (const std::optional<PhotoMonitorLayout> pm = h.photoMonitorState()) {
            l.photoMonitorShown = true;
            l.photoMonitor = *pm;
        }
    }
    l.filterOn = vessar::session::state().workstation().MonitoringFilterOn;
    // Line 2 from the list as FilterDeviceSet stands (refilled, the panel stays as it is).
    m_filter->loadControllers(false);
    const QString excluded = ExcludedControllersText(m_filter->items());
    QStringList parts;
    // Cuts the text into pieces of six characters, one per controller. The bound i + 6 drops an
    // incomplete tail: 14 characters give the pieces at 0 and 6, and the last two are ignored.
    for (qsizetype i = 0; i + 6 <= excluded.size(); i += 6)
        parts << excluded.mid(i, 6);
    // Set even when the list is empty, which says that nothing is left out; an unset value makes
    // applyLayout skip the controllers altogether.
    l.excludedControllers = parts;
    l.entryTicked = m_filter->directionList->item(0)->checkState() == Qt::Checked;
    l.exitTicked = m_filter->directionList->item(1)->checkState() == Qt::Checked;
    for (int i = 0; i < 8; ++i)
        l.conditions[size_t(i)] = FilterConditionLayout{m_filter->conditionBoxes[i]->isChecked(), m_filter->conditionEdits[i]->text()};
    l.gridColumns = GridColumnState(*m_panel->eventGrid);
    QCheckBox* pin = menuPinBox(mainWindow());
    l.menuPinned = pin ? pin->isChecked() : true;
    return l;
}

// Reading the widgets, encoding and storing share one try block, so a DbError from any of them
// ends in the same message and false.
bool MonitoringToolbar::onSaveLayout()
{
    try {
        // The text is complete before the store begins. If the controller list can't be read,
        // nothing has been written and the earlier layout stands.
        const QString text = WithLinkHook([this] { return EncodeMonitoringLayout(currentLayout()); });
        // A result of 0 is taken to mean that no account matched the login, and is reported apart
        // from a database error.
        if (WithLinkHook([&text] { return StoreLayoutText(pFIBDatabase1(), vessar::session::state().operatorLogin(), text); }) == 0) {
            vessar::ui::error(QString::fromUtf8(kLayoutNoAccountText), m_panel);
            return false;
        }
    } catch (const vessar::db::DbError& e) {
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Расположение элементов не сохранено, сохраненное ранее не изменено")),
                          m_panel);
        return false;
    }
    vessar::ui::info(QString::fromUtf8(kLayoutSavedText), m_panel);
    return true;
}

// Stores an empty text in place of the layout. The widgets on screen stay as they are; the effect
// comes at the next start, where ApplySavedLayoutAtStart returns early on an empty text.
bool MonitoringToolbar::onResetLayout()
{
    try {
        if (WithLinkHook([] { return StoreLayoutText(pFIBDatabase1(), vessar::session::state().operatorLogin(), QString()); }) == 0) {
            vessar::ui::error(QString::fromUtf8(kLayoutResetNoAccountText), m_panel);
            return false;
        }
    } catch (const vessar::db::DbError& e) {
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Расположение элементов не сброшено, сохраненное ранее не изменено")),
                          m_panel);
        return false;
    }
    vessar::ui::info(QString::fromUtf8(kLayoutResetText), m_panel);
    return true;
}

// The shortcut belongs to the main window, so it can fire while another section is in front; the
// visibility test keeps it from saving then.
void MonitoringToolbar::onLayoutHotKey()
{
    if (m_panel && m_panel->isVisible())
        onSaveLayout();
}

// The order of the steps matters. Monitoring has to run before the photo monitor is opened, or
// onPhotoMonitor would ask the operator instead, and the photo monitor has to be there before its
// cells and window are set. A step that fails shows a message and the following ones still run.
// Optional fields that are unset leave their widgets untouched.
void MonitoringToolbar::applyLayout(const MonitoringLayout& l, QWidget* mainWin)
{
    const MonitoringControlHooks& h = monitoringControlHooks();
    // 1-2: the live plans.
    if (h.setPlanPage && h.planPageCount && l.planPage <= h.planPageCount() - 1)
        h.setPlanPage(l.planPage);
    // Limits the saved height to the panel's present one less 65: with a panel 700 high, a saved
    // 800 becomes 635 and a saved 300 stays.
    if (h.setPagerHeight)
        h.setPagerHeight(qMin(l.pagerHeight, m_panel->height() - 65));
    // 3: the photo panel.
    m_panel->setPhotoPanelWidth(qMax(1, qMin(l.photoPanelWidth, m_panel->gridSplitter->width() - 34)));
    // 4: monitoring.
    if (l.monitoringRunning) {
        EventLink* link = m_panel->eventLink();
        // toggleMonitoring switches either way, so it is called only when the link is neither
        // connected nor past its stopped image; otherwise it could stop a start already under way.
        if (link && !link->EventClientConnected() && link->monitoringImage() == kMonitoringStoppedImage)
            link->toggleMonitoring();
        QElapsedTimer waited;
        waited.start();
        // Waits in slices of 20 ms, each in a nested event loop, so that the connection and the
        // window go on being served; a plain sleep would hold up the very events awaited. The wait
        // ends on connection or at the limit, and is skipped without a link. Other handlers can
        // run meanwhile.
        while (link && !link->EventClientConnected() && waited.elapsed() < g_startWaitMs) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!link || !link->EventClientConnected())
            vessar::ui::message(QString::fromUtf8(kMonitoringStartFailedText), QStringLiteral("Ошибка"),
                                vessar::ui::Icon::Critical, {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, m_panel);
    }
    // 5: the photo monitor.
    if (l.photoMonitorShown && m_panel->monitoringImage() == kMonitoringRunningImage)
        onPhotoMonitor();
    // 6-7: its options, cells and window, scaled to this screen.
    if (h.photoMonitorState && h.applyPhotoMonitor && h.photoMonitorState()) {
        // Each axis has its own factor, so a screen of another shape changes width and height
        // differently; with no screen known both stay 1.0.
        double sx = 1.0, sy = 1.0;
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            sx = LayoutScale(s->geometry().width(), l.screenWidth);
            sy = LayoutScale(s->geometry().height(), l.screenHeight);
        }
        PhotoMonitorLayout pm = l.photoMonitor;
        // Values up to 9 pass unchanged; 10 and above fall back to 0.
        if (pm.extraLine >= 10)
            pm.extraLine = 0;
        // Rights are checked against the present session, not the one that saved the layout. For
        // operator type 3 a denial under either 0 or 1 is enough. A refused cell is emptied rather
        // than removed, so the others keep their places.
        for (QString& cell : pm.cells) {
            if (cell.isEmpty())
                continue;
            if (!vessar::session::DeviceAllowed(cell)
                || (vessar::session::state().operatorType() == 3 && (vessar::session::ObserverDenied(0, cell) || vessar::session::ObserverDenied(1, cell))))
                cell.clear();
        }
        // Rounds to the nearest whole pixel instead of cutting off: a width of 801 at a factor of
        // 1.5 is 1201.5 and becomes 1202.
        pm.width = int(std::lround(pm.width * sx));
        pm.left = int(std::lround(pm.left * sx));
        pm.height = int(std::lround(pm.height * sy));
        pm.top = int(std::lround(pm.top * sy));
        h.applyPhotoMonitor(pm);
    }
    // 8: the filter switch.
    if (l.filterOn) {
        // Only ever switches the filter on; a layout saved with it off leaves the flag as it
        // stands.
        vessar::session::state().workstation().MonitoringFilterOn = true;
        setFilterButton(true);
    }
    // 9: the controllers left out.
    if (l.excludedControllers) {
        try {
            // The list has to be filled first, since unticking works on the items present in it.
            WithLinkHook([this] { m_filter->loadControllers(false); });
            QList<FilterListItem> items = m_filter->items();
            UntickExcluded(items, *l.excludedControllers);
            m_filter->setItems(items);
            // The set must follow the ticks: loadControllers takes the ticks from FilterDeviceSet,
            // so without this line the next refill would bring the excluded controllers back.
            MonitoringFilter().FilterDeviceSet = DeviceSetFromItems(items);
        } catch (const vessar::db::DbError& e) {
            vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Фильтр контроллеров из сохраненного расположения не применен")),
                              m_panel);
        }
    }
    // 10: the direction.
    if (l.entryTicked && !*l.entryTicked)
        m_filter->directionList->item(0)->setCheckState(Qt::Unchecked);
    // As with the entry, only a saved false has an effect; an unset or true value leaves the tick
    // as it is.
    if (l.exitTicked && !*l.exitTicked)
        m_filter->directionList->item(1)->setCheckState(Qt::Unchecked);
    // 11: the conditions.
    for (int i = 0; i < 8; ++i) {
        const auto& c = l.conditions[size_t(i)];
        // Text is saved for all eight conditions but brought back only for ticked ones; the others
        // keep what their fields hold.
        if (c && c->ticked) {
            m_filter->conditionBoxes[i]->setChecked(true);
            m_filter->conditionEdits[i]->setText(c->text);
        }
    }
    m_filter->syncLiveState();
    // 12: the grid's columns and their menu.
    if (l.gridColumns && !l.gridColumns->isEmpty() && ApplyGridColumnState(*m_panel->eventGrid, *l.gridColumns)) {
        // The menu's ticks are set from the grid after the change. Each action carries its column
        // number as data and is ticked when that column is shown.
        for (QAction* a : m_panel->columnMenu->actions())
            a->setChecked(!m_panel->eventGrid->IsHiddenColumn(a->data().toInt()));
    }
    // 13: the menu pin.
    if (l.menuPinned) {
        if (QCheckBox* pin = menuPinBox(mainWin))
            pin->setChecked(*l.menuPinned);
    }
}

// Does nothing unless the window is a MainWindow, a layout is stored and menu group 2 is visible,
// so an operator without that group is not taken into the section.
void ApplySavedLayoutAtStart(QWidget* mainWindow)
{
    auto* form = qobject_cast<vessar::mainwindow::MainWindow*>(mainWindow);
    if (!form)
        return;
    const QString text = WithLinkHook([] { return LoadLayoutText(pFIBDatabase1(), vessar::session::state().operatorLogin()); });
    if (text.isEmpty() || !form->sectionMenu()->IsGroupVisible(2))
        return;
    form->showSectionPanel(vessar::mainwindow::Section::Monitoring);
    // The menu is moved by hand to group 2, item 0, to match the section being opened.
    form->sectionMenu()->OpenGroup(2);
    form->sectionMenu()->SetSelectedItem(2, 0);
    form->openSection(vessar::mainwindow::Section::Monitoring);
    // Looked up after the section has been opened; from there the controls are found through the
    // panel and may be missing if none were built for it.
    auto* panel = qobject_cast<MonitoringPanel*>(form->sectionPanel(vessar::mainwindow::Section::Monitoring));
    if (!panel)
        return;
    if (MonitoringToolbar* controls = MonitoringToolbar::of(panel))
        controls->applyLayout(DecodeMonitoringLayout(text), form);
}

// Has to run before the main window is created, since it only registers hooks for the window's
// Created and Shown moments.
void RegisterMonitoringControls()
{
    monitoringHooks().reciveconfirm = [](const QString& frame) { reciveconfirm(frame); };
    mainwindow::RegisterWindowHook(mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        MonitoringPanel* panel = MonitoringPanel::of(mainWindow);
        if (!panel)
            return;
        auto* controls = new MonitoringToolbar(panel);
        // The hooks below are kept outside the window and can outlive it. The guard turns null
        // when the controls are destroyed, and the hooks then do nothing.
        QPointer<MonitoringToolbar> guard(controls);
        SetConfirmWindowOwner(mainWindow);
        mainwindow::MainWindow* frame = mainwindow::MainWindow::of(mainWindow);
        // With the controls as receiver, Qt drops the connection when they are destroyed.
        if (QShortcut* key = frame ? frame->layoutHotKey() : nullptr)
            QObject::connect(key, &QShortcut::activated, controls, &MonitoringToolbar::onLayoutHotKey);
        ConfirmHooks& h = confirmHooks();
        // Asks for the current link at each send instead of keeping one, and returns false when
        // there is none.
        h.send = [](const QString& frame) {
            EventLink* link = EventLink::current();
            return link && link->sendEventFrame(frame);
        };
        h.filterList = [guard]() -> QList<FilterListItem> {
            if (!guard)
                return {};
            FilterPanel* filter = guard->filterPanel();
            // The list is filled when the operator opens the filter; a request that comes before
            // finds its controller's name there all the same (the ticks follow the filter's set).
            if (filter->items().isEmpty()) {
                // A failed read is only logged, so the confirmation goes on with whatever the list
                // holds, possibly nothing.
                try {
                    WithLinkHook([filter] { filter->loadControllers(false); });
                } catch (const vessar::db::DbError& e) {
                    qCWarning(lcMonitoring) << "controller list for a confirmation not read:" << e.message();
                }
            }
            return filter->items();
        };
        // Fills the handler only if it has been emptied since registration; one set in between is
        // kept.
        if (!monitoringHooks().reciveconfirm)
            monitoringHooks().reciveconfirm = [](const QString& frame) { reciveconfirm(frame); };
        // After the welcome: the photo monitor opens when its button asked for it.
        monitoringHooks().welcomed = [guard] {
            // The property name has to match kTagProperty, under which onPhotoMonitor leaves its
            // request. The tag is cleared before opening, so a later welcome, after a reconnection
            // for example, does not open the monitor again.
            if (guard && guard->photoMonitorButton->property("tag").toInt() == 1) {
                guard->photoMonitorButton->setProperty("tag", 0);
                if (monitoringControlHooks().openPhotoMonitor)
                    monitoringControlHooks().openPhotoMonitor();
            }
        };
    });
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Shown, [](QWidget* mainWindow) {
        ApplySavedLayoutAtStart(mainWindow);
    });
}

} // namespace vessar::monitoring
