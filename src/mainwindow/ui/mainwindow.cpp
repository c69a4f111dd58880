/*
 * Builds a Qt main window around a set of section panels and takes it through start-up, navigation
 * and shut-down. The constructor lays out the widgets and connects their signals; create() then
 * opens the database connections, runs the creation steps and builds the panels, and the first
 * show after that applies the operator's menu plan and loads the start section. A menu click gives
 * the section being left its beforeLeave callback, switches the panels that share one grid cell,
 * and runs the load callback of the new section. A failure inside create() makes it return false,
 * while a failing section callback is reported and the window stays up. shutDown() ends the
 * timers, subsystems, threads and connections in a fixed order, guarded by m_closed.
 */
#include "mainwindow/ui/mainwindow.h"

#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/windows.h"
#include "mainwindow/ui/calendardialog.h"
#include "mainwindow/ui/clicklabel.h"
#include "mainwindow/ui/warningsdialog.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/controllerwarnings.h"
#include "mainwindow/mainwindowcreation.h"
#include "mainwindow/sectionmenu.h"
#include "mainwindow/serverrequests.h"
#include "session/sessionstate.h"
#include "mainwindow/ui/sectionregistry.h"
#include "session/servercommands.h"
#include "session/settings.h"
#include "session/workerwait.h"
#include "mainwindow/log.h"
#include "platform/db/operatorerror.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace vessar::session;

