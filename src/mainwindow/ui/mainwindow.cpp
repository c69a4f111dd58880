#include "mainwindow/ui/mainwindow.h"

#include "platform/db/db.h"
#include "platform/ui/grid.h"
#include "platform/ui/menubar.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/statusbar.h"
#include "mainwindow/ui/calendardialog.h"
#include "mainwindow/ui/warningsdialog.h"
#include "session/dbconnections.h"
#include "session/sessionstate.h"
#include "mainwindow/mainwindowcreation.h"
#include "session/sessionstate.h"
#include "session/keepalivethread.h"
#include "mainwindow/ui/sectionregistry.h"
#include "session/servercommands.h"
#include "session/settings.h"
#include "mainwindow/ui/startupwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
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

using namespace vessar::session;

using vessar::db::DbError;

namespace {

constexpr char kHelpKeyword[] = "HelpKeyword";
constexpr char kCaption[] = "Вессар Контроль доступа";

// The session's keep-alive thread with the server of the session state.
KeepAlive onlineThreadKeepAlive()
{
    auto t = std::make_shared<KeepAliveThread>(vessar::session::state().serverHost(), vessar::session::state().serverPort());
    return {[t] { t->start(); }, [t] { t->terminate(); t->wait(); }, [t] { return t->isRunning(); }};
}

std::function<KeepAlive()>& keepAliveFactory()
{
    static std::function<KeepAlive()> f = onlineThreadKeepAlive;
    return f;
}

// The small pictures of the status bar.
QPixmap statusPicture(char kind)
{
    QPixmap pm(16, 16);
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
    auto* title = new QLabel(sections::SectionTitle(section), w);
    title->setObjectName(QStringLiteral("SectionTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #0060A0;"));
    lay->addWidget(title);
    lay->addStretch(1);
    return w;
}

// Section 5, the system journal: a memo for port notes and a grid, both empty; its refresh
// button does nothing.
QWidget* makeSystemJournalPanel(QWidget* parent)
{
    QWidget* w = makeTitlePanel(5, parent);
    auto* lay = static_cast<QVBoxLayout*>(w->layout());
    auto* refresh = new QPushButton(QStringLiteral("Обновить системный журнал"), w);
    refresh->setObjectName(QStringLiteral("SystemJournalRefresh"));
    auto* notes = new QPlainTextEdit(w);
    notes->setObjectName(QStringLiteral("SystemJournalNotes"));
    notes->setReadOnly(true);
    notes->setMaximumHeight(120);
    auto* grid = new vessar::ui::StringGrid(w);
    grid->setObjectName(QStringLiteral("SystemJournalGrid"));
    lay->insertWidget(1, refresh, 0, Qt::AlignLeft);
    lay->insertWidget(2, notes);
    lay->insertWidget(3, grid, 1);
    delete lay->takeAt(lay->count() - 1); // no stretch below the grid
    return w;
}

// Label that reports clicks (the label of the menu-pin check box).
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && clicked)
            clicked();
        QLabel::mouseReleaseEvent(e);
    }
};

} // namespace

// ---- Logic without widgets ---------------------------------------------------------------------

QString WarningsListText(vessar::db::Session& db)
{
    QString text;
    const auto noScheme = db.query(QStringLiteral(
        "SELECT name FROM fb_dvs WHERE stat=0 AND vtype<>9 AND vtype<>11 AND id not in (SELECT distinct kont FROM fb_odo2)"));
    for (int i = 0; i < noScheme.size(); ++i)
        text += QStringLiteral("Контроллер \"%1\" не закреплен ни за одной схемой доступа.\r\n").arg(noScheme.value(i, 0).toString());
    const auto stale = db.query(QStringLiteral(
        "SELECT name FROM fb_dvs WHERE last_upd_id<(SELECT max(b.id) FROM FB_UPD b)"));
    for (int i = 0; i < stale.size(); ++i)
        text += QStringLiteral("Контроллер \"%1\" может содержать неактуальные данные.\r\n").arg(stale.value(i, 0).toString());
    return text;
}

