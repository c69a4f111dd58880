#include "monitoring/ui/monitoringpanel.h"

#include "monitoring/monitoringhooks.h"
#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/text/convert.h"
#include "session/dbconnections.h"
#include "session/eventlink.h"
#include "session/sessionstate.h"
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

namespace monitoring {

namespace {

const char kImageProperty[] = "imageIndex";

// The toolbar pictures: 7 start (stopped), 8 stop (running), autoscroll.
QIcon toolPicture(int image)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (image == 7) {
        QPainterPath tri;
        tri.moveTo(7, 4);
        tri.lineTo(20, 12);
        tri.lineTo(7, 20);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0x1E, 0x7A, 0x1E), 1.2));
        p.setBrush(QColor(0x3C, 0xB4, 0x3C));
        p.drawPath(tri);
    } else if (image == 8) {
        p.setPen(QPen(QColor(0x9A, 0x1E, 0x1E), 1.2));
        p.setBrush(QColor(0xE0, 0x40, 0x40));
        p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
    } else {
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

QString timeText(const QDateTime& t) { return t.toString(QStringLiteral("dd.MM.yyyy H:mm:ss")); }

// Ends the grid's bulk update however the row building ends.
class UpdateBlock {
public:
    explicit UpdateBlock(vessar::ui::StringGrid* g) : m_g(g) { m_g->BeginUpdate(); }
    ~UpdateBlock() { m_g->EndUpdate(); }
    UpdateBlock(const UpdateBlock&) = delete;
    UpdateBlock& operator=(const UpdateBlock&) = delete;

private:
    vessar::ui::StringGrid* m_g;
};

} // namespace

// ---- PhotoView ------------------------------------------------------------------------------

PhotoView::PhotoView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ImageEnView1"));
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void PhotoView::setPicture(const QImage& image, const QString& shownId)
{
    m_image = image;
    m_shownId = shownId;
    update();
}

void PhotoView::clearPicture()
{
    m_image = QImage();
    m_shownId.clear();
    update();
}

void PhotoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_image);
}

// ---- MonitoringPanel ------------------------------------------------------------------------

MonitoringPanel::MonitoringPanel(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);

    MonitoringToolBar = new QWidget(this);
    MonitoringToolBar->setObjectName(QStringLiteral("MonitoringToolBar"));
    auto* bar = new QHBoxLayout(MonitoringToolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    AdvToolBarButton5 = new QToolButton(MonitoringToolBar);
    AdvToolBarButton5->setObjectName(QStringLiteral("AdvToolBarButton5"));
    AdvToolBarButton5->setAutoRaise(true);
    AdvToolBarButton5->setIconSize(QSize(24, 24));
    AdvToolBarButton87 = new QToolButton(MonitoringToolBar);
    AdvToolBarButton87->setObjectName(QStringLiteral("AdvToolBarButton87"));
    AdvToolBarButton87->setAutoRaise(true);
    AdvToolBarButton87->setIconSize(QSize(24, 24));
    AdvToolBarButton87->setCheckable(true);
    AdvToolBarButton87->setChecked(true);
    AdvToolBarButton87->setIcon(toolPicture(0));
    AdvToolBarButton87->setToolTip(QStringLiteral("Автопрокрутка событий"));
    connect(AdvToolBarButton87, &QToolButton::clicked, this, [this] { AdvToolBarButton87Click(); });
    bar->addWidget(AdvToolBarButton5);
    bar->addWidget(AdvToolBarButton87);
    bar->addStretch(1);
    lay->addWidget(MonitoringToolBar);
    setMonitoringButton(7, QStringLiteral("Запустить мониторинг"));

    Panel53 = new QSplitter(Qt::Horizontal, this);
    Panel53->setObjectName(QStringLiteral("Panel53"));
    Panel53->setChildrenCollapsible(false);
    AdvStringGrid2 = new vessar::ui::StringGrid(Panel53);
    AdvStringGrid2->setObjectName(QStringLiteral("AdvStringGrid2"));
    AdvStringGrid2->SetColCount(MonitoringColumnCount);
    QStringList titles;
    for (const ColumnDef& c : kColumns)
        titles << QString::fromUtf8(c.title);
    AdvStringGrid2->SetHeaders(titles);
    for (int c = 0; c < MonitoringColumnCount; ++c) {
        int width = kColumns[c].width;
        if (c == ColTime) // the whole date and time, whatever the font
            width = qMax(width, AdvStringGrid2->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12);
        AdvStringGrid2->SetColWidth(c, width);
        if (c >= ColTabnum)
            AdvStringGrid2->HideColumn(c);
    }
    AdvStringGrid2->SetStretchLastColumn(true);
    AdvStringGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(AdvStringGrid2, &vessar::ui::StringGrid::cellDoubleClicked, this,
            [this](int col, int row) { AdvStringGrid2DblClickCell(row, col); });

    PopupMenu5 = new QMenu(this);
    PopupMenu5->setObjectName(QStringLiteral("PopupMenu5"));
    for (int col : kMenuOrder) {
        QAction* a = PopupMenu5->addAction(QString::fromUtf8(kColumns[col].title));
        a->setCheckable(true);
        a->setChecked(col < ColTabnum);
        a->setData(col);
        connect(a, &QAction::triggered, this, [this, col] { PopupMenu5ItemClick(col); });
    }
    connect(AdvStringGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu5->popup(AdvStringGrid2->viewport()->mapToGlobal(pos)); });

    Panel55 = new QWidget(Panel53);
    Panel55->setObjectName(QStringLiteral("Panel55"));
    Panel55->setMinimumWidth(1);
    auto* photoLay = new QVBoxLayout(Panel55);
    photoLay->setContentsMargins(0, 0, 0, 0);
    ImageEnView1 = new PhotoView(Panel55);
    photoLay->addWidget(ImageEnView1);
    Panel53->addWidget(AdvStringGrid2);
    Panel53->addWidget(Panel55);
    Panel53->setStretchFactor(0, 1);
    Panel53->setStretchFactor(1, 0);
    Panel55->resize(1, Panel55->height());
    lay->addWidget(Panel53, 1);

    SetPropertyCaptions({vessar::session::state().propCaption1(), vessar::session::state().propCaption2(), vessar::session::state().propCaption3(), vessar::session::state().propCaption4()});
}

