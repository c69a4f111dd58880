/*
 * Carries out the commands an operator gives directly to one controller: change of mode, alarm
 * loop, guard, and GSM address or link. Each function first settles whether the command can be
 * sent, then sends it and turns the outcome into a message and a bool. The mode goes through
 * SetControllerMode; the others build a text of fields separated by "|", pass it to
 * ExecServerCommand and judge the jsonansw it fills. False covers a refusal before sending as well
 * as a failed command, and some refusals come without a message.
 */
#include "devices/directcommands.h"

#include "devices/controllers.h"
#include "devices/log.h"
#include "devices/networksearch.h"
#include "devices/servicecommands.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"
#include "session/workstationstate.h"

#include <QGuiApplication>

namespace ui = vessar::ui;
using vessar::session::ExecResult;
using vessar::session::ExecServerCommand;
using vessar::session::jsonansw;

namespace vessar::devices {

namespace {

const QString kError = QStringLiteral("Ошибка");
// These numbers choose the observer list to ask; ControllerVisible uses list 0 for plain
// visibility.
constexpr int kModeRight = 2;
constexpr int kGuardRight = 3;
constexpr int kGsmWithLinkCode = 171;
constexpr int kGsmAddressOnlyCode = 91;

// Only operator type 3 can be denied here; for the other types the list is not consulted.
bool observerDenied(int right, const QString& id)
{
    return vessar::session::state().operatorType() == 3 && vessar::session::ObserverDenied(right, id);
}

// The reason a command did not reach the server or was refused there; empty when it was taken.
QString commandFailure(ExecResult sent, const jsonansw& answ)
{
    // For a sent command the server's error text is the verdict, so an empty one means success.
    // The other branches always return some text, so a command that was not sent cannot pass for a
    // successful one.
    switch (sent) {
    case ExecResult::Sent:
        return answ.error;
    case ExecResult::Offline:
        return QStringLiteral("Связь с сервером отсутствует.");
    case ExecResult::Busy:
        return QStringLiteral("Выполняется другая команда, повторите позже");
    default:
        return answ.error.isEmpty() ? QStringLiteral("команда не отправлена") : answ.error;
    }
}

} // namespace

bool ApplySelectedMode(const QString& macText, int mode, const QString& modeText, bool hasRow, int vtype,
                       const std::function<void(const QString& id)>& refresh)
{
    const QString id = vessar::text::RemoveColons(macText.trimmed());
    if (IsVirtualController(id)) {
        ui::message(QStringLiteral("Неприменимо для виртуального контроллера."), kError, ui::Icon::Critical);
        return false;
    }
    if (observerDenied(kModeRight, id)) {
        ui::message(QStringLiteral("Недостаточно прав."), kError, ui::Icon::Critical);
        return false;
    }
    // These cases end without a message, unlike the two refusals above.
    if (!hasRow || id.isEmpty() || !TakesServiceCommands(vtype))
        return false;
    const bool ok = SetControllerMode(id, vtype, mode, modeText);
    // The refresh does not depend on ok, so the row is read again after a failed change too. It is
    // skipped for CAN controllers, when no callback was given and when the server is offline.
    if (!IsCanController(id) && refresh && !vessar::session::state().serverOffline())
        refresh(id);
    return ok;
}

bool SetAlarmLoop(const QString& id, bool on)
{
    // Refuses silently; a caller that wants to explain the reason has to check it beforehand.
    if (id.isEmpty() || observerDenied(kGuardRight, id))
        return false;
    jsonansw answ;
    const ExecResult sent =
        ExecServerCommand((on ? QStringLiteral("setsecureon|") : QStringLiteral("setsecureoff|")) + id, false, QString(), answ, 0);
    const QString failure = commandFailure(sent, answ);
    if (!failure.isEmpty()) {
        ui::message(QStringLiteral("Команда тревожному шлейфу не выполнена: ") + failure, kError, ui::Icon::Critical);
        return false;
    }
    return true;
}

bool GuardAnswerSucceeded(const QString& answer)
{
    // The length is checked along with the two characters at positions 22 and 23, counted from 0.
    // An empty or cut-off answer therefore counts as failure.
    return answer.size() >= 27 && answer.mid(22, 2) == QLatin1String("F0");
}

bool SetGuard(const QString& id, bool on, const std::function<void(bool busy)>& busy)
{
    if (observerDenied(kGuardRight, id)) {
        ui::message(QStringLiteral("Недостаточно прав"), QString(), ui::Icon::None);
        return false;
    }
    if (IsCanController(id) || id.mid(4, 2) == QLatin1String("3C")) {
        ui::message(QStringLiteral("Недоступно на данном устройстве"), QString(), ui::Icon::None);
        return false;
    }
    // Every call of busy(true) needs its busy(false), so no return may be placed between the two;
    // the result is judged only after the second.
    if (busy)
        busy(true);
    jsonansw answ;
    ExecServerCommand(QStringLiteral("getcomanswer|") + id + (on ? QStringLiteral("|1B0401|5000") : QStringLiteral("|1B0400|5000")),
                      false, QString(), answ, 0);
    if (busy)
        busy(false);
    // The send result is not looked at: an empty answer already fails GuardAnswerSucceeded. Both
    // an empty error and an accepted answer are required.
    if (!answ.error.isEmpty() || !GuardAnswerSucceeded(answ.answer)) {
        ui::message(QStringLiteral("Ошибка изменения режима"), kError, ui::Icon::Critical);
        return false;
    }
    // Written only after the controller's answer was accepted, so failed attempts leave no entry
    // in the journal from here.
    vessar::session::LogOperatorAction(QStringLiteral("Контроллер \"") + id
                                           + (on ? QStringLiteral("\" поставлен на охрану") : QStringLiteral("\" снят с охраны")),
                                       1);
    ui::message(on ? QStringLiteral("Контроллер поставлен на охрану") : QStringLiteral("Контроллер снят с охраны"),
                QStringLiteral("Изменение режима"), ui::Icon::Information);
    return true;
}

QString GsmLinkCode(int linkIndex)
{
    // The code is not simply the index: 1 gives "00", while 2 and 3 give "02" and "03". Any other
    // index gives an empty text, which WriteGsmSettings takes as no link chosen.
    switch (linkIndex) {
    case 1:
        return QStringLiteral("00");
    case 2:
        return QStringLiteral("02");
    case 3:
        return QStringLiteral("03");
    default:
        return {};
    }
}

bool WriteGsmSettings(const QString& macText, QString& address, int linkIndex)
{
    const QString id = vessar::text::RemoveColons(macText.trimmed());
    // The address is passed by reference, so the caller's text loses its spaces even when the
    // write is refused later.
    address.remove(QLatin1Char(' '));
    const QString link = GsmLinkCode(linkIndex);
    const QString caption = QStringLiteral("Запись настроек");
    QString addressField;
    if (!address.isEmpty()) {
        if (!IsValidGsmIp(address)) {
            ui::message(QStringLiteral("Некорректный IP-адрес"), kError, ui::Icon::Critical);
            return false;
        }
        try {
            addressField = vessar::text::IpToHex(address);
        } catch (const vessar::text::ConversionError&) {
            // A part that is not a number passes the check as 0 but has no hexadecimal form.
            ui::message(QStringLiteral("Некорректный IP-адрес"), kError, ui::Icon::Critical);
            return false;
        }
    } else {
        // With neither address nor link there is nothing to write. This also means that at most
        // one of the two questions is asked per call, as the second needs an empty link.
        if (link.isEmpty())
            return false;
        if (ui::message(QStringLiteral("IP-адрес не указан. Вы хотите сменить только канал связи?"), caption, ui::Icon::Question,
                        {ui::Button::Yes, ui::Button::No}, ui::Button::No)
            != ui::Button::Yes)
            return false;
    }
    int code = kGsmWithLinkCode;
    if (link.isEmpty()) {
        if (ui::message(QStringLiteral("Канал связи не указан. Вы хотите сменить только IP-адрес?"), caption, ui::Icon::Question,
                        {ui::Button::Yes, ui::Button::No}, ui::Button::No)
            != ui::Button::Yes)
            return false;
        // Without a link the answer is awaited under the other code; a link alone or a link with
        // an address keeps kGsmWithLinkCode.
        code = kGsmAddressOnlyCode;
    }
    jsonansw answ;
    // Empty fields keep their separators so that the positions stay fixed: link index 2 without an
    // address sends "setgsmparam|id||02".
    ExecServerCommand(QStringLiteral("setgsmparam|") + id + QStringLiteral("|") + addressField + QStringLiteral("|") + link, true, id,
                      answ, code);
    // Only the exact answer "01" counts as written; an empty answer falls through to the error
    // message.
    if (answ.answer == QLatin1String("01")) {
        ui::message(QStringLiteral("Настройки успешно записаны"), caption, ui::Icon::Information);
        return true;
    }
    ui::message(QStringLiteral("Ошибка записи настроек"), kError, ui::Icon::Critical);
    return false;
}

} // namespace vessar::devices
