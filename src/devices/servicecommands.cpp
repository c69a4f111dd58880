/*
 * Carries single-controller commands over two routes: a CAN controller gets a frame through
 * execcandvscommand and its raw answer is checked here, while the mode and test signal of other
 * controllers go through ExecServerCommand. The repeat-pass reset and the version query instead
 * hand a JSON task to the runner the caller supplies. Refusals by type, connection or right come
 * before anything is sent, and a mode change or reset is journalled only once it has succeeded.
 * ExecuteExtraCommand makes its own checks and then dispatches to the same functions.
 */
#include "devices/servicecommands.h"

#include "devices/cancommand.h"
#include "devices/changequeue.h"
#include "devices/controllers.h"
#include "devices/groupoperations.h"
#include "devices/log.h"
#include "platform/dialogs/messages.h"
#include "platform/text/conversionerror.h"
#include "platform/text/network.h"
#include "platform/text/numbers.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/sessionstate.h"

namespace ui = vessar::ui;
using vessar::session::ExecServerCommand;
using vessar::session::jsonansw;

namespace vessar::devices {

namespace {

const QString kError = QStringLiteral("Ошибка");
const QString kCanError = QStringLiteral("Ошибка CAN");

// True means the command must stop; the operator has already been told, so callers return without
// a second message.
bool refusedOffline()
{
    if (!vessar::session::state().serverOffline())
        return false;
    ui::message(QStringLiteral("Связь с сервером отсутствует."), kError, ui::Icon::Critical);
    return true;
}

void notOnThisDevice()
{
    ui::message(QStringLiteral("Недоступно на данном устройстве"), kError, ui::Icon::Critical);
}

// Both routes of SetControllerMode call this, after the answer was accepted, so a refused change
// leaves no journal entry.
void journalModeChange(const QString& id, const QString& itemText)
{
    vessar::session::LogOperatorAction(QStringLiteral("Режим работы контроллера \"") + vessar::text::FormatMac(id)
                                           + QStringLiteral("\" изменен на: ") + itemText,
                                       1);
}

} // namespace

bool TakesServiceCommands(int vtype) { return vtype != 9 && vtype != 11 && vtype != 13; }

// The access key is read from the session state at each call, so build the text right before
// running the task rather than keeping it.
QString ControllerTaskCommand(const QString& command, const QString& id)
{
    return vessar::session::MakeJsonObjectText({{QStringLiteral("command"), command},
                                                {QStringLiteral("param1"), id},
                                                {QStringLiteral("accesskey"), vessar::session::state().serverAccessKey()}});
}

bool SetControllerMode(const QString& id, int vtype, int mode, const QString& itemText)
{
    // The type is tested first: for a type without service commands the short circuit returns
    // silently, without the offline message.
    if (!TakesServiceCommands(vtype) || refusedOffline())
        return false;
    // Operator type 3 is the only one put through the per-controller ObserverDenied check; other
    // types pass here without it.
    if (vessar::session::state().operatorType() == 3 && vessar::session::ObserverDenied(2, id)) {
        ui::message(QStringLiteral("Недостаточно прав"), kError, ui::Icon::Warning);
        return false;
    }
    if (!IsCanController(id)) {
        jsonansw answ;
        ExecServerCommand(SetStatCommandText(id, mode), true, id, answ, kSetStatCommandCode);
        // The return value of ExecServerCommand is not looked at. Success rests on the answer text
        // alone: anything but "01", an empty answer included, counts as failure.
        if (answ.answer != QLatin1String("01")) {
            ui::message(QStringLiteral("Ошибка изменения режима"), kError, ui::Icon::Critical);
            return false;
        }
        journalModeChange(id, itemText);
        ui::message(QStringLiteral("Режим успешно изменен!"), QStringLiteral("Изменение режима"), ui::Icon::Information);
        return true;
    }
    // The CAN answer passes two checks: first whether it is an error at all, then whether its
    // value under tag 4 is "0000".
    const QString result = execcandvscommand(id, CanModeFrame(mode), 3000);
    if (IsCanError(result)) {
        ui::message(CanErrorReason(result), kCanError, ui::Icon::Critical);
        return false;
    }
    // Stays empty when the answer cannot be parsed, so the exception is only logged here and the
    // comparison below reports the incorrect answer.
    QString word;
    try {
        word = vessar::text::FindTlvValue(4, result, false, false);
    } catch (const vessar::text::ConversionError& e) {
        qCWarning(lcDevices) << "unreadable CAN mode answer" << result;
    }
    if (word != QLatin1String("0000")) {
        ui::message(QStringLiteral("Некорректный ответ"), kCanError, ui::Icon::Critical);
        return false;
    }
    journalModeChange(id, itemText);
    ui::message(QStringLiteral("Режим успешно изменён"), QStringLiteral("Выполнено"), ui::Icon::Information);
    return true;
}

// The CAN refusal precedes CheckFullLoadRight, so the right is examined only for a controller that
// can take the load from here. The result is that of fullupdatedvs.
bool RequestControllerFullLoad(const QString& id, int vtype)
{
    if (!TakesServiceCommands(vtype) || refusedOffline())
        return false;
    if (IsCanController(id)) {
        notOnThisDevice();
        return false;
    }
    if (!CheckFullLoadRight())
        return false;
    return fullupdatedvs(id, true);
}

bool ClearRepeatPasses(const QString& id, int vtype, bool fromPage, const ServiceTaskRunner& runTask)
{
    // With fromPage set, type, CAN and connection are not examined here and vtype is unused;
    // ExecuteExtraCommand has done its own checks by then. Any new caller passing true has to do
    // the same.
    if (!fromPage) {
        if (!TakesServiceCommands(vtype))
            return false;
        if (IsCanController(id)) {
            notOnThisDevice();
            return false;
        }
        if (refusedOffline())
            return false;
    }
    const ui::Button answer = ui::message(
        QStringLiteral("Внимание! Сброс текущего состояния повторных проходов может занять значительное время (около 15 секунд).\n"
                       "Во избежание сбоев в работе, проход через контроллер в это время рекомендуется запретить.\nНачать сброс?"),
        QStringLiteral("Повторные проходы"), ui::Icon::Question, {ui::Button::Yes, ui::Button::No}, ui::Button::No);
    // Going on needs an explicit Yes; every other result ends here with nothing sent or
    // journalled.
    if (answer != ui::Button::Yes)
        return false;
    // 60 is the time limit in seconds given to the runner, four times the 15 seconds or so that
    // the question announces.
    const vessar::session::TaskOutcome out = runTask(ControllerTaskCommand(QStringLiteral("clearreenter"), id), 60);
    if (!out.ok()) {
        ui::message(QStringLiteral("Сброс состояния повторных проходов не выполнен!"), kError, ui::Icon::Critical);
        return false;
    }
    vessar::session::LogOperatorAction(
        QStringLiteral("Сброшено состояние повторных проходов. Контроллер: \"") + vessar::text::FormatMac(id), 1);
    if (fromPage)
        ui::message(QStringLiteral("Сброс состояния повторных проходов выполнен!"), QStringLiteral("Повторный проход"),
                    ui::Icon::Information);
    return true;
}

// On both routes a signal that went through produces no message; the operator hears from this
// function only when something failed.
void SendTestSignal(const QString& id, int vtype)
{
    if (!TakesServiceCommands(vtype))
        return;
    if (!IsCanController(id)) {
        jsonansw answ;
        const vessar::session::ExecResult sent = ExecServerCommand(QStringLiteral("beep|") + id, false, QString(), answ, 0);
        // The answer itself means nothing; a signal that never reached the server is told.
        if (sent == vessar::session::ExecResult::Offline)
            ui::message(QStringLiteral("Связь с сервером отсутствует."), kError, ui::Icon::Critical);
        else if (sent != vessar::session::ExecResult::Sent || !answ.error.isEmpty())
            ui::message(QStringLiteral("Тестовый сигнал не отправлен: ") + (answ.error.isEmpty() ? QStringLiteral("сервер занят") : answ.error),
                        kError, ui::Icon::Critical);
        return;
    }
    // The controller confirms by echoing the frame, so any answer other than "FE01" that is not a
    // CAN error is reported as incorrect.
    const QString result = execcandvscommand(id, QStringLiteral("FE01"), 3000);
    if (IsCanError(result))
        ui::message(CanErrorReason(result), kCanError, ui::Icon::Critical);
    else if (result != QLatin1String("FE01"))
        ui::message(QStringLiteral("Некорректный ответ"), kCanError, ui::Icon::Critical);
}

// An empty return means failure, and the operator has already seen the reason.
QString getdvsversion(const QString& id, const ServiceTaskRunner& runTask)
{
    const vessar::session::TaskOutcome out = runTask(ControllerTaskCommand(QStringLiteral("getdvsversion"), id), 60);
    if (!out.ok()) {
        ui::message(QStringLiteral("Версия микропрограммы не получена"), kError, ui::Icon::Critical);
        return {};
    }
    QString text = out.result;
    // A CAN controller's result still has to be decoded by CanVersionText; for other controllers
    // the task result is shown as it came. An undecodable answer ends in a message and an empty
    // return, not in an exception for the caller.
    if (IsCanController(id)) {
        try {
            text = CanVersionText(out.result);
        } catch (const vessar::text::ConversionError&) {
            qCWarning(lcDevices) << "unreadable CAN version answer" << out.result;
            ui::message(QStringLiteral("Некорректный ответ"), kCanError, ui::Icon::Critical);
            return {};
        }
    }
    ui::message(text, QStringLiteral("Версия микропрограммы"), ui::Icon::Information);
    return text;
}

// Refusals run from the silent one for type "9" through the virtual and CAN checks to the
// connection, so an inapplicable command is reported as such even when the server is offline.
void ExecuteExtraCommand(const QString& macText, const QString& vtypeText, int item, const ServiceTaskRunner& runTask)
{
    if (vtypeText == QLatin1String("9"))
        return;
    // The table text carries colons, while the checks and commands below work with the plain id.
    const QString id = vessar::text::RemoveColons(macText);
    if (IsVirtualController(id)) {
        ui::message(QStringLiteral("Неприменимо для виртуального контроллера."), kError, ui::Icon::Critical);
        return;
    }
    // ClearRepeatPasses skips its own CAN check when called with fromPage true, so item 1 has to
    // be stopped here.
    if (IsCanController(id) && item == 1) {
        ui::message(QStringLiteral("Неприменимо для данного контроллера."), kError, ui::Icon::Critical);
        return;
    }
    if (refusedOffline())
        return;
    switch (item) {
    case 0:
        if (CheckFullLoadRight())
            fullupdatedvs(id, true);
        break;
    // Type text that is not a number becomes 0, which does no harm because vtype is not read when
    // fromPage is true.
    case 1: ClearRepeatPasses(id, vtypeText.toInt(), true, runTask); break;
    case 2: getdvsversion(id, runTask); break;
    default: break;
    }
}

} // namespace vessar::devices