std::optional<QString> ServerInfoText(const jsonansw& reply, const QString& clientVersion, const QString& cuid)
{
    if (!reply.error.isEmpty() || reply.answer.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.answer.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    auto field = [&](const char* name) {
        const QJsonValue v = o.value(QLatin1String(name));
        return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
    };
    return QStringLiteral("Версия клиента: ") + clientVersion + QStringLiteral("\r\nВерсия сервера: ")
        + field("server_version") + QStringLiteral("\r\nВерсия Firebird: ") + field("fb_version")
        + QStringLiteral("\r\nCUID: ") + cuid;
}

QString ByeRequestText(const QString& uniqueId, const QString& accessKey)
{
    return MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("bye")},
                               {QStringLiteral("uniqueid"), uniqueId},
                               {QStringLiteral("accesskey"), accessKey}});
}

QString ClientVersionText()
{
    return GetFileVersionText();
}

void SetKeepAliveFactory(std::function<KeepAlive()> factory)
{
    keepAliveFactory() = factory ? std::move(factory) : std::function<KeepAlive()>(onlineThreadKeepAlive);
}

MainWindow* MainWindow::of(QWidget* w)
{
    return w ? qobject_cast<MainWindow*>(w->window()) : nullptr;
}

MainWindow* CreateMainWindow()
{
    auto w = std::make_unique<MainWindow>();
    if (!w->FormCreate())
        return nullptr;
    return w.release();
}

void RegisterMainWindow()
{
    startup::RegisterStartupWindow(startup::StartupWindow::MainWindow, [] { return CreateMainWindow(); });
}

// ---- The window --------------------------------------------------------------------------------

