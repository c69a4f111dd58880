/*
 * Edits a set of plans in memory: pages, their pictures and the icons placed on them. Adding or
 * removing something follows one path: change m_set, call render() to rebuild the tabs and icon
 * widgets from it, then changed() to enable the save button. That button's enabled state doubles
 * as the record of unsaved work. Dragging, turning and renaming update the existing widgets
 * instead of rebuilding. Tab order equals the order of m_set.pages, and an icon's plan is an index
 * into that list.
 */
#include "monitoring/ui/planeditorpanel.h"

#include "devices/controllers.h"
#include "devices/devicetree.h"
#include "monitoring/log.h"
#include "monitoring/planstore.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/liveplanregister.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/planeditoricon.h"
#include "monitoring/ui/planpictures.h"
#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "platform/db/operatorerror.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vessar::monitoring {

namespace ui = vessar::ui;

namespace {

// Records where a mouse button went down on a plan picture and opens the placement menu there.
class PictureClicks : public QObject {
public:
    explicit PictureClicks(PlanEditorPanel* panel) : QObject(panel), m_panel(panel) {}
    // A press of any button stores its point in the picture's own coordinates. The right button
    // also opens the menu and ends the event here; the others go on to the picture.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Stored before the menu opens, because place() reads it when an entry is picked.
            m_panel->setClickPoint(me->position().toPoint());
            if (me->button() == Qt::RightButton) {
                // popup() returns at once, so this handler is finished before an entry is picked.
                // That matters because placing an icon rebuilds the pages and deletes the watched
                // picture.
                m_panel->buildPlacementMenu()->popup(static_cast<QWidget*>(watched)->mapToGlobal(me->position().toPoint()));
                return true;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    PlanEditorPanel* m_panel;
};

} // namespace

// Renders last, because render() needs both the pager and the name field. No plans are read here;
// until load() runs the editor shows a single empty page.
PlanEditorPanel::PlanEditorPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panel1_3"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    newPageButton = button("AdvToolBarButton3", QStringLiteral("добавить новый план"));
    pictureButton = button("AdvToolBarButton1", QStringLiteral("загрузить изображение на план"));
    saveButton = button("AdvToolBarButton2", QStringLiteral("сохранить изменения"));
    saveButton->setEnabled(false);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("Название плана:"), this));
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("Edit4"));
    nameEdit->setMaximumWidth(300);
    bar->addWidget(nameEdit);
    bar->addStretch(1);
    lay->addLayout(bar);

    pager = new QTabWidget(this);
    pager->setObjectName(QStringLiteral("AdvOfficePager_Plans"));
    pager->setTabsClosable(true);
    lay->addWidget(pager, 1);
    placementMenu = new QMenu(this);
    placementMenu->setObjectName(QStringLiteral("AdvPopupMenu1"));

    connect(newPageButton, &QToolButton::clicked, this, &PlanEditorPanel::onNewPage);
    connect(pictureButton, &QToolButton::clicked, this, &PlanEditorPanel::onLoadPicture);
    connect(saveButton, &QToolButton::clicked, this, [this] { onSave(); });
    connect(pager, &QTabWidget::tabCloseRequested, this, &PlanEditorPanel::onClosePage);
    // Follows tab switches made by the operator and by onNewPage(). render() blocks the pager's
    // signals and fills the name field itself. An index of -1, from an empty pager, clears the
    // field.
    connect(pager, &QTabWidget::currentChanged, this, [this](int i) {
        const QSignalBlocker block(nameEdit);
        nameEdit->setText(i >= 0 && i < m_set.pages.size() ? m_set.pages[i].name : QString());
    });
    // textEdited comes from the operator's typing only, so filling the field from code on a tab
    // switch does not mark the plans as changed.
    connect(nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int i = pager->currentIndex();
        if (i < 0 || i >= m_set.pages.size())
            return;
        m_set.pages[i].name = text;
        pager->setTabText(i, text);
        changed();
    });
    render();
}