using vessar::db::DbError;
namespace vessar::mainwindow {

namespace {

// Name of the dynamic property that carries the switched-off mark of a section panel.
// buildPanels() sets it to an empty string, applyMenuPlan() writes "*" for blocked sections, and
// sectionBlocked() reads it back.
constexpr char kHelpKeyword[] = "HelpKeyword";
constexpr char kCaption[] = "Вессар Контроль доступа";

// The small pictures of the status bar.
QPixmap statusPicture(char kind)
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it has to be cleared before painting; the
    // transparent fill lets the status bar show around the shape.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x00, 0x60, 0xA0);
    switch (kind) {
    case 'c': // clock
        p.setPen(QPen(blue, 1.4));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawLine(QPointF(8, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case 'd': // calendar
        p.setPen(QPen(blue, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.fillRect(QRectF(2, 3, 12, 3), QColor(0xC0, 0x30, 0x30));
        // Two rows of three day marks below the red band, which ends at y = 6. The last one (r =
        // 1, c = 2) starts at 3.5 + 7 = 10.5 and 8 + 3 = 11 and ends at 12.5 by 13, still inside
        // the frame that ends at 14.5.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                p.fillRect(QRectF(3.5 + c * 3.5, 8 + r * 3, 2, 2), blue);
        break;
    case 'o': // operator
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        p.drawEllipse(QRectF(5, 1.5, 6, 6));
        p.drawRoundedRect(QRectF(2.5, 9, 11, 6.5), 3, 3);
        break;
    case 'w': { // warning
        QPainterPath tri;
        tri.moveTo(8, 1);
        tri.lineTo(15, 14.5);
        tri.lineTo(1, 14.5);
        tri.closeSubpath();
        p.setPen(QPen(QColor(0x90, 0x60, 0x00), 1));
        p.setBrush(QColor(0xFF, 0xC8, 0x00));
        p.drawPath(tri);
        p.setPen(QPen(Qt::black, 1.6));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    case '|': // the vertical bar
        p.setPen(QPen(Qt::gray, 1));
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        break;
    // An unknown kind is no error: the caller gets a fully transparent picture.
    default:
        break;
    }
    return pm;
}

// A section whose subsystem is not built yet: its title and nothing else.
QWidget* makeTitlePanel(int section, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* lay = new QVBoxLayout(w);
    auto* title = new QLabel(SectionTitle(section), w);
    title->setObjectName(QStringLiteral("SectionTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #0060A0;"));
    lay->addWidget(title);
    // The stretch keeps the title at the top. makeSystemJournalPanel() counts on it being the last
    // item of the layout and removes it there.
    lay->addStretch(1);
    return w;
}

// Section 5, the system journal: a memo for port notes and a grid, both empty; its refresh
// button does nothing.
QWidget* makeSystemJournalPanel(QWidget* parent)
{
    QWidget* w = makeTitlePanel(5, parent);
    // The cast is unchecked: it holds because makeTitlePanel() gives the widget a QVBoxLayout. A
    // change of layout type there has to be followed here.
    auto* lay = static_cast<QVBoxLayout*>(w->layout());
    auto* refresh = new QPushButton(QStringLiteral("Обновить системный журнал"), w);
    refresh->setObjectName(QStringLiteral("SystemJournalRefresh"));
    auto* notes = new QPlainTextEdit(w);
    notes->setObjectName(QStringLiteral("SystemJournalNotes"));
    notes->setReadOnly(true);
    notes->setMaximumHeight(120);
    auto* grid = new vessar::ui::StringGrid(w);
    grid->setObjectName(QStringLiteral("SystemJournalGrid"));
    // The title is item 0 and the stretch item 1. Inserting at 1, 2 and 3 puts the new widgets
    // between them and pushes the stretch to index 4, the last one.
    lay->insertWidget(1, refresh, 0, Qt::AlignLeft);
    lay->insertWidget(2, notes);
    lay->insertWidget(3, grid, 1);
    // takeAt() removes the item from the layout and hands it to the caller, so it must be deleted
    // here. Without the stretch the grid, with factor 1, gets the free height.
    delete lay->takeAt(lay->count() - 1); // no stretch below the grid
    return w;
}

} // namespace

// QWidget::window() stops at the nearest ancestor that is a window, so a widget inside a dialog
// gives nullptr here even when that dialog is a child of the main window.
MainWindow* MainWindow::of(QWidget* w)
{
    return w ? qobject_cast<MainWindow*>(w->window()) : nullptr;
}

MainWindow* CreateMainWindow()
{
    // The unique_ptr destroys the window when create() fails, so the destructor has to cope with a
    // half-finished start. On success release() passes ownership to the caller.
    auto w = std::make_unique<MainWindow>();
    if (!w->create())
        return nullptr;
    return w.release();
}

// ---- The window --------------------------------------------------------------------------------

MainWindow::MainWindow(LinkTimings timings, QWidget* parent) : QMainWindow(parent), m_links(new LinkMonitor(timings, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaption));
    // Boxes and dialogs without a window of their own belong to this one.
    vessar::ui::SetMainWindow(this);
    setMinimumSize(1000, 700);
    resize(1280, 960);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Creates `header`, which the next line puts into the layout, so the order matters.
    buildHeader(central);
    root->addWidget(header);

    // Body: the menu on the left, the working area in the middle.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    menuPanel = new QFrame(central);
    menuPanel->setObjectName(QStringLiteral("AdvPanel2"));
    menuPanel->setStyleSheet(QStringLiteral("#AdvPanel2 { background: #E8F1F8; border-right: 1px solid #9DB9D3; }"));
    auto* menuLay = new QVBoxLayout(menuPanel);
    menuLay->setContentsMargins(2, 2, 2, 2);
    menuLay->setSpacing(2);
    m_sectionMenu = new vessar::ui::MenuBar(menuPanel);
    m_sectionMenu->setObjectName(QStringLiteral("InspectorBar1"));
    for (const auto& g : MenuLayout()) {
        // The indexes returned by AddGroup() and AddItem() are the ones applyMenuPlan() uses later
        // to change visibility, so the order of groups and items here must match that of the menu
        // plan.
        const int gi = m_sectionMenu->AddGroup(g.caption);
        for (const auto& it : g.items) {
            const int ii = m_sectionMenu->AddItem(gi, it.caption, SectionNumber(it.section));
            m_sectionMenu->SetItemVisible(gi, ii, it.visibleAsDesigned);
        }
        m_sectionMenu->SetGroupVisible(gi, g.visibleAsDesigned);
    }
    menuLay->addWidget(m_sectionMenu, 1);
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(4, 2, 2, 2);
    pinRow->setSpacing(4);
    m_menuPinBox = new QCheckBox(menuPanel);
    m_menuPinBox->setObjectName(QStringLiteral("CheckBox23"));
    // Ticked before the toggled signal is connected further down, so no handler runs for this
    // first change. The menu starts open and the auto-hide timer stays idle until the box is
    // unticked.
    m_menuPinBox->setChecked(true);
    auto* pinLabel = new ClickLabel(QStringLiteral("Закрепить панель меню"), menuPanel);
    pinLabel->setObjectName(QStringLiteral("Label329"));
    // Clicking the text acts like clicking the box: toggle() emits toggled, and that handler
    // starts or stops the auto-hide.
    pinLabel->clicked = [this] { m_menuPinBox->toggle(); };
    pinLabel->setWordWrap(true);
    menuPinLabel = pinLabel;
    pinRow->addWidget(m_menuPinBox);
    pinRow->addWidget(menuPinLabel, 1);
    menuLay->addLayout(pinRow);
    // As wide as the longest caption needs, and never narrower than the designed 180.
    const QMargins menuMargins = menuLay->contentsMargins();
    // With margins of 2 on both sides, a needed width of 170 gives 174 and the designed 180 wins;
    // a needed width of 190 gives 194. menuAutoHideTick() passes the result on as the width of the
    // open menu.
    m_menuOpenWidth = std::max(kMenuWidth, m_sectionMenu->WidthNeeded() + menuMargins.left() + menuMargins.right());
    menuPanel->setFixedWidth(m_menuOpenWidth);
    body->addWidget(menuPanel);

    panelHost = new QWidget(central);
    panelHost->setObjectName(QStringLiteral("mainpanel"));
    auto* host = new QGridLayout(panelHost);
    host->setContentsMargins(4, 4, 4, 4);
    blockPanel = new QWidget(panelHost);
    blockPanel->setObjectName(QStringLiteral("blockpanel"));
    blockPanel->hide();
    // The block panel sits in the same grid cell that buildPanels() uses for the section panels.
    // They overlay each other, so whoever shows one must first hide the others, as hideAllPanels()
    // does.
    host->addWidget(blockPanel, 0, 0);
    body->addWidget(panelHost, 1);
    root->addLayout(body, 1);

    // The reminder bar and the pending-load bar.
    reminderBar = new QFrame(central);
    reminderBar->setObjectName(QStringLiteral("warn_panel"));
    reminderBar->setStyleSheet(QStringLiteral("#warn_panel { background: #FFF4C0; border-top: 1px solid #D8C060; }"));
    auto* wl = new QHBoxLayout(reminderBar);
    wl->setContentsMargins(8, 3, 4, 3);
    reminderLabel = new QLabel(reminderBar);
    reminderLabel->setObjectName(QStringLiteral("warn_label"));
    reminderCloseButton = new QToolButton(reminderBar);
    reminderCloseButton->setObjectName(QStringLiteral("Image6"));
    reminderCloseButton->setText(QStringLiteral("✕"));
    reminderCloseButton->setAutoRaise(true);
    wl->addWidget(reminderLabel, 1);
    wl->addWidget(reminderCloseButton);
    reminderBar->hide();
    root->addWidget(reminderBar);
    connect(reminderCloseButton, &QToolButton::clicked, this, &MainWindow::onCloseReminder);

    pendingLoadBar = new QFrame(central);
    pendingLoadBar->setObjectName(QStringLiteral("warn_panel2"));
    pendingLoadBar->setStyleSheet(QStringLiteral("#warn_panel2 { background: #FFD8B0; border-top: 1px solid #D09050; }"));
    auto* wl2 = new QHBoxLayout(pendingLoadBar);
    wl2->setContentsMargins(8, 3, 4, 3);
    pendingLoadLabel = new QLabel(QString::fromUtf8(kPendingLoadBarText), pendingLoadBar);
    pendingLoadLabel->setObjectName(QStringLiteral("warn_label2"));
    m_fullLoadButton = new QPushButton(QString::fromUtf8(kFullLoadButtonText), pendingLoadBar);
    m_fullLoadButton->setObjectName(QStringLiteral("AdvGlowButton57"));
    m_fullLoadButton->hide();
    wl2->addWidget(pendingLoadLabel, 1);
    wl2->addWidget(m_fullLoadButton);
    pendingLoadBar->hide();
    root->addWidget(pendingLoadBar);

    buildStatusBar();

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("clocktimer"));
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    menuHideTimer = new QTimer(this);
    menuHideTimer->setObjectName(QStringLiteral("menuhidetimer"));
    menuHideTimer->setInterval(50);
    // The cursor is polled in global coordinates and mapped to this window, because
    // menuAutoHideTick() expects a position in the client area. The timer is not started here but
    // by unticking the pin.
    connect(menuHideTimer, &QTimer::timeout, this, [this] { menuAutoHideTick(mapFromGlobal(QCursor::pos())); });
    connect(m_menuPinBox, &QCheckBox::toggled, this, [this](bool pinned) {
        if (pinned)
            stopMenuAutoHide();
        else
            startMenuAutoHide();
    });

    connect(m_sectionMenu, &vessar::ui::MenuBar::itemClicked, this, &MainWindow::onMenuItemClicked);
    connect(m_sectionMenu, &vessar::ui::MenuBar::groupOpened, this, &MainWindow::onMenuGroupOpened);
    connect(m_statusPanels, &vessar::ui::StatusBar::panelClicked, this, &MainWindow::onStatusPanelClicked);

    // The link monitor drives the banner, the working area and the warning panels.
    connect(m_links, &LinkMonitor::bannerChanged, this, [this](const QString& text, bool visible, bool enabled) {
        // An empty text from the link monitor means the default one, so the banner does not appear
        // blank.
        linkBanner->setText(text.isEmpty() ? QString::fromUtf8(kBannerServerLostText) : text);
        linkBanner->setVisible(visible);
        // The brand strip and the banner take turns in the header: exactly one of them is shown,
        // which keeps the fixed header height in use.
        brandStrip->setVisible(!visible);
        // Disabling the host disables the panels inside it with one call. The section menu lies
        // outside it and stays usable.
        panelHost->setEnabled(enabled);
    });
    connect(m_links, &LinkMonitor::warningsLinkChanged, this, [this](const QString& text, int image) {
        QString shown = text;
        // The text may name its colour as clBlue, a name Qt's rich text does not know; "blue" is
        // one it does.
        shown.replace(QStringLiteral("clBlue"), QStringLiteral("blue"));
        m_statusPanels->SetPanelText(9, shown);
        // The sign of `image` alone matters: 0 or above gives the triangle, -1 clears the picture.
        // onStatusPanelClicked() takes the presence of this picture as the sign that there are
        // warnings to list.
        m_statusPanels->SetPanelPixmap(10, image >= 0 ? statusPicture('w') : QPixmap());
    });
    auto& bar = PendingLoadBar::instance();
    connect(&bar, &PendingLoadBar::changed, this, [this](bool barVisible, bool buttonVisible) {
        pendingLoadBar->setVisible(barVisible);
        m_fullLoadButton->setVisible(buttonVisible);
    });
    // The signal reports later changes; the state the bar already has at this point must be read
    // once by hand.
    pendingLoadBar->setVisible(bar.barVisible());
    m_fullLoadButton->setVisible(bar.buttonVisible());
}

MainWindow::~MainWindow()
{
    // The window object ends: whatever still runs is stopped now (shutDown() normally did it).
    menuHideTimer->stop();
    // stopAndJoin is empty when create() failed before the keep-alive was made, and again after
    // shutDown() has cleared it. In both cases there is nothing to stop, and calling an empty
    // std::function would throw.
    if (m_keepAlive.stopAndJoin) {
        m_keepAlive.stopAndJoin();
        m_keepAlive = {};
    }
}

void MainWindow::buildHeader(QWidget* central)
{
    header = new QFrame(central);
    header->setObjectName(QStringLiteral("header"));
    // The fixed height keeps the body below from jumping when the banner replaces the brand strip.
    header->setFixedHeight(89);
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);

    brandStrip = new QFrame(header);
    brandStrip->setObjectName(QStringLiteral("header_images"));
    brandStrip->setStyleSheet(QStringLiteral("#header_images { background: #0080C0; }"));
    auto* il = new QHBoxLayout(brandStrip);
    il->setContentsMargins(20, 0, 20, 0);
    auto* logo = new QLabel(brandStrip);
    logo->setObjectName(QStringLiteral("header_logo"));
    logo->setText(QStringLiteral("<span style=\"color:white; font-size:26px; font-weight:bold;\">ВЕССАР</span>"
                                 "<br><span style=\"color:#D8ECF8; font-size:14px;\">Контроль доступа</span>"));
    il->addWidget(logo);
    il->addStretch(1);

    linkBanner = new QLabel(QString::fromUtf8(kBannerServerLostText), header);
    linkBanner->setObjectName(QStringLiteral("offlinepanel"));
    linkBanner->setAlignment(Qt::AlignCenter);
    linkBanner->setAutoFillBackground(true);
    linkBanner->setStyleSheet(QStringLiteral("#offlinepanel { background: #FFC1C1; color: black; font-family: Tahoma; font-size: 21px; }"));
    // Hidden to match the brand strip being visible at the start; the link monitor's bannerChanged
    // handler swaps the two from then on.
    linkBanner->hide();

    hl->addWidget(brandStrip);
    hl->addWidget(linkBanner);
}

void MainWindow::buildStatusBar()
{
    m_statusPanels = new vessar::ui::StatusBar(this);
    m_statusPanels->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    // The position in this table is the panel number used throughout: 0 and 1 clock, 3 and 4 date,
    // 6 and 7 operator, 9 and 10 warnings, 11 program version, 2 and 5 separating bars. Adding a
    // panel in the middle would shift the numbers in updateClock(), create() and
    // onStatusPanelClicked().
    static const int widths[12] = {22, 60, 10, 22, 70, 10, 22, 50, 50, 160, 30, 130};
    for (int w : widths)
        m_statusPanels->AddPanel(w);
    // The designed widths suit the designed font; texts that need more room get it.
    auto fit = [this](int panel, const QString& sample) {
        QLabel* l = m_statusPanels->Panel(panel);
        // Text width plus the frame on both sides plus 8 pixels of air. For the date panel,
        // designed at 70, a sample 66 wide with a frame of 1 needs 66 + 2 + 8 = 76 and the panel
        // grows; with a sample of 50 it stays at 70.
        const int need = l->fontMetrics().horizontalAdvance(sample) + 2 * l->frameWidth() + 8;
        if (need > l->width())
            m_statusPanels->SetPanelWidth(panel, need);
    };
    // The sample has the full eight characters, while the clock format H:mm:ss drops the leading
    // zero before ten o'clock; the panel therefore keeps its width as the hour changes.
    fit(1, QStringLiteral("00:00:00"));
    fit(4, QStringLiteral("00.00.0000"));
    fit(9, QStringLiteral("имеются предупреждения"));
    fit(11, ClientVersionText());
    // The last panel takes what is left so the bar has no gap at the right.
    m_statusPanels->addPermanentWidget(new QWidget(m_statusPanels), 1);
    m_statusPanels->SetPanelPixmap(0, statusPicture('c'));
    m_statusPanels->SetPanelPixmap(2, statusPicture('|'));
    m_statusPanels->SetPanelPixmap(3, statusPicture('d'));
    m_statusPanels->SetPanelPixmap(5, statusPicture('|'));
    m_statusPanels->SetPanelPixmap(6, statusPicture('o'));
    for (int i : {0, 2, 3, 5, 6, 10})
        m_statusPanels->Panel(i)->setAlignment(Qt::AlignCenter);
    setStatusBar(m_statusPanels);
    // Fills in time and date at once, since the timer does not start before the end of create().
    updateClock();
}

void MainWindow::updateClock()
{
    // Time and date come from one reading, so they cannot disagree when midnight falls between the
    // two calls.
    const QDateTime now = QDateTime::currentDateTime();
    m_statusPanels->SetPanelText(1, now.toString(QStringLiteral("H:mm:ss")));
    m_statusPanels->SetPanelText(4, now.toString(QStringLiteral("dd.MM.yyyy")));
}

void MainWindow::failCreation(const QString& text)
{
    // The message box returns after the operator has answered it, so callers do their clean-up
    // after the text has been read.
    vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, this);
}

bool MainWindow::create()
{
    // 1. Initial state.
    vessar::session::state().workstation() = {};
    // shutDown() sets this flag, and it lives outside the window object, so a new window has to
    // reset it before it opens its links.
    SetShuttingDown(false);
    vessar::session::state().setEventClientConnected(false);
    vessar::session::state().setCaptureKeyClientConnected(false);
    ResetWarningFlags();
    PendingLoadBar::instance().reset();

    // 2. The database client library.
    if (vessar::db::clientLibraryVersion().isEmpty()) {
        // No connection is open yet, so this exit, unlike the later ones, has none to close.
        failCreation(QStringLiteral("Библиотека fbclient.dll не найдена. Приложение будет закрыто!"));
        return false;
    }

    // 3. The two main connections.
    try {
        OpenMainConnections();
    } catch (const DbError&) {
        failCreation(QString::fromUtf8(kDbConnectFailedText));
        return false;
    }
    vessar::session::state().setDbLost(false);
    vessar::session::state().setServerOffline(false);
    // The command layer gets a function, not a pointer, so the database object is looked up when
    // the function is called.
    SetCommandDatabase([] { return &pFIBDatabase1(); });

    // 4 - 29. The database steps; a failing step ends the program, never a half-built window.
    CreationInput in;
    in.login = vessar::session::state().operatorLogin();
    in.operatorType = vessar::session::state().operatorType();
    in.set2 = vessar::session::state().operatorSet2();
    in.set3 = vessar::session::state().operatorSet3();
    // The time is read once and passed in, so the creation steps that use it work with the same
    // moment.
    in.now = QDateTime::currentDateTime();
    try {
        // The steps write their results into the workstation state that was emptied at the top;
        // the reminder text and the mode flag below are read from there.
        RunCreationSteps(pFIBDatabase1(), in, vessar::session::state().workstation());
    } catch (const CreationError& e) {
        failCreation(e.text());
        // From here on the main connections are open, so a failing exit closes them before it
        // returns false.
        CloseMainConnections();
        return false;
    }
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();

    // 13, 21. Status bar: the operator and the program version.
    m_statusPanels->SetPanelText(7, vessar::session::state().operatorLogin().toHtmlEscaped());
    if (QLabel* l = m_statusPanels->Panel(7)) {
        // Measured on the plain login, not the escaped one: a login "a&b" is stored as "a&amp;b"
        // but shown with three characters, and measuring the escaped form would make the panel too
        // wide.
        const int need = l->fontMetrics().horizontalAdvance(vessar::session::state().operatorLogin()) + 2 * l->frameWidth() + 8;
        // Keeps the width between 50 and 300: a need of 35 gives 50, a need of 420 gives 300, so a
        // long login cannot push the other panels away.
        m_statusPanels->SetPanelWidth(7, qBound(50, need, 300));
    }
    m_statusPanels->SetPanelText(11, ClientVersionText().toHtmlEscaped());
    // The hot key Ctrl+Alt+F (its handler belongs to the monitoring filter).
    m_layoutHotKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), this);
    m_layoutHotKey->setObjectName(QStringLiteral("HotKeyCtrlAltF"));
    // With the application context the key works in whichever window of the program is active, not
    // just in this one.
    m_layoutHotKey->setContext(Qt::ApplicationShortcut);

    // 22. The section panels, all hidden.
    try {
        // The panels must exist before the Created hooks run below, because the hooks receive this
        // window and can ask it for its section panels.
        buildPanels();
    } catch (const std::exception& e) {
        // The CreationError is not thrown here; it is built to obtain its text, so this failure is
        // worded like those of the creation steps.
        failCreation(CreationError(QStringLiteral("разделы главного окна"), QString::fromUtf8(e.what())).text());
        CloseMainConnections();
        return false;
    }

    // 25. Reminders.
    reminderLabel->setText(s.BackupReminder);
    reminderBar->setVisible(!s.BackupReminder.isEmpty());
    // 29. The caption of the Tarvelprom version.
    if (s.TarvelpromMode)
        setWindowTitle(QString::fromUtf8(kCaption) + QStringLiteral(" [версия для ОАО \"Тарвелпром\"]"));

    // The subsystems' part of the creation (widgets of several sections, plans, pending loads).
    try {
        RunWindowHooks(WindowHook::Created, this);
    } catch (const DbError& e) {
        // The text of a DbError comes from its message(), a QString already, whereas the general
        // handler below has to convert what() from UTF-8.
        failCreation(CreationError(QStringLiteral("разделы главного окна"), e.message()).text());
        CloseMainConnections();
        return false;
    } catch (const std::exception& e) {
        failCreation(CreationError(QStringLiteral("разделы главного окна"), QString::fromUtf8(e.what())).text());
        CloseMainConnections();
        return false;
    }

    // The window is complete: the login goes into the operator journal.
    try {
        // Placed after the steps that build the window, so a start that fails in one of them
        // leaves no login entry. If the entry itself cannot be written, the start fails as well.
        JournalLogin(pFIBDatabase1());
    } catch (const CreationError& e) {
        failCreation(e.text());
        CloseMainConnections();
        return false;
    }

    // 16. The keep-alive of the session.
    m_keepAlive = MakeKeepAlive();
    if (m_keepAlive.start)
        m_keepAlive.start();
    clockTimer->start();
    // Set last: showEvent() starts the first-show work only when this is true, so a window shown
    // before create() has finished does not load a section.
    m_created = true;
    return true;
}

