/*
 * Builds the monitoring section and turns each accepted event frame into a grid row and a series
 * of reactions. Once attachEventLink has set the hooks, the link hands its frames to reciveevent,
 * which has them parsed and filtered; ShowEvent then decodes the texts, adds the row, posts the
 * autoscroll, asks for the photo and calls the optional hooks of other parts. Photos are read
 * asynchronously and come back through photoArrived, where m_photoWanted decides whether the
 * answer is still needed.
 */
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/buttonproperties.h"
#include "monitoring/ui/liveplanpager.h"

#include "monitoring/ui/gridcolumnstate.h"

#include "monitoring/ui/gridupdateblock.h"

#include "monitoring/holderphotoreader.h"
#include "monitoring/log.h"
#include "monitoring/monitoringhooks.h"
#include "mainwindow/ui/mainwindow.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/text/keynumbers.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace vessar::session;
using vessar::text::KeyToWiegandText;
namespace vessar::monitoring {

namespace {


// The toolbar pictures: 7 start (stopped), 8 stop (running), autoscroll.
QIcon toolPicture(int image)
{
    // The square has the size the constructor gives both tool buttons as icon size, and the
    // coordinates below are laid out in it. The fill is required: a new pixmap has undefined
    // contents.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (image == kMonitoringStoppedImage) {
        QPainterPath tri;
        tri.moveTo(7, 4);
        tri.lineTo(20, 12);
        tri.lineTo(7, 20);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0x1E, 0x7A, 0x1E), 1.2));
        p.setBrush(QColor(0x3C, 0xB4, 0x3C));
        p.drawPath(tri);
    } else if (image == kMonitoringRunningImage) {
        p.setPen(QPen(QColor(0x9A, 0x1E, 0x1E), 1.2));
        p.setBrush(QColor(0xE0, 0x40, 0x40));
        p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
    } else {
        // Any number other than the two monitoring pictures ends here; the constructor passes 0
        // for the autoscroll arrow.
        const QColor blue(0x00, 0x60, 0xA0);
        p.setPen(QPen(blue, 2));
        p.drawLine(QPointF(12, 3), QPointF(12, 16));
        p.drawLine(QPointF(7, 11), QPointF(12, 16));
        p.drawLine(QPointF(17, 11), QPointF(12, 16));
        p.drawLine(QPointF(5, 20.5), QPointF(19, 20.5));
    }
    return QIcon(pm);
}

struct ColumnDef {
    const char* title;
    int width;
};
// Indexed by MonitoringColumn, so the order must match that enum and the order in which ShowEvent
// fills its cells.
const ColumnDef kColumns[MonitoringColumnCount] = {
    {"Время", 120},         {"Контроллер", 180},   {"Пользователь", 190}, {"Событие", 270},
    {"Считыватель", 327},   {"Табельный №", 64},   {"Должность", 64},     {"Подразделение", 64},
    {"Свойство #1", 64},    {"Свойство #2", 64},   {"Свойство #3", 64},   {"Свойство #4", 64},
    {"Баланс", 64},         {"Адрес рассылки", 64}, {"Ключ", 64},
};
// The column menu's order.
const int kMenuOrder[MonitoringColumnCount] = {ColTime,     ColController, ColEvent, ColReader, ColHolder,
                                               ColTabnum,   ColPosition,   ColDepartment, ColDop1, ColDop2,
                                               ColDop3,     ColDop4,       ColBalance, ColAddress, ColKey};

// The hour has no leading zero: five past nine in the morning reads "9:05:00". The grid and the
// photo monitor share this format.
QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")); }

} // namespace

// ---- MonitoringPanel ------------------------------------------------------------------------

