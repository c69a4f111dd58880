/*
 * Sends the fire panel's two operator commands, extinguishing and reset, and greys the live plan
 * icons. Both commands pass mayCommand, then go through send to the client, whose finished handler
 * shows the outcome and emits commandFinished; a refused command emits it at once. The greying is
 * separate: a timer started and stopped through a monitoring hook leads to one pass over the
 * icons. The plans reach this object through hooks that go by a guarded global pointer.
 */
#include "integration/ui/unitronikplancommands.h"

#include "integration/log.h"
#include "integration/unitronikclient.h"
#include "integration/unitronikcommands.h"
#include "mainwindow/ui/sectionregistry.h"
#include "monitoring/monitoringcontrolhooks.h"
#include "monitoring/monitoringhooks.h"
#include "monitoring/planobjects.h"
#include "monitoring/ui/liveplanpager.h"
#include "monitoring/ui/monitoringpanel.h"
#include "monitoring/ui/planpictures.h"
#include "platform/dialogs/messages.h"
#include "platform/ui/waitcursor.h"
#include "session/sessionstate.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace vessar::integration {

using vessar::ui::Button;
using vessar::ui::Icon;

namespace {
// A QPointer turns null by itself when the main window deletes the object as its child, so the
// hooks below can test it at any time.
QPointer<UnitronikPlanCommands> g_planCommands;

void plainMessage(const QString& text) { vessar::ui::message(text, {}, Icon::None); }
} // namespace

UnitronikPlanCommands::UnitronikPlanCommands(QWidget* mainWindow) : QObject(mainWindow), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("unitronikPlanCommands"));
    m_client = new UnitronikClient(this);
    connect(m_client, &UnitronikClient::finished, this, [this](const UnitronikClient::Outcome& out) {
        m_wait.reset();
        // The answer is read according to the command that was sent: a reset's text goes through
        // UnitronikResetVerdict, while an extinguishing answer is shown as it came, with "Timeout"
        // in place of an empty one.
        if (out.failed())
            plainMessage(out.error);
        else if (m_reset)
            plainMessage(UnitronikResetVerdict(out.text));
        else
            plainMessage(out.text.isEmpty() ? QStringLiteral("Timeout") : out.text);
        emit commandFinished();
    });
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("unitronikmonTimer"));
    m_timer->setInterval(10000);
    connect(m_timer, &QTimer::timeout, this, &UnitronikPlanCommands::onMonitorTick);
}

// Defined here because deleting the unique_ptr member needs the complete WaitCursor type, which
// the header only declares.
UnitronikPlanCommands::~UnitronikPlanCommands() = default;

UnitronikPlanCommands* UnitronikPlanCommands::instance() { return g_planCommands; }

bool UnitronikPlanCommands::isRunning() const { return m_client->isRunning(); }

// The order of the checks decides which message the operator sees, as the first one that fails
// ends the method. With monitoring stopped and the server offline, for instance, only the
// monitoring message appears. A command still running is refused without a message.
bool UnitronikPlanCommands::mayCommand()
{
    auto* panel = vessar::monitoring::MonitoringPanel::of(m_mainWindow);
    if (!panel || panel->monitoringImage() == vessar::monitoring::kMonitoringStoppedImage) {
        vessar::ui::message(QStringLiteral("Для выполнения данной операции необходимо запустить мониторинг"),
                            QStringLiteral("Ошибка"), Icon::Critical);
        return false;
    }
    if (vessar::session::state().serverOffline()) {
        plainMessage(QStringLiteral("Ошибка"));
        return false;
    }
    // An observer kept from the controllers' commands gives none to the fire panel either.
    if (PanelCommandsDenied()) {
        vessar::ui::message(QStringLiteral("Недостаточно прав"), QStringLiteral("Ошибка"), Icon::Critical);
        return false;
    }
    // One panel command at a time; the running one reports its own outcome.
    return !m_client->isRunning();
}