void MainWindow::buildPanels()
{
    // Unchecked cast; it relies on the constructor having given panelHost a QGridLayout.
    auto* host = static_cast<QGridLayout*>(panelHost->layout());
    for (int n = 1; n <= kSectionCount; ++n) {
        QWidget* panel = nullptr;
        const Section section = Section(n);
        if (const auto* def = RegisteredSection(section); def && def->createPanel)
            panel = def->createPanel(panelHost);
        // Reached both when no factory is registered and when the factory returned nullptr, so
        // each section number ends up with a panel.
        if (!panel)
            panel = section == Section::SystemJournal ? makeSystemJournalPanel(panelHost) : makeTitlePanel(n, panelHost);
        // Makes panelHost the owner even if the factory chose another parent.
        panel->setParent(panelHost);
        panel->setObjectName(MainPanelName(n));
        // An empty keyword means "not switched off". The real marks come later, from
        // applyMenuPlan() on the first show.
        panel->setProperty(kHelpKeyword, QString());
        panel->hide();
        host->addWidget(panel, 0, 0);
        // The section number is the index, so slot 0 stays null. Before this loop has run the
        // other slots are null too, which is why the methods below check for it.
        m_sectionPanels[size_t(n)] = panel;
    }
    blockPanel->hide();
}

QWidget* MainWindow::sectionPanel(Section section) const
{
    const int n = SectionNumber(section);
    // The range check comes first because Section is made by casting plain numbers, as in
    // onMenuItemClicked(); a number outside it gives nullptr instead of reading beyond the array.
    return n >= 1 && n <= kSectionCount ? m_sectionPanels[size_t(n)] : nullptr;
}