MonitoringPanel::MonitoringPanel(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);

    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("MonitoringToolBar"));
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    monitoringButton = new QToolButton(toolBar);
    monitoringButton->setObjectName(QStringLiteral("AdvToolBarButton5"));
    monitoringButton->setAutoRaise(true);
    monitoringButton->setIconSize(QSize(24, 24));
    autoscrollButton = new QToolButton(toolBar);
    autoscrollButton->setObjectName(QStringLiteral("AdvToolBarButton87"));
    autoscrollButton->setAutoRaise(true);
    autoscrollButton->setIconSize(QSize(24, 24));
    autoscrollButton->setCheckable(true);
    autoscrollButton->setChecked(true);
    autoscrollButton->setIcon(toolPicture(0));
    autoscrollButton->setToolTip(QStringLiteral("Автопрокрутка событий"));
    connect(autoscrollButton, &QToolButton::clicked, this, [this] { onAutoscroll(); });
    bar->addWidget(monitoringButton);
    bar->addWidget(autoscrollButton);
    bar->addStretch(1);
    lay->addWidget(toolBar);
    // The state shown until a link is attached; attachEventLink replaces it with the link's own.
    setMonitoringButton(kMonitoringStoppedImage, QStringLiteral("Запустить мониторинг"));

    gridSplitter = new QSplitter(Qt::Horizontal, this);
    gridSplitter->setObjectName(QStringLiteral("Panel53"));
    gridSplitter->setChildrenCollapsible(false);
    eventGrid = new vessar::ui::StringGrid(gridSplitter);
    eventGrid->setObjectName(QStringLiteral("AdvStringGrid2"));
    eventGrid->SetColCount(MonitoringColumnCount);
    QStringList titles;
    for (const ColumnDef& c : kColumns)
        titles << QString::fromUtf8(c.title);
    eventGrid->SetHeaders(titles);
    for (int c = 0; c < MonitoringColumnCount; ++c) {
        int width = kColumns[c].width;
        if (c == ColTime) // the whole date and time, whatever the font
            width = qMax(width, eventGrid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12);
        eventGrid->SetColWidth(c, width);
        // Columns 0 to 4 start visible and 5 to 14 hidden. The check marks of the column menu
        // below use the same border, and the two must agree.
        if (c >= ColTabnum)
            eventGrid->HideColumn(c);
    }
    eventGrid->SetStretchLastColumn(true);
    eventGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal delivers column then row, while the handler takes row then column, hence the
    // swap.
    connect(eventGrid, &vessar::ui::StringGrid::cellDoubleClicked, this,
            [this](int col, int row) { onCellDoubleClicked(row, col); });

    columnMenu = new QMenu(this);
    columnMenu->setObjectName(QStringLiteral("PopupMenu5"));
    // The menu order differs from the grid order: the holder is column 2 but the fifth item. Each
    // action therefore carries its column number as data, and SetPropertyCaptions finds its items
    // by that number.
    for (int col : kMenuOrder) {
        QAction* a = columnMenu->addAction(QString::fromUtf8(kColumns[col].title));
        a->setCheckable(true);
        a->setChecked(col < ColTabnum);
        a->setData(col);
        connect(a, &QAction::triggered, this, [this, col] { onColumnMenuItem(col); });
    }
    connect(eventGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { columnMenu->popup(eventGrid->viewport()->mapToGlobal(pos)); });

    photoPanel = new QWidget(gridSplitter);
    photoPanel->setObjectName(QStringLiteral("Panel55"));
    // Together with the non-collapsible splitter this lets the panel shrink to one pixel without
    // vanishing.
    photoPanel->setMinimumWidth(1);
    auto* photoLay = new QVBoxLayout(photoPanel);
    photoLay->setContentsMargins(0, 0, 0, 0);
    photoView = new PhotoView(photoPanel);
    photoReader = new HolderPhotoReader(this);
    connect(photoReader, &HolderPhotoReader::photoRead, this, &MonitoringPanel::photoArrived);
    photoLay->addWidget(photoView);
    // Adding the grid first makes it index 0 and the photo panel index 1. The stretch factors here
    // and the size list in setPhotoPanelWidth depend on that order.
    gridSplitter->addWidget(eventGrid);
    gridSplitter->addWidget(photoPanel);
    gridSplitter->setStretchFactor(0, 1);
    gridSplitter->setStretchFactor(1, 0);
    photoPanel->resize(1, photoPanel->height());
    // The live plans sit above the grid; the operator moves the border between them.
    planSplitter = new QSplitter(Qt::Vertical, this);
    planSplitter->setObjectName(QStringLiteral("MonitorPlanSplitter"));
    livePlans = new LivePlanPager(planSplitter);
    planSplitter->addWidget(livePlans);
    planSplitter->addWidget(gridSplitter);
    // Extra height goes to the grid, not to the plans.
    planSplitter->setStretchFactor(1, 1);
    lay->addWidget(planSplitter, 1);

    // Needs both the grid and the column menu, so it comes after they are built.
    SetPropertyCaptions({vessar::session::state().propCaption1(), vessar::session::state().propCaption2(), vessar::session::state().propCaption3(), vessar::session::state().propCaption4()});
}