MainWindow::MainWindow(LinkTimings timings, QWidget* parent) : QMainWindow(parent), m_links(new LinkMonitor(timings, this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kCaption));
    setMinimumSize(1000, 700);
    resize(1280, 960);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto* root = new QVBoxLayout(central);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    buildHeader(central);
    root->addWidget(header);

    // Body: the menu on the left, the working area in the middle.
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    AdvPanel2 = new QFrame(central);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setFixedWidth(180);
    AdvPanel2->setStyleSheet(QStringLiteral("#AdvPanel2 { background: #E8F1F8; border-right: 1px solid #9DB9D3; }"));
    auto* menuLay = new QVBoxLayout(AdvPanel2);
    menuLay->setContentsMargins(2, 2, 2, 2);
    menuLay->setSpacing(2);
    InspectorBar1 = new vessar::ui::MenuBar(AdvPanel2);
    InspectorBar1->setObjectName(QStringLiteral("InspectorBar1"));
    for (const auto& g : sections::MenuLayout()) {
        const int gi = InspectorBar1->AddGroup(g.caption);
        for (const auto& it : g.items) {
            const int ii = InspectorBar1->AddItem(gi, it.caption, it.section);
            InspectorBar1->SetItemVisible(gi, ii, it.visibleAsDesigned);
        }
        InspectorBar1->SetGroupVisible(gi, g.visibleAsDesigned);
    }
    menuLay->addWidget(InspectorBar1, 1);
    auto* pinRow = new QHBoxLayout;
    pinRow->setContentsMargins(4, 2, 2, 2);
    pinRow->setSpacing(4);
    CheckBox23 = new QCheckBox(AdvPanel2);
    CheckBox23->setObjectName(QStringLiteral("CheckBox23"));
    CheckBox23->setChecked(true);
    auto* pinLabel = new ClickLabel(QStringLiteral("Закрепить панель меню"), AdvPanel2);
    pinLabel->setObjectName(QStringLiteral("Label329"));
    pinLabel->clicked = [this] { CheckBox23->toggle(); };
    pinLabel->setWordWrap(true);
    Label329 = pinLabel;
    pinRow->addWidget(CheckBox23);
    pinRow->addWidget(Label329, 1);
    menuLay->addLayout(pinRow);
    body->addWidget(AdvPanel2);

    mainpanel = new QWidget(central);
    mainpanel->setObjectName(QStringLiteral("mainpanel"));
    auto* host = new QGridLayout(mainpanel);
    host->setContentsMargins(4, 4, 4, 4);
    blockpanel = new QWidget(mainpanel);
    blockpanel->setObjectName(QStringLiteral("blockpanel"));
    blockpanel->hide();
    host->addWidget(blockpanel, 0, 0);
    body->addWidget(mainpanel, 1);
    root->addLayout(body, 1);

    // The reminder bar and the pending-load bar.
    warn_panel = new QFrame(central);
    warn_panel->setObjectName(QStringLiteral("warn_panel"));
    warn_panel->setStyleSheet(QStringLiteral("#warn_panel { background: #FFF4C0; border-top: 1px solid #D8C060; }"));
    auto* wl = new QHBoxLayout(warn_panel);
    wl->setContentsMargins(8, 3, 4, 3);
    warn_label = new QLabel(warn_panel);
    warn_label->setObjectName(QStringLiteral("warn_label"));
    Image6 = new QToolButton(warn_panel);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setText(QStringLiteral("✕"));
    Image6->setAutoRaise(true);
    wl->addWidget(warn_label, 1);
    wl->addWidget(Image6);
    warn_panel->hide();
    root->addWidget(warn_panel);
    connect(Image6, &QToolButton::clicked, this, &MainWindow::Image6Click);

    warn_panel2 = new QFrame(central);
    warn_panel2->setObjectName(QStringLiteral("warn_panel2"));
    warn_panel2->setStyleSheet(QStringLiteral("#warn_panel2 { background: #FFD8B0; border-top: 1px solid #D09050; }"));
    auto* wl2 = new QHBoxLayout(warn_panel2);
    wl2->setContentsMargins(8, 3, 4, 3);
    warn_label2 = new QLabel(QString::fromUtf8(kPendingLoadBarText), warn_panel2);
    warn_label2->setObjectName(QStringLiteral("warn_label2"));
    AdvGlowButton57 = new QPushButton(QString::fromUtf8(kFullLoadButtonText), warn_panel2);
    AdvGlowButton57->setObjectName(QStringLiteral("AdvGlowButton57"));
    AdvGlowButton57->hide();
    wl2->addWidget(warn_label2, 1);
    wl2->addWidget(AdvGlowButton57);
    warn_panel2->hide();
    root->addWidget(warn_panel2);

    buildStatusBar();

    clocktimer = new QTimer(this);
    clocktimer->setObjectName(QStringLiteral("clocktimer"));
    clocktimer->setInterval(1000);
    connect(clocktimer, &QTimer::timeout, this, &MainWindow::updateClock);
    menuhidetimer = new QTimer(this);
    menuhidetimer->setObjectName(QStringLiteral("menuhidetimer"));
    menuhidetimer->setInterval(50);
    connect(menuhidetimer, &QTimer::timeout, this, [this] { MenuAutoHideTick(mapFromGlobal(QCursor::pos())); });
    connect(CheckBox23, &QCheckBox::toggled, this, [this](bool pinned) {
        if (pinned)
            stopMenuAutoHide();
        else
            startMenuAutoHide();
    });

    connect(InspectorBar1, &vessar::ui::MenuBar::itemClicked, this, &MainWindow::InspectorBar1ItemClick);
    connect(InspectorBar1, &vessar::ui::MenuBar::groupOpened, this, &MainWindow::InspectorBar1PanelOpen);
    connect(AdvOfficeStatusBar1, &vessar::ui::StatusBar::panelClicked, this, &MainWindow::AdvOfficeStatusBar1PanelClick);

    // The link monitor drives the banner, the working area and the warning panels.
    connect(m_links, &LinkMonitor::bannerChanged, this, [this](const QString& text, bool visible, bool enabled) {
        offlinepanel->setText(text.isEmpty() ? QString::fromUtf8(kBannerServerLostText) : text);
        offlinepanel->setVisible(visible);
        header_images->setVisible(!visible);
        mainpanel->setEnabled(enabled);
    });
    connect(m_links, &LinkMonitor::warningsLinkChanged, this, [this](const QString& text, int image) {
        QString shown = text;
        shown.replace(QStringLiteral("clBlue"), QStringLiteral("blue"));
        AdvOfficeStatusBar1->SetPanelText(9, shown);
        AdvOfficeStatusBar1->SetPanelPixmap(10, image >= 0 ? statusPicture('w') : QPixmap());
    });
    auto& bar = PendingLoadBar::instance();
    connect(&bar, &PendingLoadBar::changed, this, [this](bool barVisible, bool buttonVisible) {
        warn_panel2->setVisible(barVisible);
        AdvGlowButton57->setVisible(buttonVisible);
    });
    warn_panel2->setVisible(bar.barVisible());
    AdvGlowButton57->setVisible(bar.buttonVisible());
}

MainWindow::~MainWindow()
{
    // The window object ends: whatever still runs is stopped now (FormClose normally did it).
    menuhidetimer->stop();
    if (m_keepAlive.stopAndJoin) {
        m_keepAlive.stopAndJoin();
        m_keepAlive = {};
    }
}