MonitoringPanel::~MonitoringPanel() = default;

void MonitoringPanel::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_sized) {
        m_sized = true;
        setPhotoPanelWidth(m_photoWidth);
    }
}

void MonitoringPanel::setPhotoPanelWidth(int width)
{
    m_photoWidth = qMax(1, width);
    const int total = Panel53->width() - Panel53->handleWidth();
    Panel53->setSizes({qMax(0, total - m_photoWidth), m_photoWidth});
    Panel55->resize(m_photoWidth, Panel55->height());
}

bool MonitoringPanel::photoPanelShown() const { return Panel55->width() > 20; }

void MonitoringPanel::SetPropertyCaptions(const QStringList& captions)
{
    for (int i = 0; i < 4 && i < captions.size(); ++i) {
        if (captions.at(i).isEmpty())
            continue;
        AdvStringGrid2->SetCells(ColDop1 + i, 0, captions.at(i));
        for (QAction* a : PopupMenu5->actions())
            if (a->data().toInt() == ColDop1 + i)
                a->setText(captions.at(i));
    }
}

void MonitoringPanel::attachEventLink(EventLink* link)
{
    m_link = link;
    if (!link)
        return;
    QPointer<MonitoringPanel> self(this);
    EventLink::Hooks& h = link->hooks();
    h.reciveevent = [self](const QString& frame) {
        if (self)
            self->reciveevent(frame);
    };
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
    connect(AdvToolBarButton5, &QToolButton::clicked, link, &EventLink::toggleMonitoring, Qt::UniqueConnection);
    connect(link, &EventLink::monitoringButtonChanged, this, &MonitoringPanel::setMonitoringButton,
            Qt::UniqueConnection);
    setMonitoringButton(link->monitoringImage(), link->monitoringHint());
}

EventLink* MonitoringPanel::eventLink() const { return m_link; }

void MonitoringPanel::setMonitoringButton(int image, const QString& hint)
{
    m_monitoringImage = image;
    AdvToolBarButton5->setProperty(kImageProperty, image);
    AdvToolBarButton5->setIcon(toolPicture(image));
    AdvToolBarButton5->setToolTip(hint);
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
        if (ev)
            ShowEvent(*ev);
    } catch (...) {
        // An error while an event is handled ends that event only.
    }
}