MonitoringPanel::~MonitoringPanel() = default;

MonitoringPanel* MonitoringPanel::of(QWidget* w)
{
    mainwindow::MainWindow* frame = mainwindow::MainWindow::of(w);
    return frame ? qobject_cast<MonitoringPanel*>(frame->sectionPanel(mainwindow::Section::Monitoring)) : nullptr;
}

void MonitoringPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Before the first show the splitter has no final width, so a photo width set earlier is
    // applied again here. Later shows skip this and keep the border where the operator dragged it.
    if (!m_sized) {
        m_sized = true;
        setPhotoPanelWidth(m_photoWidth);
    }
}

void MonitoringPanel::setPhotoPanelWidth(int width)
{
    // At least one pixel is kept, and the grid gets the rest: with 1000 pixels available and a
    // width of 300 the sizes are 700 and 300. A width above the total gives the grid 0 rather than
    // a negative size.
    m_photoWidth = qMax(1, width);
    const int total = gridSplitter->width() - gridSplitter->handleWidth();
    gridSplitter->setSizes({qMax(0, total - m_photoWidth), m_photoWidth});
    // Sets the widget's own width as well, because photoPanelShown reads that and not
    // m_photoWidth.
    photoPanel->resize(m_photoWidth, photoPanel->height());
}

// Measures the real width, so dragging the splitter counts too. At exactly 20 pixels the panel
// still counts as closed.
bool MonitoringPanel::photoPanelShown() const { return photoPanel->width() > 20; }

void MonitoringPanel::SetPropertyCaptions(const QStringList& captions)
{
    // Captions beyond the fourth are ignored, and an empty one keeps the title already there. The
    // third caption (i = 2) goes to column 10, into row 0, which is the header.
    for (int i = 0; i < 4 && i < captions.size(); ++i) {
        if (captions.at(i).isEmpty())
            continue;
        eventGrid->SetCells(ColDop1 + i, 0, captions.at(i));
        for (QAction* a : columnMenu->actions())
            if (a->data().toInt() == ColDop1 + i)
                a->setText(captions.at(i));
    }
}

void MonitoringPanel::attachEventLink(EventLink* link)
{
    m_link = link;
    if (!link)
        return;
    // The hooks are stored in the link and may be called after the panel is gone; the guarded
    // pointer is null by then and the call does nothing.
    QPointer<MonitoringPanel> self(this);
    EventLink::Hooks& h = link->hooks();
    h.reciveevent = [self](const QString& frame) {
        if (self)
            self->reciveevent(frame);
    };
    // monitoringHooks() is asked at each call, not once here, so a handler installed after
    // attaching is still reached, and an unset one is skipped.
    h.reciveconfirm = [](const QString& frame) {
        if (monitoringHooks().reciveconfirm)
            monitoringHooks().reciveconfirm(frame);
    };
    h.welcomed = [] {
        if (monitoringHooks().welcomed)
            monitoringHooks().welcomed();
    };
    h.photoPanelShown = [self] { return self && self->photoPanelShown(); };
    h.monitoringTimer = [](bool run) {
        if (monitoringHooks().monitoringTimer)
            monitoringHooks().monitoringTimer(run);
    };
    // Attaching the same link again must not connect twice, or one click would toggle monitoring
    // on and straight off again.
    connect(monitoringButton, &QToolButton::clicked, link, &EventLink::toggleMonitoring, Qt::UniqueConnection);
    connect(link, &EventLink::monitoringButtonChanged, this, &MonitoringPanel::setMonitoringButton,
            Qt::UniqueConnection);
    // The signal reports only later changes, so the link's present state is copied once by hand.
    setMonitoringButton(link->monitoringImage(), link->monitoringHint());
}

EventLink* MonitoringPanel::eventLink() const { return m_link; }

void MonitoringPanel::setMonitoringButton(int image, const QString& hint)
{
    m_monitoringImage = image;
    // The number is also stored on the button as a property, since the drawn icon cannot tell
    // which state it stands for.
    monitoringButton->setProperty(kImageProperty, image);
    monitoringButton->setIcon(toolPicture(image));
    monitoringButton->setToolTip(hint);
}