bool MainWindow::sectionBlocked(Section section) const
{
    QWidget* p = sectionPanel(section);
    // A section without a panel counts as not blocked.
    return p && p->property(kHelpKeyword).toString() == QStringLiteral("*");
}

int MainWindow::visibleSection() const
{
    // isHidden() tells whether the panel itself was hidden. isVisible() would also depend on its
    // parents and give false for the current panel while the window is not on screen.
    for (int n = 1; n <= kSectionCount; ++n)
        if (m_sectionPanels[size_t(n)] && !m_sectionPanels[size_t(n)]->isHidden())
            return n;
    return blockPanel->isHidden() ? -1 : 0;
}

void MainWindow::hideAllPanels()
{
    for (int n = 1; n <= kSectionCount; ++n)
        if (m_sectionPanels[size_t(n)])
            m_sectionPanels[size_t(n)]->hide();
    blockPanel->hide();
}

void MainWindow::showSectionPanel(Section section)
{
    hideAllPanels();
    // For a section without a panel nothing is shown after the hiding, and visibleSection() then
    // returns -1.
    if (QWidget* p = sectionPanel(section))
        p->show();
}

void MainWindow::openSection(Section section)
{
    const auto* def = RegisteredSection(section);
    // Sections without a loader are complete once their panel is shown.
    if (!def || !def->load)
        return;
    QWidget* panel = sectionPanel(section);
    try {
        // Exceptions are caught here, so the menu handlers and the first show carry on after a
        // failed load; the panel stays visible with whatever the loader had filled in.
        def->load(panel);
    } catch (const DbError& e) {
        vessar::ui::error(
            vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось загрузить раздел \"%1\"").arg(SectionTitle(SectionNumber(section)))),
            this);
    } catch (const std::exception& e) {
        vessar::ui::error(QStringLiteral("Не удалось загрузить раздел \"%1\": %2")
                              .arg(SectionTitle(SectionNumber(section)), QString::fromUtf8(e.what())),
                          this);
    }
}