void MainWindow::buildHeader(QWidget* central)
{
    header = new QFrame(central);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(89);
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);

    header_images = new QFrame(header);
    header_images->setObjectName(QStringLiteral("header_images"));
    header_images->setStyleSheet(QStringLiteral("#header_images { background: #0080C0; }"));
    auto* il = new QHBoxLayout(header_images);
    il->setContentsMargins(20, 0, 20, 0);
    auto* logo = new QLabel(header_images);
    logo->setObjectName(QStringLiteral("header_logo"));
    logo->setText(QStringLiteral("<span style=\"color:white; font-size:26px; font-weight:bold;\">ВЕССАР</span>"
                                 "<br><span style=\"color:#D8ECF8; font-size:14px;\">Контроль доступа</span>"));
    il->addWidget(logo);
    il->addStretch(1);

    offlinepanel = new QLabel(QString::fromUtf8(kBannerServerLostText), header);
    offlinepanel->setObjectName(QStringLiteral("offlinepanel"));
    offlinepanel->setAlignment(Qt::AlignCenter);
    offlinepanel->setAutoFillBackground(true);
    offlinepanel->setStyleSheet(QStringLiteral("#offlinepanel { background: #FFC1C1; color: black; font-family: Tahoma; font-size: 21px; }"));
    offlinepanel->hide();

    hl->addWidget(header_images);
    hl->addWidget(offlinepanel);
}

void MainWindow::buildStatusBar()
{
    AdvOfficeStatusBar1 = new vessar::ui::StatusBar(this);
    AdvOfficeStatusBar1->setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    static const int widths[12] = {22, 60, 10, 22, 70, 10, 22, 50, 50, 160, 30, 130};
    for (int w : widths)
        AdvOfficeStatusBar1->AddPanel(w);
    // The designed widths suit the designed font; texts that need more room get it.
    auto fit = [this](int panel, const QString& sample) {
        QLabel* l = AdvOfficeStatusBar1->Panel(panel);
        const int need = l->fontMetrics().horizontalAdvance(sample) + 2 * l->frameWidth() + 8;
        if (need > l->width())
            AdvOfficeStatusBar1->SetPanelWidth(panel, need);
    };
    fit(1, QStringLiteral("00:00:00"));
    fit(4, QStringLiteral("00.00.0000"));
    fit(9, QStringLiteral("имеются предупреждения"));
    fit(11, ClientVersionText());
    // The last panel takes what is left so the bar has no gap at the right.
    AdvOfficeStatusBar1->addPermanentWidget(new QWidget(AdvOfficeStatusBar1), 1);
    AdvOfficeStatusBar1->SetPanelPixmap(0, statusPicture('c'));
    AdvOfficeStatusBar1->SetPanelPixmap(2, statusPicture('|'));
    AdvOfficeStatusBar1->SetPanelPixmap(3, statusPicture('d'));
    AdvOfficeStatusBar1->SetPanelPixmap(5, statusPicture('|'));
    AdvOfficeStatusBar1->SetPanelPixmap(6, statusPicture('o'));
    for (int i : {0, 2, 3, 5, 6, 10})
        AdvOfficeStatusBar1->Panel(i)->setAlignment(Qt::AlignCenter);
    setStatusBar(AdvOfficeStatusBar1);
    updateClock();
}

void MainWindow::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    AdvOfficeStatusBar1->SetPanelText(1, now.toString(QStringLiteral("H:mm:ss")));
    AdvOfficeStatusBar1->SetPanelText(4, now.toString(QStringLiteral("dd.MM.yyyy")));
}

void MainWindow::failCreation(const QString& text)
{
    vessar::ui::message(text, QStringLiteral("Ошибка"), vessar::ui::Icon::Critical, {vessar::ui::Button::Ok},
                        vessar::ui::Button::Ok, this);
}

