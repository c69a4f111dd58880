/*
 * Shows the site plans as tabs, with live icons for controllers, sub-devices, cameras and fire
 * panels laid over each plan picture. rebuildFrom turns a loaded PlanSet into pages and keeps the
 * labels in per-page maps by kind and id; later state changes, hints and commands find their icon
 * through those maps. Context menus note the clicked icon's id in a member, and their actions pass
 * it to the device commands or to the control hooks. installHooks makes the pager reachable for
 * polling, event and control code, which act on whatever pages are current.
 */
#include "monitoring/ui/liveplanpager.h"

#include "devices/directcommands.h"
#include "devices/ui/devicesregister.h"
#include "mainwindow/ui/mainwindow.h"
#include "monitoring/log.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/planiconcommands.h"
#include "monitoring/planstore.h"
#include "monitoring/ui/planpictures.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/sessionstate.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>

namespace vessar::monitoring {

namespace {

// How long a hint stays on the plan, in milliseconds; showing another hint for the same controller
// starts the time anew.
constexpr int kHintMs = 2000;
} // namespace

// The context menus are built once and shared by all icons, so their actions capture no id: they
// read the m_menu... members, which the icon's context-menu handler must set before it pops the
// menu up. The last step builds an empty plan set, so the pager has a page from the start.
LivePlanPager::LivePlanPager(QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("AdvOfficePager_Monitor"));
    setDocumentMode(true);

    iconMenu = new QMenu(this);
    iconMenu->setObjectName(QStringLiteral("PopupMenu2"));
    pushAction = iconMenu->addAction(QStringLiteral("Нажать кнопку"));
    connect(pushAction, &QAction::triggered, this, [this] { pushButton(m_menuController); });
    modeMenu = iconMenu->addMenu(QStringLiteral("Перевести в режим"));
    // The position in this array is the mode number handed to setMode: 0, 1 and 2 in the order
    // written. Reordering the captions would change the command behind each item.
    const char* const modes[] = {"контроль", "открыт", "закрыт"};
    for (int m = 0; m < 3; ++m)
        connect(modeMenu->addAction(QString::fromUtf8(modes[m])), &QAction::triggered, this,
                [this, m] { setMode(m_menuController, m); });
    guardMenu = iconMenu->addMenu(QStringLiteral("Охрана"));
    for (const bool on : {true, false}) {
        QAction* a = guardMenu->addAction(on ? QStringLiteral("поставить на охрану") : QStringLiteral("снять с охраны"));
        a->setObjectName(on ? QStringLiteral("N41") : QStringLiteral("N46"));
        connect(a, &QAction::triggered, this, [this, on] {
            // The main panel waits for the controller's answer; the window keeps painting.
            vessar::devices::SetGuard(m_menuController, on, [this](bool busy) {
                // Qt keeps override cursors on a stack, so each busy call with true needs one with
                // false, or the wait cursor stays.
                if (busy)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                else
                    QApplication::restoreOverrideCursor();
                if (auto* frame = vessar::mainwindow::MainWindow::of(this))
                    frame->panelHost->setEnabled(!busy);
            });
        });
    }

    cameraMenu = new QMenu(this);
    cameraMenu->setObjectName(QStringLiteral("PopupMenu6"));
    connect(cameraMenu->addAction(QStringLiteral("Просмотр в режиме реального времени")), &QAction::triggered, this, [this] {
        // The camera and fire panel actions go through optional hooks; with no hook set, the menu
        // item does nothing.
        if (monitoringControlHooks().openLiniaCamera)
            monitoringControlHooks().openLiniaCamera(m_menuCamera, m_menuCameraCaption);
    });
    connect(cameraMenu->addAction(QStringLiteral("Просмотр архива")), &QAction::triggered, this, [this] {
        if (monitoringControlHooks().openLiniaArchive)
            monitoringControlHooks().openLiniaArchive(m_menuCamera);
    });