void MonitoringPanel::OpenSection()
{
    if (monitoringHooks().sectionOpened)
        monitoringHooks().sectionOpened(this);
}

// ---- events ---------------------------------------------------------------------------------

void MonitoringPanel::reciveevent(const QString& frame)
{
    try {
        const std::optional<ReceivedEvent> ev = ReceiveEvent(frame);
        // An empty result means the frame gives no event to show; it is passed over without a log
        // entry.
        if (ev)
            ShowEvent(*ev);
    } catch (const std::exception& e) {
        // An error while an event is handled ends that event only: the link goes on with the next.
        qCWarning(lcMonitoring) << "event frame dropped:" << e.what();
    } catch (...) {
        // Likewise for anything else a reaction hook throws.
        qCWarning(lcMonitoring) << "event frame dropped after an unknown error";
    }
}

void MonitoringPanel::ShowEvent(const ReceivedEvent& ev)
{
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();
    const MonitoringHooks& hooks = monitoringHooks();
    const EventFrame& f = ev.frame;
    const bool withKey = f.hasKey();
    // Declared outside the inner block because the photo monitor and the plan hint use it after
    // the grid update has ended.
    DecodedEvent decoded;
    {
        // Covers adding the new row and removing the oldest one as a single update; the scope
        // closes before the photo and the other reactions run.
        GridUpdateBlock block(eventGrid);
        // The event's texts, sound and camera request.
        EventTextOptions options;
        options.brask1507Mode = s.Brask1507Mode;
        decoded = DecodeEventText(f.qualifier, f.code, ev.vor, f.sensorWords, options);
        if (decoded.sound != EventSound::None && hooks.playSound)
            hooks.playSound(decoded.sound);
        if (decoded.camera && hooks.showliniaalarm)
            hooks.showliniaalarm(f.dvs, decoded.camera->reader, decoded.camera->kind);

        QStringList cells;
        cells.reserve(MonitoringColumnCount);
        // The values follow the column order of MonitoringColumn. Without a key the holder's name
        // is left blank unless NullKeyColumn is set, and the key cell is blank in either case.
        // With a key, WiegandKeyView chooses between the converted text and the key as received.
        cells << timeText(f.time) << ev.controllerName
              << ((withKey || s.NullKeyColumn) ? ev.holderName : QString()) << decoded.text << decoded.readerText
              << ev.card.tabnum << ev.card.dolj << ev.card.podr << ev.card.dop1 << ev.card.dop2 << ev.card.dop3
              << ev.card.dop4 << ev.card.balance << ev.card.dist_des
              << (withKey ? (s.WiegandKeyView ? KeyToWiegandText(f.key) : f.key) : QString());
        eventGrid->AddRow(cells);
        // The header counts as a row: the 100th event brings the count to 101, so row 1, the
        // oldest event, is removed and 99 events remain.
        if (eventGrid->RowCount() > kMonitoringRowLimit)
            eventGrid->RemoveRows(1);
    }
    // Autoscroll: the newest row is selected before the grid is painted again; a burst of events
    // handled in one go selects once.
    if (autoscrollButton->isChecked() && !m_scrollPosted) {
        m_scrollPosted = true;
        // Queued, so it runs only after control returns to the event loop; with the panel as
        // context object the call is dropped if the panel is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the selection, so the next event can post a new call. The button
                // is tested again because the operator may have switched autoscroll off in the
                // meantime, and the last row is worked out now to include rows added since
                // posting.
                m_scrollPosted = false;
                if (autoscrollButton->isChecked() && eventGrid->RowCount() > 1)
                    eventGrid->SetRow(eventGrid->RowCount() - 1);
            },
            Qt::QueuedConnection);
    }

    // The holder's photo. Its failure never costs the event its remaining reactions.
    ShowHolderPhoto(ev);

    // Events without a key never reach the photo monitor. The refusal and the reader text come
    // from the decoding above, so its window and the grid row agree.
    if (withKey && hooks.photoMonitor) {
        PhotoMonitorEvent pm;
        pm.card = ev.card;
        pm.code = f.code;
        pm.qualifier = f.qualifier;
        pm.dvs = f.dvs;
        pm.refusal = decoded.refusal;
        pm.readerText = decoded.readerText;
        pm.timeText = timeText(f.time);
        hooks.photoMonitor(pm);
    }
    if (hooks.subDeviceIcons) {
        // The states follow from the qualifier and code alone; an event that concerns no
        // sub-device gives an empty set and makes no call.
        const SubIconStates states = SubDeviceIconStates(f.qualifier, f.code);
        if (!states.isEmpty())
            hooks.subDeviceIcons(f.dvs, states);
    }
    // Unlike the photo monitor, the hint does not depend on a key.
    if (hooks.planHint) {
        const PlanHint hint = EventPlanHint(ev, decoded);
        hooks.planHint(f.dvs, hint.text, hint.colour);
    }
}