bool MainWindow::FormCreate()
{
    using namespace mainwin;
    // 1. Initial state.
    vessar::session::state().workstation() = {};
    SetShuttingDown(false);
    vessar::session::state().setEventClientConnected(false);
    vessar::session::state().setCaptureKeyClientConnected(false);
    ResetWarningFlags();
    PendingLoadBar::instance().reset();

    // 2. The database client library.
    if (vessar::db::clientLibraryVersion().isEmpty()) {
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
    SetCommandDatabase([] { return &pFIBDatabase1(); });

    // 4 - 29. The database steps; a failing step ends the program, never a half-built window.
    CreationInput in;
    in.login = vessar::session::state().operatorLogin();
    in.operatorType = vessar::session::state().operatorType();
    in.set2 = vessar::session::state().operatorSet2();
    in.set3 = vessar::session::state().operatorSet3();
    in.now = QDateTime::currentDateTime();
    try {
        RunCreationSteps(pFIBDatabase1(), in, vessar::session::state().workstation());
    } catch (const CreationError& e) {
        failCreation(e.text());
        CloseMainConnections();
        return false;
    }
    const vessar::session::WorkstationState& s = vessar::session::state().workstation();

    // 13, 21. Status bar: the operator and the program version.
    AdvOfficeStatusBar1->SetPanelText(7, vessar::session::state().operatorLogin().toHtmlEscaped());
    if (QLabel* l = AdvOfficeStatusBar1->Panel(7)) {
        const int need = l->fontMetrics().horizontalAdvance(vessar::session::state().operatorLogin()) + 2 * l->frameWidth() + 8;
        AdvOfficeStatusBar1->SetPanelWidth(7, qBound(50, need, 300));
    }
    AdvOfficeStatusBar1->SetPanelText(11, ClientVersionText().toHtmlEscaped());
    // The hot key Ctrl+Alt+F (its handler belongs to the monitoring filter).
    HotKeyCtrlAltF = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), this);
    HotKeyCtrlAltF->setObjectName(QStringLiteral("HotKeyCtrlAltF"));
    HotKeyCtrlAltF->setContext(Qt::ApplicationShortcut);

    // 22. The section panels, all hidden.
    try {
        buildPanels();
    } catch (const std::exception& e) {
        failCreation(CreationError(QStringLiteral("разделы главного окна"), QString::fromUtf8(e.what())).text());
        CloseMainConnections();
        return false;
    }

    // 25. Reminders.
    warn_label->setText(s.BackupReminder);
    warn_panel->setVisible(!s.BackupReminder.isEmpty());
    // 29. The caption of the Tarvelprom version.
    if (s.TarvelpromMode)
        setWindowTitle(QString::fromUtf8(kCaption) + QStringLiteral(" [версия для ОАО \"Тарвелпром\"]"));

    // The subsystems' part of the creation (widgets of several sections, plans, pending loads).
    try {
        sections::RunWindowHooks(sections::WindowHook::Created, this);
    } catch (const DbError& e) {
        failCreation(CreationError(QStringLiteral("разделы главного окна"), e.message()).text());
        CloseMainConnections();
        return false;
    } catch (const std::exception& e) {
        failCreation(CreationError(QStringLiteral("разделы главного окна"), QString::fromUtf8(e.what())).text());
        CloseMainConnections();
        return false;
    }

    // 16. The keep-alive of the session.
    if (keepAliveFactory()) {
        m_keepAlive = keepAliveFactory()();
        if (m_keepAlive.start)
            m_keepAlive.start();
    }
    clocktimer->start();
    m_created = true;
    return true;
}

void MainWindow::buildPanels()
{
    auto* host = static_cast<QGridLayout*>(mainpanel->layout());
    for (int n = 1; n <= sections::kSectionCount; ++n) {
        QWidget* panel = nullptr;
        if (const auto* def = sections::RegisteredSection(n); def && def->createPanel)
            panel = def->createPanel(mainpanel);
        if (!panel)
            panel = n == 5 ? makeSystemJournalPanel(mainpanel) : makeTitlePanel(n, mainpanel);
        panel->setParent(mainpanel);
        panel->setObjectName(sections::MainPanelName(n));
        panel->setProperty(kHelpKeyword, QString());
        panel->hide();
        host->addWidget(panel, 0, 0);
        MainPanels[size_t(n)] = panel;
    }
    blockpanel->hide();
}

QWidget* MainWindow::MainPanel(int section) const
{
    return section >= 1 && section <= sections::kSectionCount ? MainPanels[size_t(section)] : nullptr;
}

bool MainWindow::SectionBlocked(int section) const
{
    QWidget* p = MainPanel(section);
    return p && p->property(kHelpKeyword).toString() == QStringLiteral("*");
}

int MainWindow::VisibleSection() const
{
    for (int n = 1; n <= sections::kSectionCount; ++n)
        if (MainPanels[size_t(n)] && !MainPanels[size_t(n)]->isHidden())
            return n;
    return blockpanel->isHidden() ? -1 : 0;
}