    firePanelMenu = new QMenu(this);
    firePanelMenu->setObjectName(QStringLiteral("PopupMenu1"));
    connect(firePanelMenu->addAction(QStringLiteral("Запуск пожаротушения в объекте")), &QAction::triggered, this, [this] {
        if (monitoringControlHooks().unitronikExtinguish)
            monitoringControlHooks().unitronikExtinguish(m_menuObject, m_menuObjectHint);
    });
    connect(firePanelMenu->addAction(QStringLiteral("Сброс пожаров, тревог и отмена пусков")), &QAction::triggered, this, [] {
        if (monitoringControlHooks().unitronikReset)
            monitoringControlHooks().unitronikReset();
    });

    // Switching the tab changes which icons are on view, so the device state poll is restarted at
    // once. rebuildFrom blocks this handler while it swaps pages.
    connect(this, &QTabWidget::currentChanged, this, [this](int page) {
        emit pageChanged(page);
        vessar::devices::RestartStatePoll(this);
    });
    rebuildFrom(PlanSet{});
}

LivePlanPager::~LivePlanPager() = default;

// Loads the plans from both database sessions, limited by the operator's controller filter, and
// replaces all pages with the result.
void LivePlanPager::rebuild(vessar::db::Session& main, vessar::db::Session& image)
{
    rebuildFrom(LoadPlanSet(main, image, OperatorControllerFilter()));
}

QWidget* LivePlanPager::buildPage(const QString& caption, const QByteArray& picture, Page& page)
{
    QLabel* label = nullptr;
    QWidget* box = MakePlanPageBox(picture, QSize(1, 1), &label);
    label->setObjectName(QStringLiteral("monitor_picture"));
    // A tooltip on the fresh picture label is taken as the sign that the picture could not be
    // read. It is only logged; the page is still used and its icons are placed as usual.
    if (!label->toolTip().isEmpty())
        qCWarning(lcMonitoring) << "plan picture not readable:" << caption;
    page.picture = label;
    return box;
}

// Creates the icon as a child of the plan picture, so its position is in picture pixels, it
// scrolls with the plan and is deleted with the page. expandedTo takes the larger value per
// dimension and so never shrinks the picture: a 1x1 picture with a 32-pixel icon at (300, 200)
// grows to 332x232.
QLabel* LivePlanPager::placeIcon(QWidget* picture, IconKind kind, const QString& id, const PlanIcon& icon,
                                 const QString& pictureName)
{
    auto* label = new QLabel(picture);
    label->setObjectName(LiveIconName(kind, id));
    const int size = IconSize(kind);
    label->setFixedSize(size, size);
    label->setPixmap(PlanPicture(pictureName));
    label->setScaledContents(true);
    label->setToolTip(icon.hint);
    label->move(icon.left, icon.top);
    // Extend the picture so an icon beyond a missing or small picture still shows.
    picture->resize(picture->size().expandedTo(QSize(icon.left + size, icon.top + size)));
    label->show();
    return label;
}