void MonitoringPanel::ShowHolderPhoto(const ReceivedEvent& ev)
{
    // With the panel closed nothing is read and m_photoWanted stays as it was.
    if (!photoPanelShown())
        return;
    if (!ev.frame.hasKey()) {
        // Emptying the wanted id also makes photoArrived discard a read still under way, so a late
        // photo cannot appear beside an event without a key.
        m_photoWanted.clear();
        photoView->clearPicture();
        return;
    }
    const TUserCard& c = ev.card;
    // The person's photo, or the default picture for a holder without one or a key without a holder.
    const QString wanted = !c.id.isEmpty() && c.pht ? c.id : QStringLiteral("0");
    // Shown already, or on its way: not read again (a read of another picture still on its way is
    // not shown then).
    const bool onItsWay = m_photoWanted == wanted && photoReader->busy();
    // Must follow the onItsWay test, which compares with the previous value; set earlier, the two
    // would always be equal. It must also precede the return below. If A is shown, B is being read
    // and A is asked for again, nothing new is read, yet B no longer matches when it arrives and
    // is ignored.
    m_photoWanted = wanted;
    if (photoView->shownId() == wanted || onItsWay)
        return;
    // The id travels as a number, 0 for the default picture; photoArrived turns it back into text
    // to compare it.
    photoReader->request(wanted.toLongLong());
}

void MonitoringPanel::photoArrived(qint64 userId, const QByteArray& photo)
{
    const QString id = userId == 0 ? QStringLiteral("0") : QString::number(userId);
    // An event came meanwhile that asks for another picture, or for none.
    if (id != m_photoWanted)
        return;
    QImage img;
    if (!photo.isEmpty() && img.loadFromData(photo)) {
        // The id goes along with the picture, because ShowHolderPhoto compares shownId() to avoid
        // reading the same photo again.
        photoView->setPicture(img, id);
        return;
    }
    // An empty answer for a person takes this path as well as an undecodable one.
    if (userId != 0) {
        // A stored photo that cannot be decoded: the default picture rather than the previous
        // person's photo.
        m_photoWanted = QStringLiteral("0");
        // The wanted id has to be changed to "0" before this request, or its answer would be
        // discarded as outdated. The retry cannot repeat, since an answer for user 0 skips this
        // branch.
        photoReader->request(0);
        return;
    }
    // Reached only when the default picture itself is empty or cannot be decoded; the view is then
    // left blank.
    photoView->clearPicture();
}

// ---- grid interactions ----------------------------------------------------------------------

void MonitoringPanel::onCellDoubleClicked(int row, int col)
{
    // Row 0 is the header and is not copied. The bounds are checked before the cell is read.
    if (row < 1 || row >= eventGrid->RowCount() || col < 0 || col >= eventGrid->ColCount())
        return;
    QGuiApplication::clipboard()->setText(eventGrid->Cells(col, row));
}

void MonitoringPanel::onColumnMenuItem(int column)
{
    // Qt has already flipped the item's check mark when the click arrives. The grid and the menu
    // are both passed on so that column and mark can be kept in step.
    ToggleColumnFromMenu(*eventGrid, *columnMenu, column);
}

void MonitoringPanel::onAutoscroll()
{
    // The button has already changed state when clicked arrives, so switching autoscroll on jumps
    // to the newest event at once, and switching it off leaves the selection alone. A grid holding
    // only its header has no row to select.
    if (autoscrollButton->isChecked() && eventGrid->RowCount() > 1)
        eventGrid->SetRow(eventGrid->RowCount() - 1);
}

} // namespace vessar::monitoring