void MainWindow::runBeforeLeave()
{
    const int number = visibleSection();
    // The block panel (0) and an empty working area (-1) have nothing to save.
    if (number < 1)
        return;
    const Section visible = Section(number);
    const auto* def = RegisteredSection(visible);
    if (!def || !def->beforeLeave)
        return;
    try {
        // Has to run while the old panel is still shown, because the section is found through
        // visibleSection(). That is why both menu handlers call this method before they hide
        // anything.
        def->beforeLeave(sectionPanel(visible));
    } catch (const std::exception& e) {
        // The error is reported but does not hold the operator back: the method returns normally
        // and the caller goes on to the next section.
        vessar::ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Изменения раздела не сохранены")), this);
    }
}

void MainWindow::onMenuItemClicked(int section, int group, int item)
{
    runBeforeLeave();
    // While the section loads, the menu takes no clicks; if a loader runs the event loop, a second
    // click cannot start another load inside the first.
    m_sectionMenu->setEnabled(false);
    struct Enable {
        QWidget* w;
        // The destructor enables the menu again on whatever path the handler is left, an exception
        // included.
        ~Enable() { w->setEnabled(true); }
    } enableAgain{m_sectionMenu};
    showSectionPanel(Section(section));
    m_sectionMenu->SetSelectedItem(group, item);
    openSection(Section(section));
}