// Replaces every page in two phases: new pages and icons are made in local lists, then the old
// tabs are deleted and the new ones added. With no plans in the set, one placeholder page without
// icons takes their place, so the pager never ends up without a tab.
void LivePlanPager::rebuildFrom(const PlanSet& set)
{
    // Built aside: the shown pages are replaced only by complete new ones.
    QVector<Page> pages;
    QVector<std::pair<QWidget*, QString>> widgets;
    const PlanModules modules = CurrentPlanModules();
    QVector<PlanPage> plans = set.pages;
    if (plans.isEmpty())
        plans.append({QStringLiteral("Безымянный"), {}, {}});
    for (const PlanPage& plan : plans) {
        Page page;
        QWidget* w = buildPage(plan.name, plan.picture, page);
        pages.append(page);
        widgets.append({w, plan.name});
    }
    // Later labels lie above earlier siblings, so where icons overlap, the kinds at the end of
    // this list cover those before them.
    for (IconKind kind : {IconKind::Controller, IconKind::SubDevice, IconKind::Linia, IconKind::Trassir, IconKind::Unitronik}) {
        for (const PlanIcon& icon : set.icons(kind)) {
            // The plan number is an index into the pages, and icons outside the range are dropped.
            // The test for an empty set is needed as well: the placeholder would otherwise accept
            // icons of plan 0.
            if (icon.plan < 0 || icon.plan >= pages.size() || set.pages.isEmpty())
                continue;
            Page& page = pages[icon.plan];
            if (kind != IconKind::Controller && kind != IconKind::SubDevice) {
                // Only the object kinds depend on a module being switched on; controllers and
                // sub-devices are placed regardless.
                if (modules.on(kind))
                    placeObjectIcon(page, icon);
                continue;
            }
            QLabel* label = placeIcon(page.picture, kind, icon.id, icon, PlanIconPictureName(icon));
            page.icons[int(kind)].insert(icon.id, label);
            if (kind == IconKind::Controller) {
                // Starting state word, which iconWord reports until applyAppearance writes
                // another.
                label->setProperty("word", QStringLiteral("control"));
                label->setContextMenuPolicy(Qt::CustomContextMenu);
                const QString id = icon.id;
                connect(label, &QWidget::customContextMenuRequested, this,
                        [this, label, id](const QPoint& pos) { openIconMenu(id, label->mapToGlobal(pos)); });
                // Only controllers count, so a plan with 3 controllers and 5 cameras has a count
                // of 3 in its caption and in controllerCount.
                ++page.count;
            }
        }
    }

    // Removing and adding tabs changes the current index; blocking the signals keeps the
    // currentChanged handler from restarting the poll while the pages are half replaced.
    const QSignalBlocker block(this);
    // Must come before the pages go: hint labels are children of the page pictures, but their
    // timers belong to the pager and would outlive them.
    removeAllHints();
    while (count() > 0) {
        QWidget* w = widget(0);
        // removeTab only detaches the page widget, so it is deleted here, and its picture and
        // icons go with it.
        removeTab(0);
        delete w;
    }
    // Set before the tabs are added, because the captions read the controller counts from m_pages.
    m_pages = pages;
    m_planless = set.pages.isEmpty();
    for (int i = 0; i < widgets.size(); ++i)
        addTab(widgets[i].first, set.pages.isEmpty() ? widgets[i].second
                                                     : LivePageCaption(widgets[i].second, m_pages[i].count));
    setCurrentIndex(0);
    emit pageChanged(0);
}

// Places a camera or fire panel icon under two ids. The object name and the cameraId property use
// liveId, or id when liveId is empty, while the page map is keyed by id: with id 7 and liveId 12,
// icon() finds the label under 7 and a double click opens camera 12.
QLabel* LivePlanPager::placeObjectIcon(Page& page, const PlanIcon& icon)
{
    const QString liveId = icon.liveId.isEmpty() ? icon.id : icon.liveId;
    QLabel* label = placeIcon(page.picture, icon.kind, liveId, icon, PlanIconPictureName(icon));
    page.icons[int(icon.kind)].insert(icon.id, label);
    if (icon.kind == IconKind::Unitronik) {
        label->setProperty("tip", icon.tip);
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        const QString id = icon.id;
        const QString hint = icon.hint;
        connect(label, &QWidget::customContextMenuRequested, this, [this, label, id, hint](const QPoint& pos) {
            m_menuObject = id;
            m_menuObjectHint = hint;
            firePanelMenu->popup(label->mapToGlobal(pos));
        });
        return label;
    }
    // Cameras open their live video on a double click; a Linia camera also has its menu.
    label->setProperty("cameraId", liveId);
    label->installEventFilter(this);
    if (icon.kind == IconKind::Linia) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        const QString id = icon.id;
        const QString caption = icon.hint;
        connect(label, &QWidget::customContextMenuRequested, this, [this, label, id, caption](const QPoint& pos) {
            m_menuCamera = id;
            m_menuCameraCaption = caption;
            cameraMenu->popup(label->mapToGlobal(pos));
        });
    }
    return label;
}

// Swaps the camera and fire panel icons on the existing pages, leaving tabs, controller icons and
// hints untouched. Old labels are removed even when the module is now off, so switching a module
// off clears its icons.
void LivePlanPager::replaceObjects(const PlanObjects& objects)
{
    for (IconKind kind : {IconKind::Linia, IconKind::Trassir, IconKind::Unitronik}) {
        for (Page& page : m_pages) {
            qDeleteAll(page.icons[int(kind)]);
            // The map must be emptied along with the labels, or icon() would return deleted ones.
            page.icons[int(kind)].clear();
        }
        // The placeholder page stays without icons here too, although index 0 would be in range.
        if (!objects.modules.on(kind) || m_planless)
            continue;
        for (const PlanIcon& icon : objects.placed(kind))
            if (icon.plan >= 0 && icon.plan < m_pages.size())
                placeObjectIcon(m_pages[icon.plan], icon);
    }
}