// The database reads fill locals first, so one that throws leaves the set, the lists and the save
// button as they were. A switched-off module yields an empty list without a query.
void PlanEditorPanel::load(vessar::db::Session& main, vessar::db::Session& image)
{
    PlanSet set = LoadPlanSet(main, image, OperatorControllerFilter());
    const auto& ws = vessar::session::state().workstation();
    auto linia = ws.ModuleLinia ? LoadLiniaCameras(main) : QVector<CameraRow>{};
    auto trassir = ws.ModuleTrassir ? LoadTrassirCameras(main) : QVector<CameraRow>{};
    auto unitronik = ws.ModuleUnitronik ? LoadUnitronikObjects(main) : QVector<UnitronikObject>{};
    m_set = std::move(set);
    m_linia = std::move(linia);
    m_trassir = std::move(trassir);
    m_unitronik = std::move(unitronik);
    if (m_set.pages.isEmpty())
        m_set.pages.append({QStringLiteral("Безымянный"), {}, {}});
    render();
    // render() does not touch the button, so the load itself has to declare the editor unchanged.
    saveButton->setEnabled(false);
}

// Touches only the cameras and the Unitronik objects; pages, controllers and sub-devices stay as
// they are in the editor.
void PlanEditorPanel::reloadObjects(const PlanObjects& objects)
{
    m_linia = objects.liniaCameras;
    m_trassir = objects.trassirCameras;
    m_unitronik = objects.unitronikObjects;
    // Unsaved work keeps its own placing; the stored one is taken only over an unchanged editor.
    if (!saveButton->isEnabled()) {
        m_set.linia = objects.linia;
        m_set.trassir = objects.trassir;
        m_set.unitronik = objects.unitronik;
    }
    render();
}

// Throws away every tab and builds new ones from m_set. No pointer to a picture or icon widget may
// be kept across a call; look the icon up again with icon().
void PlanEditorPanel::render()
{
    // An empty pager reports -1, which becomes 0. When the last of three pages has been closed,
    // the remembered index 2 is cut to 1 at the end.
    const int current = qMax(0, pager->currentIndex());
    // Without the block, taking the tabs off one by one would fire currentChanged and rewrite the
    // name field at each step.
    const QSignalBlocker block(pager);
    while (pager->count() > 0) {
        QWidget* w = pager->widget(0);
        // removeTab() only detaches the page, so it is deleted by hand. Deleting at once also
        // keeps icon() from finding an old widget with the same name.
        pager->removeTab(0);
        delete w;
    }
    // render() also runs before any load, so it supplies the page itself; place() needs a current
    // tab to put icons on.
    if (m_set.pages.isEmpty())
        m_set.pages.append({QStringLiteral("Безымянный"), {}, {}});
    QVector<QLabel*> pictures;
    for (const PlanPage& page : m_set.pages) {
        QLabel* picture = nullptr;
        QWidget* box = MakePlanPageBox(page.picture, QSize(400, 300), &picture);
        picture->setObjectName(QStringLiteral("plan_picture"));
        picture->installEventFilter(new PictureClicks(this));
        pager->addTab(box, page.name);
        pictures.append(picture);
    }
    // A switched-off system's icons are not shown; the set keeps them, so a save leaves them be.
    const PlanModules modules = CurrentPlanModules();
    for (IconKind kind : {IconKind::Controller, IconKind::SubDevice, IconKind::Linia, IconKind::Trassir, IconKind::Unitronik}) {
        if (!modules.on(kind))
            continue;
        for (const PlanIcon& icon : m_set.icons(kind)) {
            // An icon whose plan index matches no page is not drawn, but it stays in the set.
            if (icon.plan < 0 || icon.plan >= pictures.size())
                continue;
            auto* w = new PlanEditorIcon(icon, pictures[icon.plan]);
            w->setPixmap(PlanPicture(PlanIconPictureName(icon)));
            QWidget* picture = pictures[icon.plan];
            // Icons are children of the picture and are clipped to it, so the picture grows to
            // hold them: 400x300 with a 20-pixel icon at (390, 100) becomes 410x300.
            picture->resize(picture->size().expandedTo(QSize(icon.left + w->width(), icon.top + w->height())));
            // The widget has already moved itself, so only the set has to follow. Calling render()
            // here would delete the icon in the middle of its own signal.
            connect(w, &PlanEditorIcon::dragged, this, [this](IconKind k, const QString& id, const QPoint& p) {
                auto& map = m_set.icons(k);
                if (map.contains(id)) {
                    map[id].left = p.x();
                    map[id].top = p.y();
                }
                changed();
            });
            connect(w, &QWidget::customContextMenuRequested, this,
                    [this, w](const QPoint& pos) { openIconMenu(w, w->mapToGlobal(pos)); });
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            w->show();
        }
    }
    pager->setCurrentIndex(qMin(current, pager->count() - 1));
    const QSignalBlocker blockEdit(nameEdit);
    // The pager's signals are still blocked, so the currentChanged handler has not filled this
    // field.
    nameEdit->setText(m_set.pages.value(pager->currentIndex()).name);
}