void MainWindow::ShowMainPanel(int index)
{
    for (int n = 1; n <= sections::kSectionCount; ++n)
        if (MainPanels[size_t(n)])
            MainPanels[size_t(n)]->hide();
    blockpanel->hide();
    if (QWidget* p = MainPanel(index))
        p->show();
}

void MainWindow::OpenSection(int section)
{
    const auto* def = sections::RegisteredSection(section);
    if (!def || !def->load)
        return;
    QWidget* panel = MainPanel(section);
    try {
        def->load(panel);
    } catch (const DbError& e) {
        vessar::ui::error(QStringLiteral("Не удалось загрузить раздел \"%1\": %2").arg(sections::SectionTitle(section), e.message()), this);
    } catch (const std::exception& e) {
        vessar::ui::error(QStringLiteral("Не удалось загрузить раздел \"%1\": %2")
                              .arg(sections::SectionTitle(section), QString::fromUtf8(e.what())),
                          this);
    }
}

void MainWindow::runBeforeLeave()
{
    const int visible = VisibleSection();
    if (visible < 1)
        return;
    const auto* def = sections::RegisteredSection(visible);
    if (!def || !def->beforeLeave)
        return;
    try {
        def->beforeLeave(MainPanel(visible));
    } catch (const DbError& e) {
        vessar::ui::error(e.message(), this);
    } catch (const std::exception& e) {
        vessar::ui::error(QString::fromUtf8(e.what()), this);
    }
}

void MainWindow::InspectorBar1ItemClick(int section, int group, int item)
{
    runBeforeLeave();
    InspectorBar1->setEnabled(false);
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enableAgain{InspectorBar1};
    ShowMainPanel(section);
    InspectorBar1->SetSelectedItem(group, item);
    OpenSection(section);
}

void MainWindow::InspectorBar1PanelOpen(int group)
{
    runBeforeLeave();
    InspectorBar1->SetSelectedItem(group, -1);
    ShowMainPanel(0); // all hidden
    const int section = sections::GroupFirstSection(group);
    if (section > 0) {
        if (SectionBlocked(section)) {
            blockpanel->show();
        } else {
            ShowMainPanel(section);
            OpenSection(section);
        }
    }
    InspectorBar1->SetSelectedItem(group, sections::GroupOpenItem(group));
}

void MainWindow::Image6Click()
{
    warn_panel->hide();
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shown && m_created)
        FormShow();
}

void MainWindow::applyMenuPlan()
{
    const auto& s = vessar::session::state().workstation();
    const bool dalmarsk2 = vessar::session::Settings::isExactlyOne(vessar::session::SettingKey::Dalmarsk2);
    const QString disable = vessar::session::Settings::text(vessar::session::SettingKey::DisabledSections);
    const sections::MenuPlan plan = sections::PlanMenu(vessar::session::state().operatorType(), s.ModuleUnitronik, dalmarsk2, disable);
    for (int g = 0; g < plan.groupVisible.size(); ++g) {
        for (int i = 0; i < plan.itemVisible[g].size(); ++i)
            InspectorBar1->SetItemVisible(g, i, plan.itemVisible[g][i]);
        InspectorBar1->SetGroupVisible(g, plan.groupVisible[g]);
    }
    for (int section : plan.blockedSections)
        if (QWidget* p = MainPanel(section))
            p->setProperty(kHelpKeyword, QStringLiteral("*"));
    InspectorBar1->OpenGroup(plan.startGroup);
    InspectorBar1->SetSelectedItem(plan.startGroup, 0);
    showStart(plan.startSection, plan.startBlocked);
}

void MainWindow::showStart(int section, bool blocked)
{
    if (blocked) {
        ShowMainPanel(0);
        blockpanel->show();
        return;
    }
    ShowMainPanel(section);
    OpenSection(section);
}

void MainWindow::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    applyMenuPlan();
    try {
        sections::RunWindowHooks(sections::WindowHook::Shown, this);
    } catch (const DbError& e) {
        vessar::ui::error(e.message(), this);
    } catch (const std::exception& e) {
        vessar::ui::error(QString::fromUtf8(e.what()), this);
    }
    m_links->warnpantimer()->start();
    m_links->offpantimer()->start();
}

// ---- Status bar ----------------------------------------------------------------------------------