bool LivePlanPager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (auto* label = qobject_cast<QLabel*>(watched); label && label->property("cameraId").isValid()) {
            // Only camera labels carry the cameraId property; returning true ends the event here,
            // so the label does not handle the double click itself.
            openCamera(label);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void LivePlanPager::openCamera(const QLabel* label)
{
    const QString id = label->property("cameraId").toString();
    const MonitoringControlHooks& h = monitoringControlHooks();
    // The camera system is told by the object name given in placeIcon, so this prefix has to match
    // what LiveIconName produces.
    if (label->objectName().startsWith(QStringLiteral("monitor_linia_ico"))) {
        if (h.openLiniaCamera)
            h.openLiniaCamera(id, label->toolTip());
    } else if (h.openTrassirCamera) {
        h.openTrassirCamera(id, label->toolTip());
    }
}

QLabel* LivePlanPager::icon(IconKind kind, const QString& id) const
{
    // Searches the pages in tab order, and the first one holding the id wins; nullptr means no
    // plan shows it.
    for (const Page& page : m_pages)
        if (QLabel* l = page.icons[int(kind)].value(id))
            return l;
    return nullptr;
}

// An empty optional means the controller has no icon on any plan, which differs from an icon whose
// word is empty.
std::optional<QString> LivePlanPager::iconWord(const QString& controllerId) const
{
    const QLabel* l = icon(IconKind::Controller, controllerId);
    if (!l)
        return std::nullopt;
    return l->property("word").toString();
}

void LivePlanPager::applyAppearance(const QString& controllerId, const vessar::devices::PlanIconChange& change)
{
    if (QLabel* l = icon(IconKind::Controller, controllerId)) {
        l->setPixmap(PlanPicture(change.picture));
        l->setProperty("word", change.word);
        l->setProperty("picture", change.picture);
    }
}

int LivePlanPager::controllerCount(int page) const
{
    return page >= 0 && page < m_pages.size() ? m_pages[page].count : 0;
}

// Shows a short-lived text beside a controller's icon, only if that icon is on the current page;
// otherwise the text is dropped. There is one hint per controller, so a new one first removes the
// old label and timer, and the old time-out cannot cut the new hint short. An icon at (100, 50)
// gets its hint at (102, 80).
void LivePlanPager::showHint(const QString& controllerId, const QString& text, const QColor& colour)
{
    const int page = currentIndex();
    if (page < 0 || page >= m_pages.size())
        return;
    QLabel* target = m_pages[page].icons[int(IconKind::Controller)].value(controllerId);
    if (!target)
        return;
    removeHint(controllerId);
    auto* hint = new QLabel(text, m_pages[page].picture);
    hint->setObjectName(QStringLiteral("monitor_hint") + controllerId);
    hint->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid #606060; padding: 1px 3px; }")
                            .arg(colour.isValid() ? colour.name() : QStringLiteral("#FFFFE1")));
    hint->adjustSize();
    hint->move(target->x() + 2, target->y() + 30);
    hint->show();
    hint->raise();
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("monitor_hint_timer") + controllerId);
    timer->setSingleShot(true);
    timer->setInterval(kHintMs);
    connect(timer, &QTimer::timeout, this, [this, controllerId] { removeHint(controllerId); });
    m_hints.insert(controllerId, Hint{hint, timer});
    timer->start();
}

void LivePlanPager::removeHint(const QString& controllerId)
{
    // Taking the entry out of the map yields an empty Hint for an unknown id, so the call then
    // does nothing.
    const Hint h = m_hints.take(controllerId);
    delete h.label.data();
    if (h.timer) {
        h.timer->stop();
        h.timer->deleteLater(); // it may be the timer whose time-out runs this
    }
}

void LivePlanPager::removeAllHints()
{
    // Works on a copy of the keys because removeHint changes the map during the loop.
    const QStringList ids = m_hints.keys();
    for (const QString& id : ids)
        removeHint(id);
}