void PlanEditorPanel::changed()
{
    saveButton->setEnabled(true);
}

// Finds the widget by the object name PlanEditorIcon gives itself. Returns null when the icon is
// not drawn, for example because its module is switched off.
PlanEditorIcon* PlanEditorPanel::icon(IconKind kind, const QString& id) const
{
    return pager->findChild<PlanEditorIcon*>(EditorIconName(kind, id));
}

void PlanEditorPanel::onNewPage()
{
    QStringList captions;
    for (const PlanPage& p : m_set.pages)
        captions << p.name;
    m_set.pages.append({NewPlanPageName(captions), {}, {}});
    render();
    // render() has gone back to the earlier tab. This switch happens outside its signal block, so
    // the name field follows to the new page.
    pager->setCurrentIndex(pager->count() - 1);
    changed();
}

void PlanEditorPanel::onLoadPicture()
{
    const QString file = ui::openFileName(QStringLiteral("Открыть"), {}, QStringLiteral("JPEG Image File (*.jpg)"), this);
    if (file.isEmpty())
        return;
    QFile f(file);
    // A file that cannot be opened leaves this empty and ends in the same message as a file that
    // is not a picture.
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    QPixmap check;
    if (bytes.isEmpty() || !check.loadFromData(bytes)) {
        ui::message(QStringLiteral("Не удалось загрузить изображение из файла ") + file, QStringLiteral("Ошибка"),
                    ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    const int i = pager->currentIndex();
    if (i < 0 || i >= m_set.pages.size())
        return;
    // The operator's file is kept byte for byte: the stored picture is never re-encoded.
    m_set.pages[i].picture = bytes;
    // The key came with the previous picture and must not go on standing for the new bytes.
    m_set.pages[i].pictureKey.clear();
    render();
    changed();
}

// When the check or the store fails, the set and the save button stay as they were, so the
// operator can correct and try again. Once the plans are stored the result is true, even if
// reading them back fails.
bool PlanEditorPanel::onSave()
{
    if (const auto problem = CheckPlanSet(m_set)) {
        // Brings the page with the problem to the front before the message covers the window.
        pager->setCurrentIndex(problem->page);
        ui::message(problem->message, QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        return false;
    }
    vessar::db::Session& main = vessar::session::pFIBDatabase1();
    vessar::db::Session& image = vessar::session::pFIBDatabase2();
    try {
        SavePlanSet(main, image, m_set);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "plans not saved:" << e.message();
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Планы не сохранены, сохраненные ранее планы не изменены")),
                    QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
        return false;
    }
    // Turned off before the reload, because the plans are stored by now whether or not load()
    // succeeds.
    saveButton->setEnabled(false);
    // Done ahead of the reload, so a failure there does not hold back the live plans. Without an
    // enclosing monitoring panel the step is skipped.
    if (MonitoringPanel* live = MonitoringPanel::of(this))
        RebuildLivePlans(live->livePlans);
    try {
        load(main, image);
    } catch (const vessar::db::DbError& e) {
        // The save stands; the editor keeps what the operator saw and says the reload failed.
        qCWarning(lcMonitoring) << "plans not reloaded after the save:" << e.message();
        ui::message(vessar::db::OperatorDbErrorText(e, QStringLiteral("Планы сохранены, но не перечитаны")), QStringLiteral("Ошибка"),
                    ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
    }
    ui::message(QStringLiteral("Изменения успешно сохранены."), QStringLiteral("Выполнено"), ui::Icon::Information,
                {ui::Button::Ok}, ui::Button::Ok, this);
    return true;
}

// The tab's close button only sends a request; the tab itself disappears when render() rebuilds
// the pager. The last page is refused, and the question defaults to No.
void PlanEditorPanel::onClosePage(int index)
{
    if (index < 0 || index >= m_set.pages.size())
        return;
    if (m_set.pages.size() < 2) {
        ui::message(QStringLiteral("В программе должен оставаться минимум один план"), QStringLiteral("Внимание"),
                    ui::Icon::Information, {ui::Button::Ok}, ui::Button::Ok, this);
        return;
    }
    if (ui::message(QStringLiteral("Вы действительно хотите удалить план \"") + m_set.pages[index].name + QLatin1Char('"'),
                    QStringLiteral("Удаление плана"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No},
                    ui::Button::No, this)
        != ui::Button::Yes)
        return;
    m_set.removePage(index);
    render();
    changed();
}

// The icon maps are keyed by id and cover all plans, so an object has at most one icon in the
// whole set and a second placing is ignored. The insert comes last, so a refusal on the way leaves
// the set unchanged.
void PlanEditorPanel::place(IconKind kind, const QString& id)
{
    const int page = pager->currentIndex();
    if (page < 0 || m_set.icons(kind).contains(id))
        return;
    PlanIcon icon;
    icon.kind = kind;
    icon.id = id;
    icon.plan = page;
    // The click and the icon's left and top are both in picture coordinates, so the scroll
    // position needs no correction.
    const QPoint at = CentredPosition(m_click, kind);
    icon.left = at.x();
    icon.top = at.y();
    switch (kind) {
    case IconKind::SubDevice:
        icon.hint = SubDeviceHint(id);
        break;
    case IconKind::Linia:
        for (const CameraRow& c : m_linia)
            if (c.id == id)
                icon.hint = c.name;
        break;
    case IconKind::Trassir:
        for (const CameraRow& c : m_trassir)
            if (c.id == id) {
                // Server S1 with camera Gate gives the hint "[S1] Gate". The guid is kept beside
                // the row id, which stays the key of the icon.
                icon.hint = QLatin1Char('[') + c.server + QStringLiteral("] ") + c.name;
                icon.liveId = c.guid;
            }
        break;
    case IconKind::Unitronik: {
        // Asked before anything is inserted. A non-empty text is the reason, shown to the operator
        // as it stands.
        const QString refusal = UnitronikPlacementRefusal(m_unitronik, m_set.unitronik, id);
        if (!refusal.isEmpty()) {
            ui::message(refusal, QStringLiteral("Ошибка"), ui::Icon::Critical, {ui::Button::Ok}, ui::Button::Ok, this);
            return;
        }
        for (const UnitronikObject& o : m_unitronik)
            if (QString::number(o.id) == id) {
                icon.tip = o.tip;
                // Tip 2 shows its own name alone; any other tip puts the parent first, so Door
                // under Hall reads "[Hall] Door".
                icon.hint = o.tip == 2 ? o.name : QLatin1Char('[') + o.parentName + QStringLiteral("] ") + o.name;
            }
        break;
    }
    case IconKind::Controller:
        break;
    }
    if (kind == IconKind::Controller) {
        try {
            icon.hint = vessar::devices::ControllerName(vessar::session::pFIBDatabase1(), id).value_or(QString());
        } catch (const vessar::db::DbError& e) {
            // The hint is only a caption; the icon is placed without it.
            qCWarning(lcMonitoring) << "controller name not read:" << e.message();
        }
    }
    m_set.icons(kind).insert(id, icon);
    render();
    changed();
}

void PlanEditorPanel::remove(IconKind kind, const QString& id)
{
    // The map returns how many entries it removed. Zero means the id was not placed, so there is
    // nothing to redraw or save.
    if (m_set.icons(kind).remove(id) == 0)
        return;
    render();
    changed();
}

// Changes the angle in the set and swaps the pixmap on the existing widget, without a rebuild.
// With the kind's module switched off there is no widget, and only the set changes.
void PlanEditorPanel::rotate(IconKind kind, const QString& id, bool clockwise)
{
    auto& map = m_set.icons(kind);
    if (!map.contains(id))
        return;
    map[id].rotate = RotateAngle(map[id].rotate, clockwise);
    if (PlanEditorIcon* w = icon(kind, id))
        w->setPixmap(PlanPicture(PlanIconPictureName(map[id])));
    changed();
}

// Fills one menu level and calls itself for each item marked as a submenu, passing that item's
// hint; an empty hint starts the top level. Besides nested levels there are controllers with
// sub-devices, which get a submenu of their own, and plain entries. A DbError passes through to
// buildPlacementMenu().
void PlanEditorPanel::fillControllerMenu(QMenu* menu, const QString& hint)
{
    QString onPlans;
    // Ids 7 and 12 are joined as "[7]" and "[12]"; the brackets keep 2 from being found inside 12.
    for (const QString& id : m_set.controllers.keys())
        onPlans += QLatin1Char('[') + id + QLatin1Char(']');
    const auto items = vessar::devices::N71Click(vessar::session::pFIBDatabase1(), hint, onPlans,
                                                 [this](const QString& id, int n) {
                                                     // Sub-devices are keyed by controller id and number:
                                                     // number 3 of controller 12 is looked up as "12_3".
                                                     return m_set.subDevices.contains(id + QLatin1Char('_') + QString::number(n));
                                                 });
    for (const vessar::devices::PlanMenuItem& item : items) {
        if (item.submenu) {
            QMenu* sub = menu->addMenu(item.caption);
            fillControllerMenu(sub, item.hint);
            continue;
        }
        if (!item.children.isEmpty()) {
            QMenu* sub = menu->addMenu(item.caption);
            // With children present the submenu stays open to use, so sub-devices can be placed
            // even when the controller itself is disabled.
            sub->setEnabled(item.enabled || !item.children.isEmpty());
            // Clicking a submenu's title only opens it, so the controller gets an entry of its own
            // above its sub-devices.
            if (item.placesController && item.enabled) {
                const QString id = item.hint;
                sub->addAction(item.caption, this, [this, id] { place(IconKind::Controller, id); });
                sub->addSeparator();
            }
            for (const vessar::devices::PlanMenuItem& child : item.children) {
                // Copied for the lambda, because the items are gone when this call returns, well
                // before an entry is picked.
                const QString subId = child.hint;
                sub->addAction(child.caption, this, [this, subId] { place(IconKind::SubDevice, subId); });
            }
            continue;
        }
        QAction* a = menu->addAction(item.caption);
        a->setEnabled(item.enabled);
        a->setToolTip(item.hint);
        if (item.placesController) {
            const QString id = item.hint;
            connect(a, &QAction::triggered, this, [this, id] { place(IconKind::Controller, id); });
        }
    }
}

// One menu object is reused and refilled on each call, since its entries depend on what is already
// placed. Actions and submenus obtained from an earlier call are no longer valid afterwards.
QMenu* PlanEditorPanel::buildPlacementMenu()
{
    placementMenu->clear();
    // Submenus belong to the menu, not to their actions: clear() leaves them behind.
    qDeleteAll(placementMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
    const auto& ws = vessar::session::state().workstation();
    QMenu* controllers = placementMenu->addMenu(QStringLiteral("Поместить контроллер на план"));
    controllers->setObjectName(QStringLiteral("N2"));
    try {
        fillControllerMenu(controllers, QString());
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcMonitoring) << "controller menu not built:" << e.message();
        // The failure becomes a greyed entry, so the menus of the other systems are still built
        // and usable.
        controllers->addAction(vessar::db::OperatorDbErrorText(e, QStringLiteral("Список контроллеров недоступен")))->setEnabled(false);
    }
    auto systemMenu = [this](const char* name, const QString& title, bool on, IconKind kind,
                             const QVector<PlacementEntry>& entries) {
        QMenu* m = placementMenu->addMenu(title);
        m->setObjectName(QLatin1String(name));
        // A submenu appears in its parent through its menuAction(); hiding that action hides the
        // whole branch.
        m->menuAction()->setVisible(on);
        for (const PlacementEntry& e : entries) {
            QAction* a = m->addAction(e.caption);
            // A negative number means no picture; 4 would fetch the picture named "menu4".
            if (e.menuPicture >= 0)
                a->setIcon(PlanPicture(QStringLiteral("menu") + QString::number(e.menuPicture)));
            const QString id = e.id;
            connect(a, &QAction::triggered, this, [this, kind, id] { place(kind, id); });
        }
    };
    systemMenu("N37", QStringLiteral("Поместить камеру СВН Линия на план"), ws.ModuleLinia, IconKind::Linia,
               CameraPlacementEntries(m_linia, m_set.linia, false));
    systemMenu("N77", QStringLiteral("Поместить камеру СВН Trassir на план"), ws.ModuleTrassir, IconKind::Trassir,
               CameraPlacementEntries(m_trassir, m_set.trassir, false));
    systemMenu("N9", QStringLiteral("Поместить устройство ОПС Юнитроник на план"), ws.ModuleUnitronik, IconKind::Unitronik,
               UnitronikPlacementEntries(m_unitronik, m_set.unitronik, false));
    return placementMenu;
}

// The menu belongs to the panel rather than to the icon, because remove() rebuilds the pages and
// deletes the icon. For the same reason the actions hold the kind and id by value, not the widget.
void PlanEditorPanel::openIconMenu(PlanEditorIcon* w, const QPoint& globalPos)
{
    auto* menu = new QMenu(this);
    // Each request creates a new menu, which would otherwise pile up under the panel until the
    // panel is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const IconKind kind = w->kind();
    const QString id = w->iconId();
    // Capturing by reference works here because the helper runs only during this call; the
    // action's own lambda outlives it and therefore copies.
    auto removeItem = [&](const char* menuName, const QString& text) {
        menu->setObjectName(QLatin1String(menuName));
        menu->addAction(text, this, [this, kind, id] { remove(kind, id); });
    };
    switch (kind) {
    case IconKind::Controller: removeItem("AdvPopupMenu2", QStringLiteral("Удалить выбранный контроллер с плана ")); break;
    case IconKind::SubDevice: removeItem("AdvPopupMenu5", QStringLiteral("Удалить выбранный датчик с плана")); break;
    case IconKind::Unitronik: removeItem("AdvPopupMenu8", QStringLiteral("Удалить выбранное устройство")); break;
    case IconKind::Linia:
    case IconKind::Trassir:
        menu->addAction(QStringLiteral("Повернуть по часовой стрелке"), this, [this, kind, id] { rotate(kind, id, true); });
        menu->addAction(QStringLiteral("Повернуть против часовой стрелки"), this, [this, kind, id] { rotate(kind, id, false); });
        removeItem(kind == IconKind::Linia ? "AdvPopupMenu3" : "AdvPopupMenu7", QStringLiteral("Удалить выбранный контроллер"));
        break;
    }
    menu->popup(globalPos);
}

} // namespace vessar::monitoring
