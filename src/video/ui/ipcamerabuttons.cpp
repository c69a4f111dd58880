/*
 * Puts nine numbered buttons on the monitoring toolbar that play camera streams in VLC, and wires
 * the toolbar's video monitor button. RegisterIpCameras sets hooks: one builds IpCameraButtons
 * when the main window is created, another runs enableByTable when the monitoring section opens. A
 * click goes to onStreamButton, which reads the address from the database at that moment and hands
 * it to StartVlc. The Tag, 1 to 9, ties together a button, its slot in the array and its stream.
 */
#include "video/ui/ipcamerabuttons.h"

#include "platform/db/db.h"
#include "platform/dialogs/messages.h"
#include "session/dbconnections.h"
#include "video/ipcameras.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/ui/monitoringpanel.h"
#include "video/log.h"
#include "video/ui/videomonitorwindow.h"
#include "platform/db/operatorerror.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QStyle>
#include <QToolButton>

namespace vessar::video {

IpCameraButtons::IpCameraButtons(vessar::monitoring::MonitoringPanel* panel) : QObject(panel)
{
    setObjectName(QStringLiteral("IpCameraButtons"));
    QWidget* bar = panel->toolBar;
    auto* lay = qobject_cast<QHBoxLayout*>(bar->layout());
    // After the video monitor's button.
    int at = lay ? lay->count() : 0;
    // Without that button in this layout the nine go to the end. With it at index 3 they take 4 to
    // 12, as each insert moves the position on and keeps them in Tag order.
    if (auto* video = bar->findChild<QWidget*>(QStringLiteral("AdvToolBarButton45")); lay && video && lay->indexOf(video) >= 0)
        at = lay->indexOf(video) + 1;
    for (int tag = 1; tag <= 9; ++tag) {
        auto* b = new QToolButton(bar);
        // The number 51 is skipped: Tag 1 gives AdvToolBarButton50, Tag 2 gives 52 and Tag 9 gives
        // 59.
        b->setObjectName(QStringLiteral("AdvToolBarButton%1").arg(tag == 1 ? 50 : 50 + tag));
        b->setToolTip(QStringLiteral("открыть видеопоток"));
        b->setText(QString::number(tag));
        b->setProperty("Tag", tag);
        b->setIcon(b->style()->standardIcon(QStyle::SP_MediaPlay));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setEnabled(false);
        if (lay)
            lay->insertWidget(at++, b);
        connect(b, &QToolButton::clicked, this, [this, tag] { onStreamButton(tag); });
        buttons[tag - 1] = b;
    }
}

IpCameraButtons* IpCameraButtons::of(QWidget* monitoringPanel)
{
    return monitoringPanel ? monitoringPanel->findChild<IpCameraButtons*>(QStringLiteral("IpCameraButtons"),
                                                                           Qt::FindDirectChildrenOnly)
                           : nullptr;
}

void IpCameraButtons::enableByTable()
{
    // Disabling all first drops the buttons whose row has gone since the last opening, and leaves
    // none enabled when the read fails.
    for (QToolButton* b : buttons)
        b->setEnabled(false);
    QVector<int> tags;
    try {
        tags = LoadStreamButtonTags(vessar::session::pFIBDatabase1());
    } catch (const vessar::db::DbError& e) {
        // The buttons stay disabled; the rest of the section's opening goes on.
        qCWarning(lcVideo) << "fb_ipc not read:" << e.message();
    }
    // Tag t sits at index t - 1, so the tags read must lie in 1 to 9.
    for (int tag : tags)
        buttons[tag - 1]->setEnabled(true);
}

void IpCameraButtons::onStreamButton(int tag)
{
    QString url;
    try {
        url = LoadStreamButtonUrl(vessar::session::pFIBDatabase1(), tag);
    } catch (const vessar::db::DbError& e) {
        qCWarning(lcVideo) << "fb_ipc not read:" << e.message();
        vessar::ui::error(vessar::db::OperatorDbErrorText(e, QStringLiteral("Не удалось прочитать адрес видеопотока")));
        return;
    }
    // An empty address ends the click without a message.
    if (url.isEmpty())
        return;
    StartVlc(url, qobject_cast<QWidget*>(parent()));
}

// True means that the process was started, not that the stream plays. The player is detached, so
// it keeps running after this program closes.
bool StartVlc(const QString& url, QWidget* parent)
{
    // "vlc" as the system finds it (PATH); the address is one argument, whatever it holds.
    if (QProcess::startDetached(QStringLiteral("vlc"), VlcArguments(url)))
        return true;
    qCWarning(lcVideo) << "vlc did not start";
    vessar::ui::message(QStringLiteral("Ошибка запуска VLC media player"), QString(), vessar::ui::Icon::Critical,
                        {vessar::ui::Button::Ok}, vessar::ui::Button::Ok, parent);
    return false;
}

namespace {
// The video monitor hook may run long after the window was created; a QPointer turns null once the
// window is destroyed instead of dangling.
QPointer<QWidget> g_ipCameraMainWindow;
} // namespace

void RegisterIpCameras()
{
    using namespace vessar::mainwindow;
    using vessar::monitoring::MonitoringPanel;
    RegisterWindowHook(WindowHook::Created, [](QWidget* mainWindow) {
        g_ipCameraMainWindow = mainWindow;
        if (MonitoringPanel* panel = MonitoringPanel::of(mainWindow))
            new IpCameraButtons(panel);
    });
    vessar::monitoring::monitoringControlHooks().openVideoMonitor = [] { VideoMonitorWindow::open(g_ipCameraMainWindow); };
    // The earlier handler is copied into the lambda before the hook is overwritten, so both run.
    // Reading the hook from inside the lambda instead would make it call itself without end.
    vessar::monitoring::monitoringHooks().sectionOpened = [before = vessar::monitoring::monitoringHooks().sectionOpened](
                                                              QWidget* panel) {
        if (before)
            before(panel);
        if (IpCameraButtons* buttons = IpCameraButtons::of(panel))
            buttons->enableByTable();
    };
}

} // namespace vessar::video