void MainWindow::onMenuGroupOpened(int group)
{
    runBeforeLeave();
    // Takes the selection off the items while the group's section is being loaded; the item to
    // mark is set at the end.
    m_sectionMenu->SetSelectedItem(group, -1);
    hideAllPanels();
    // A group without a first section leaves the working area empty, as the panels have just been
    // hidden.
    if (const auto first = GroupFirstSection(group)) {
        const Section section = *first;
        if (sectionBlocked(section)) {
            // The loader of a switched-off section is not run; the block panel appears in its
            // place.
            blockPanel->show();
        } else {
            showSectionPanel(section);
            openSection(section);
        }
    }
    m_sectionMenu->SetSelectedItem(group, GroupOpenItem(group));
}

void MainWindow::onCloseReminder()
{
    reminderBar->hide();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Show events also come when a hidden window is shown again, so the start work depends on
    // these two flags and not on the event alone.
    if (!m_shown && m_created)
        onFirstShow();
}

MenuPlan OperatorMenuPlan(bool moduleUnitronik)
{
    const bool dalmarsk2 = vessar::session::Settings::isExactlyOne(vessar::session::SettingKey::Dalmarsk2);
    const QString disable = vessar::session::Settings::text(vessar::session::SettingKey::DisabledSections);
    // The plan is worked out from the operator type and settings at the time of the call and
    // changes no widget; applyMenuPlan() carries it out.
    return PlanMenu(vessar::session::state().operatorType(), moduleUnitronik, dalmarsk2, disable);
}