void UnitronikPlanCommands::onExtinguish(const QString& objectId, const QString& hint)
{
    if (!mayCommand()) {
        emit commandFinished();
        return;
    }
    const auto& objects = vessar::monitoring::CurrentPlanObjects().unitronikObjects;
    const UnitronikLaunchTarget target = LaunchTargetOf(objectId, hint, objects);
    // A non-empty refusal is the text to show the operator; target.device is used only when it is
    // empty.
    if (!target.refusal.isEmpty()) {
        plainMessage(target.refusal);
        emit commandFinished();
        return;
    }
    // Fire suppression is not started by a slip of the mouse.
    const QString name = UnitronikObjectName(objects, target.device);
    if (vessar::ui::message(QStringLiteral("Запустить пожаротушение в объекте \"%1\"?").arg(name), QStringLiteral("ВНИМАНИЕ!"),
                            Icon::Question, {Button::Yes, Button::No}, Button::No)
        != Button::Yes) {
        emit commandFinished();
        return;
    }
    send(UnitronikLaunchLine(target.device), false);
}

void UnitronikPlanCommands::onResetFires()
{
    if (!mayCommand()) {
        emit commandFinished();
        return;
    }
    send(QString::fromLatin1(kUnitronikResetLine), true);
}

void UnitronikPlanCommands::send(const QString& line, bool reset)
{
    // Kept until the answer arrives, where the handler needs it to tell the two commands apart.
    // One field is enough because mayCommand lets no second command start while the client is
    // running.
    m_reset = reset;
    m_wait = std::make_unique<vessar::ui::WaitCursor>();
    const auto& st = vessar::session::state();
    m_client->run(st.serverHost(), st.serverPort(), line, UnitronikClient::Kind::Answer);
}

// Starting a timer that already runs begins its 10 seconds anew, so the first tick comes a full
// interval after the latest start. Stopping does not clear m_greyed.
void UnitronikPlanCommands::setTimerRunning(bool run)
{
    if (run)
        m_timer->start();
    else
        m_timer->stop();
}

void UnitronikPlanCommands::onMonitorTick()
{
    // While the module is switched off the flag stays unset, so a later tick can still do the
    // greying once the module is on.
    if (!vessar::session::state().workstation().ModuleUnitronik || m_greyed)
        return;
    m_greyed = true;
    greyLiveIcons();
}

void UnitronikPlanCommands::greyLiveIcons()
{
    auto* panel = vessar::monitoring::MonitoringPanel::of(m_mainWindow);
    if (!panel || !panel->livePlans)
        return;
    // Matches by the start of the object name, so whatever follows the prefix does not matter;
    // static, so the pattern is built once.
    static const QRegularExpression liveName(QStringLiteral("^monitor_unitronik_ico"));
    for (QLabel* icon : panel->livePlans->findChildren<QLabel*>(liveName)) {
        // The kinds are numbered differently here than in the modules tree. A tip of 25 gives
        // image_unitronik0_grey, for example; any other number than 2, 25 or 26, or a missing
        // property, which reads as 0, leaves the icon's picture alone.
        const int tip = icon->property("tip").toInt();
        const QString picture = tip == 2    ? QStringLiteral("image_unitronik2_grey")
                                : tip == 25 ? QStringLiteral("image_unitronik0_grey")
                                : tip == 26 ? QStringLiteral("image_unitronik1_grey")
                                            : QString();
        if (!picture.isEmpty())
            icon->setPixmap(vessar::monitoring::PlanPicture(picture));
    }
}

void RegisterUnitronikPlanCommands()
{
    using namespace vessar::monitoring;
    // The object is made only when the window exists, while the hooks below are set at once; until
    // then the pointer is null and they do nothing.
    vessar::mainwindow::RegisterWindowHook(vessar::mainwindow::WindowHook::Created, [](QWidget* mainWindow) {
        g_planCommands = new UnitronikPlanCommands(mainWindow);
    });
    monitoringControlHooks().unitronikExtinguish = [](const QString& objectId, const QString& hint) {
        if (g_planCommands)
            g_planCommands->onExtinguish(objectId, hint);
    };
    monitoringControlHooks().unitronikReset = [] {
        if (g_planCommands)
            g_planCommands->onResetFires();
    };
    monitoringHooks().monitoringTimer = [](bool run) {
        if (g_planCommands)
            g_planCommands->setTimerRunning(run);
    };
}

} // namespace vessar::integration