void LivePlanPager::setSubDevices(const QString& controllerId, const QVector<std::pair<int, bool>>& states)
{
    // Sub-device icons are keyed as controller id, underscore, number: number 2 of controller 5 is
    // "5_2". Numbers without an icon are skipped.
    for (const auto& [n, on] : states)
        if (QLabel* l = icon(IconKind::SubDevice, controllerId + QLatin1Char('_') + QString::number(n)))
            l->setPixmap(PlanPicture(on ? QStringLiteral("image_controlplate_a") : QStringLiteral("image_controlplate")));
}

void LivePlanPager::openIconMenu(const QString& controllerId, const QPoint& globalPos)
{
    // An observer whose set starts with "1" gets no commands at all.
    const auto& st = vessar::session::state();
    if (st.operatorType() == 3 && st.operatorSet().startsWith(QLatin1Char('1')))
        return;
    // Stored before the menu opens: popup returns at once, and the actions read the id later, when
    // one is chosen.
    m_menuController = controllerId;
    iconMenu->popup(globalPos);
}

namespace {
void showOutcome(const PlanCommandOutcome& out, QWidget* parent)
{
    // An empty text means the command has nothing to tell the operator, so no window opens.
    if (out.text.isEmpty())
        return;
    vessar::ui::message(out.text, out.caption,
                        out.icon == PlanCommandOutcome::Error ? vessar::ui::Icon::Critical : vessar::ui::Icon::Information,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
}
} // namespace

void LivePlanPager::pushButton(const QString& controllerId)
{
    showOutcome(PushControllerButton(controllerId), this);
}

void LivePlanPager::setMode(const QString& controllerId, int mode)
{
    // The icon's current word goes along with the command, or an empty string if no plan shows the
    // controller. A returned appearance is applied before the message, so the icon is already up
    // to date when the message opens.
    const PlanCommandOutcome out = SetControllerMode(controllerId, mode, iconWord(controllerId).value_or(QString()));
    if (out.appearance)
        applyAppearance(controllerId, *out.appearance);
    showOutcome(out, this);
}

void LivePlanPager::installHooks()
{
    // The hooks are global and can outlive the pager. The QPointer turns null when the pager is
    // destroyed, and each hook then returns 0 or an empty optional, or does nothing.
    QPointer<LivePlanPager> self(this);
    auto& poll = vessar::devices::planIconHooks();
    poll.activePlanTag = [self] { return self ? self->controllerCount(self->currentIndex()) : 0; };
    poll.activePlanIndex = [self] { return self ? self->currentIndex() : 0; };
    poll.iconWord = [self](const QString& id) { return self ? self->iconWord(id) : std::nullopt; };
    poll.applyIcon = [self](const QString& id, const vessar::devices::PlanIconChange& c) {
        if (self)
            self->applyAppearance(id, c);
    };
    auto& events = monitoringHooks();
    events.subDeviceIcons = [self](const QString& dvs, const SubIconStates& states) {
        if (self)
            self->setSubDevices(dvs, states);
    };
    events.planHint = [self](const QString& dvs, const QString& text, const QColor& colour) {
        if (self)
            self->showHint(dvs, text, colour);
    };
    auto& controls = monitoringControlHooks();
    controls.planPage = [self] { return self ? self->currentIndex() : 0; };
    controls.planPageCount = [self] { return self ? self->count() : 0; };
    controls.setPlanPage = [self](int page) {
        // Page numbers out of range are ignored and leave the current tab as it is.
        if (self && page >= 0 && page < self->count())
            self->setCurrentIndex(page);
    };
    controls.pagerHeight = [self] { return self ? self->height() : 0; };
    controls.setPagerHeight = [self](int h) {
        auto* splitter = self ? qobject_cast<QSplitter*>(self->parentWidget()) : nullptr;
        if (!splitter)
            return;
        const int total = splitter->height();
        // Sizes go to the panes in order, so this relies on the pager being the first of two. In a
        // 600-pixel splitter, 250 gives 250 and 350; the clamps keep either value from going
        // negative when h is below 0 or above the total.
        splitter->setSizes({qMax(0, h), qMax(0, total - h)});
    };
}

} // namespace vessar::monitoring