void MainWindow::applyMenuPlan()
{
    const MenuPlan plan = OperatorMenuPlan(vessar::session::state().workstation().ModuleUnitronik);
    // The bounds come from the plan and the indexes are used on the menu as they are, so the plan
    // must not hold more groups or items than the constructor added.
    for (int g = 0; g < plan.groupVisible.size(); ++g) {
        for (int i = 0; i < plan.itemVisible[g].size(); ++i)
            m_sectionMenu->SetItemVisible(g, i, plan.itemVisible[g][i]);
        m_sectionMenu->SetGroupVisible(g, plan.groupVisible[g]);
    }
    for (Section section : plan.blockedSections)
        if (QWidget* p = sectionPanel(section))
            p->setProperty(kHelpKeyword, QStringLiteral("*"));
    m_sectionMenu->OpenGroup(plan.startGroup);
    m_sectionMenu->SetSelectedItem(plan.startGroup, 0);
    // Comes last, so that menu and marks are in place before the start section's loader runs,
    // which may show an error box.
    showStart(plan.startSection, plan.startBlocked);
}

void MainWindow::showStart(Section section, bool blocked)
{
    if (blocked) {
        hideAllPanels();
        blockPanel->show();
        return;
    }
    showSectionPanel(section);
    openSection(section);
}

void MainWindow::onFirstShow()
{
    // The check is repeated here because the method is public and can be called without a show
    // event.
    if (m_shown)
        return;
    // Set before the work: a loader or an error box below may run the event loop, and another show
    // event in that time must not start the work a second time.
    m_shown = true;
    applyMenuPlan();
    try {
        // A failing hook is reported, but the window stays open and the two timers below are still
        // started.
        RunWindowHooks(WindowHook::Shown, this);
    } catch (const std::exception& e) {
        vessar::ui::error(vessar::db::OperatorErrorText(e, QStringLiteral("Не все части главного окна подготовлены")), this);
    }
    // The warning and banner timers start after the start section has been loaded; shutDown()
    // stops them again.
    m_links->warnpantimer()->start();
    m_links->offpantimer()->start();
}

// ---- Status bar ----------------------------------------------------------------------------------

void MainWindow::onStatusPanelClicked(int index)
{
    // The calendar picture and the date next to it act as one button, as do the warning text and
    // its triangle below.
    if (index == 3 || index == 4) {
        CalendarDialog* cal = CalendarDialog::instance(this);
        cal->ShowMonthOf(QDate::currentDate());
        cal->show();
        cal->raise();
        return;
    }
    if (index == 9 || index == 10) {
        // No triangle means no known warnings, so the database is not asked.
        if (!m_statusPanels->HasPanelPixmap(10))
            return;
        QString text;
        try {
            text = WithLinkHook([&] { return WarningsListText(pFIBDatabase1()); });
        } catch (const DbError& e) {
            vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось получить список предупреждений")), this);
            return;
        }
        // The list can be empty by the time it is read, for instance when the warnings have ended
        // since the triangle was set; no dialog opens then.
        if (!text.isEmpty())
            WarningsDialog::instance(this)->ShowText(text);
        return;
    }
    if (index == 11) {
        // While the banner is up the link is known to be down, so no request is sent.
        if (!linkBanner->isHidden())
            return;
        const QString json = ServerInfoRequestText(vessar::session::state().serverAccessKey());
        const QString version = ClientVersionText();
        // The reply arrives after this method has returned, so the lambda holds its own copy of
        // the version text instead of a reference to the local.
        jsonrequestAsync(this, vessar::session::state().serverHost(), vessar::session::state().serverPort(), json, false, [this, version](const jsonansw& a) {
            const auto text = ServerInfoText(a, version, vessar::session::state().sessionUniqueId());
            if (text)
                vessar::ui::info(*text, this);
            // Emitted for an unusable reply too, with false, so a listener learns that the request
            // has ended.
            emit serverInfoFinished(text.has_value());
        });
    }
}

// ---- Menu auto-hide --------------------------------------------------------------------------------