void MonitoringPanel::ShowEvent(const ReceivedEvent& ev)
{
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();
    const MonitoringHooks& hooks = monitoringHooks();
    const EventFrame& f = ev.frame;
    const bool withKey = f.hasKey();
    DecodedEvent decoded;
    {
        UpdateBlock block(AdvStringGrid2);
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
        cells << timeText(f.time) << ev.controllerName
              << ((withKey || s.NullKeyColumn) ? ev.holderName : QString()) << decoded.text << decoded.readerText
              << ev.card.tabnum << ev.card.dolj << ev.card.podr << ev.card.dop1 << ev.card.dop2 << ev.card.dop3
              << ev.card.dop4 << ev.card.balance << ev.card.dist_des
              << (withKey ? (s.WiegandKeyView ? KeyToWiegandText(f.key) : f.key) : QString());
        AdvStringGrid2->AddRow(cells);
        if (AdvStringGrid2->RowCount() > kMonitoringRowLimit)
            AdvStringGrid2->RemoveRows(1);
    }
    // Autoscroll: the newest row is selected before the grid is painted again; a burst of events
    // handled in one go selects once.
    if (AdvToolBarButton87->isChecked() && !m_scrollPosted) {
        m_scrollPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_scrollPosted = false;
                if (AdvToolBarButton87->isChecked() && AdvStringGrid2->RowCount() > 1)
                    AdvStringGrid2->SetRow(AdvStringGrid2->RowCount() - 1);
            },
            Qt::QueuedConnection);
    }

    // The holder's photo. Its failure never costs the event its remaining reactions.
    ShowHolderPhoto(ev);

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
        const SubIconStates states = SubDeviceIconStates(f.qualifier, f.code);
        if (!states.isEmpty())
            hooks.subDeviceIcons(f.dvs, states);
    }
    if (hooks.planHint) {
        const PlanHint hint = EventPlanHint(ev, decoded);
        hooks.planHint(f.dvs, hint.text, hint.colour);
    }
}

void MonitoringPanel::ShowHolderPhoto(const ReceivedEvent& ev)
{
    if (!photoPanelShown())
        return;
    if (!ev.frame.hasKey()) {
        ImageEnView1->clearPicture();
        return;
    }
    try {
        if (!EventImageDatabase())
            CreateEventsGDB();
        vessar::db::Session* g = EventImageDatabase();
        if (!g)
            return;
        const TUserCard& c = ev.card;
        if (!c.id.isEmpty() && c.pht) {
            if (ImageEnView1->shownId() == c.id)
                return;
            const vessar::db::Result r = DbQuery(*g, QStringLiteral("SELECT photo FROM uph WHERE userid=:user"),
                                                 {{"user", c.id.toLongLong()}});
            if (!r.isEmpty()) {
                QImage img;
                if (img.loadFromData(r.value(0, 0).toByteArray())) {
                    ImageEnView1->setPicture(img, c.id);
                    return;
                }
                // A stored photo that cannot be decoded: the default picture rather than the
                // previous person's photo.
            }
            loadDefaultPhoto(*g);
        } else if (ImageEnView1->shownId() != QLatin1String("0")) {
            loadDefaultPhoto(*g);
        }
    } catch (const vessar::db::DbError&) {
        CreateEventsGDB();
    }
}

void MonitoringPanel::loadDefaultPhoto(vessar::db::Session& imageDb)
{
    const vessar::db::Result r = DbQuery(imageDb, QStringLiteral("SELECT photo FROM uph WHERE userid=0"));
    if (r.isEmpty())
        return;
    QImage img;
    if (img.loadFromData(r.value(0, 0).toByteArray()))
        ImageEnView1->setPicture(img, QStringLiteral("0"));
    else
        ImageEnView1->clearPicture();
}

// ---- grid interactions ----------------------------------------------------------------------

void MonitoringPanel::AdvStringGrid2DblClickCell(int row, int col)
{
    if (row < 1 || row >= AdvStringGrid2->RowCount() || col < 0 || col >= AdvStringGrid2->ColCount())
        return;
    QGuiApplication::clipboard()->setText(AdvStringGrid2->Cells(col, row));
}

void MonitoringPanel::PopupMenu5ItemClick(int column)
{
    QAction* item = nullptr;
    for (QAction* a : PopupMenu5->actions())
        if (a->data().toInt() == column)
            item = a;
    if (!item)
        return;
    const bool shown = !AdvStringGrid2->IsHiddenColumn(column);
    if (shown) {
        if (AdvStringGrid2->VisibleColumns().size() <= 1) {
            item->setChecked(true); // the last shown column stays
            return;
        }
        AdvStringGrid2->HideColumn(column);
    } else {
        AdvStringGrid2->UnHideColumn(column);
    }
    item->setChecked(!AdvStringGrid2->IsHiddenColumn(column));
}

void MonitoringPanel::AdvToolBarButton87Click()
{
    if (AdvToolBarButton87->isChecked() && AdvStringGrid2->RowCount() > 1)
        AdvStringGrid2->SetRow(AdvStringGrid2->RowCount() - 1);
}

} // namespace monitoring