void MainWindow::AdvOfficeStatusBar1PanelClick(int index)
{
    if (index == 3 || index == 4) {
        CalendarDialog* cal = CalendarDialog::instance(this);
        cal->ShowMonthOf(QDate::currentDate());
        cal->show();
        cal->raise();
        return;
    }
    if (index == 9 || index == 10) {
        if (!AdvOfficeStatusBar1->HasPanelPixmap(10))
            return;
        QString text;
        try {
            text = WithLinkHook([&] { return WarningsListText(pFIBDatabase1()); });
        } catch (const DbError& e) {
            vessar::ui::error(QStringLiteral("Не удалось получить список предупреждений: ") + e.message(), this);
            return;
        }
        if (!text.isEmpty())
            WarningsDialog::instance(this)->ShowText(text);
        return;
    }
    if (index == 11) {
        if (!offlinepanel->isHidden())
            return;
        const QString json = MakeJsonObjectText({{QStringLiteral("command"), QStringLiteral("getserverinfo")},
                                                 {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}});
        const QString version = ClientVersionText();
        jsonrequestAsync(this, vessar::session::state().serverHost(), vessar::session::state().serverPort(), json, false, [this, version](const jsonansw& a) {
            const auto text = ServerInfoText(a, version, vessar::session::state().sessionUniqueId());
            if (text)
                vessar::ui::info(*text, this);
            emit serverInfoFinished(text.has_value());
        });
    }
}

// ---- Menu auto-hide --------------------------------------------------------------------------------

bool MainWindow::MenuAutoHideTick(const QPoint& pos)
{
    if (m_menuPaused)
        return false;
    const auto w = sections::MenuAutoHideWidth(AdvPanel2->width(), pos.x(), pos.y(), height());
    if (!w)
        return false;
    AdvPanel2->setFixedWidth(*w);
    // After a change the menu rests for 500 ms before it follows the cursor again.
    m_menuPaused = true;
    QTimer::singleShot(500, this, [this] { m_menuPaused = false; });
    return true;
}

bool MainWindow::keepAliveRunning() const
{
    return m_keepAlive.running && m_keepAlive.running();
}

bool MainWindow::menuAutoHideRunning() const
{
    return menuhidetimer->isActive();
}

void MainWindow::startMenuAutoHide()
{
    if (!m_closed)
        menuhidetimer->start();
}

void MainWindow::stopMenuAutoHide()
{
    menuhidetimer->stop();
}

// ---- Close -----------------------------------------------------------------------------------------

bool MainWindow::FormCloseQuery()
{
    return vessar::ui::message(QStringLiteral("Вы действительно хотите закрыть программу?"), QString::fromUtf8(kCaption),
                               vessar::ui::Icon::Question, {vessar::ui::Button::Yes, vessar::ui::Button::No},
                               vessar::ui::Button::No, this)
        == vessar::ui::Button::Yes;
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!m_closed) {
        if (!FormCloseQuery()) {
            e->ignore();
            return;
        }
        FormClose();
    }
    e->accept();
}

void MainWindow::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // 1. From now on a lost link is an ordinary error.
    SetShuttingDown(true);
    // 2. The timers.
    m_links->warnpantimer()->stop();
    m_links->offpantimer()->stop();
    m_links->wsconnectwd()->stop();
    m_links->dbreconnect()->stop();
    clocktimer->stop();
    menuhidetimer->stop();
    hide();
    // 3. The subsystems end their links, windows and threads (the event links among them).
    sections::RunWindowHooks(sections::WindowHook::Closing, this);
    // 4. Whether the server was reachable decides the "bye".
    const bool offline = vessar::session::state().serverOffline();
    // 5. The keep-alive thread ends and is joined.
    if (m_keepAlive.stopAndJoin)
        m_keepAlive.stopAndJoin();
    m_keepAlive = {};
    // 6. The hot key.
    delete HotKeyCtrlAltF;
    HotKeyCtrlAltF = nullptr;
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
    m_links = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (ReadWarningFlags().checkRunning && waited.elapsed() < 30000)
        QThread::msleep(10);
    // 11. Tell the server the session is over.
    if (!offline) {
        jsonansw a;
        jsonrequest(vessar::session::state().serverHost(), vessar::session::state().serverPort(), ByeRequestText(vessar::session::state().sessionUniqueId(), vessar::session::state().serverAccessKey()), a);
        m_byeSent = true;
    }
    // 12. The observer lists.
    s.ObserverDeviceLists.clear();
    CloseMainConnections();
    QCoreApplication::quit();
}