bool MainWindow::menuAutoHideTick(const QPoint& pos)
{
    if (m_menuPaused)
        return false;
    // An empty result means the width is to stay as it is; otherwise it holds the new width.
    const auto w = MenuAutoHideWidth(menuPanel->width(), pos.x(), pos.y(), height(), m_menuOpenWidth);
    if (!w)
        return false;
    menuPanel->setFixedWidth(*w);
    // After a change the menu rests for 500 ms before it follows the cursor again.
    m_menuPaused = true;
    // At 50 ms per poll the rest covers about ten ticks, which return false above. With `this` as
    // context the callback is dropped if the window is destroyed first.
    QTimer::singleShot(500, this, [this] { m_menuPaused = false; });
    return true;
}

bool MainWindow::keepAliveRunning() const
{
    // The function is empty before create() has made the keep-alive and after shutDown() has
    // cleared it; both count as not running.
    return m_keepAlive.running && m_keepAlive.running();
}

bool MainWindow::menuAutoHideRunning() const
{
    return menuHideTimer->isActive();
}

void MainWindow::startMenuAutoHide()
{
    // Unticking the pin during or after the shut-down must not restart the timer that shutDown()
    // has stopped.
    if (!m_closed)
        menuHideTimer->start();
}

void MainWindow::stopMenuAutoHide()
{
    // Ends the polling alone; the menu keeps the width the last tick gave it.
    menuHideTimer->stop();
}

// ---- Close -----------------------------------------------------------------------------------------

bool MainWindow::confirmClose()
{
    return vessar::ui::message(QStringLiteral("Вы действительно хотите закрыть программу?"), QString::fromUtf8(kCaption),
                               vessar::ui::Icon::Question, {vessar::ui::Button::Yes, vessar::ui::Button::No},
                               vessar::ui::Button::No, this)
        == vessar::ui::Button::Yes;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // shutDown() sets m_closed, so a close event that arrives during or after it is accepted
    // without a second question.
    if (!m_closed) {
        if (!confirmClose()) {
            // An ignored close event keeps the window open, and nothing has been stopped yet at
            // this point.
            e->ignore();
            return;
        }
        shutDown();
    }
    e->accept();
}

void MainWindow::shutDown()
{
    if (m_closed)
        return;
    // Set before any step, because some of the waits below run the event loop and could lead back
    // here; the second call then returns at once.
    m_closed = true;
    // 1. From now on a lost link is an ordinary error.
    SetShuttingDown(true);
    // 2. The timers.
    m_links->warnpantimer()->stop();
    // These timers belong to the link monitor. They are stopped well before it is deleted, so they
    // start no new check or reconnect during the steps in between.
    m_links->offpantimer()->stop();
    m_links->wsconnectwd()->stop();
    m_links->dbreconnect()->stop();
    clockTimer->stop();
    menuHideTimer->stop();
    // The window disappears before the slow steps, of which the wait for the controller check
    // alone may take up to 30 seconds.
    hide();
    // 3. The subsystems end their links, windows and threads (the event links among them).
    RunWindowHooks(WindowHook::Closing, this);
    // 4. Whether the server was reachable decides the "bye".
    const bool offline = vessar::session::state().serverOffline();
    // 5. The keep-alive thread ends and is joined.
    if (m_keepAlive.stopAndJoin)
        m_keepAlive.stopAndJoin();
    // Cleared so that the destructor does not stop and join a second time.
    m_keepAlive = {};
    // 6. The hot key.
    delete m_layoutHotKey;
    // layoutHotKey() hands this pointer out, so it must not go on pointing to the deleted
    // shortcut.
    m_layoutHotKey = nullptr;
    // 7. The session lists.
    auto& s = vessar::session::state().workstation();
    s.PlanIconLeft.clear();
    s.PlanIconTop.clear();
    s.UserDopEdits.clear();
    s.SchemeClipboard.clear();
    // 9, 10. The threads that take the shared locks are finished before the program goes on to
    // end: a running reconnect probe is waited for by the link monitor, a running controller check
    // is waited for until it reports its end (it gives up on its own connect time-out).
    delete m_links;
    // links() returns nullptr from here on instead of a dangling pointer.
    m_links = nullptr;
    // The waits below run the event loop instead of blocking it (the check reports its end
    // through it).
    if (!WaitWithEventsUntil([] { return !ReadWarningFlags().checkRunning; }, 30000))
        qCWarning(lcMainwindow) << "the controller check did not end within 30 s; the program ends anyway";
    // 11. Tell the server the session is over.
    if (!offline) {
        // The text is made here and captured by reference below; this works because the call waits
        // for the worker, so the string outlives its use.
        const QString bye = ByeRequestText(vessar::session::state().sessionUniqueId(), vessar::session::state().serverAccessKey());
        RunOnWorkerAndWait([&bye] {
            jsonansw a;
            jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), bye, a);
        });
        // Records that the request was attempted: the answer is not looked at, and a failed "bye"
        // does not hold up the end.
        m_byeSent = true;
    }
    // 12. The observer lists.
    s.ObserverDeviceLists.clear();
    // Closed after the hooks, the keep-alive, the link monitor and the wait for the controller
    // check, so that work still using the connections gets its chance to end first.
    CloseMainConnections();
    // Asks the event loop to end; it comes last because the waits above still need a running loop.
    QCoreApplication::quit();
}

} // namespace vessar::mainwindow
