/*
 * Carries out what an operator asks of a controller icon and turns each result into a message
 * outcome. Both commands check the observer's right first and send nothing when it is missing.
 * They part ways on CAN controllers: the button press is refused for them, while a mode change
 * goes out as a CAN command. For the other controllers a mode change asks the server first and
 * touches the database after the answer confirms it, so the stored mode never runs ahead of the
 * controller.
 */
#include "monitoring/planiconcommands.h"

#include "devices/cancommand.h"
#include "monitoring/log.h"
#include "monitoring/planmodel.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "session/journal.h"
#include "session/servercommands.h"
#include "session/workstationstate.h"
#include "platform/db/operatorerror.h"

namespace vessar::monitoring {

namespace {

// Observer rights this menu checks: entry 2 guards the modes, entry 4 the button.
constexpr int kModeRight = 2;
constexpr int kButtonRight = 4;
constexpr int kSetModeCommandCode = 27;

// Leaves the appearance empty, so a refusal by itself does not change the icon.
PlanCommandOutcome refusal(const QString& text, const QString& caption = QStringLiteral("Ошибка"))
{
    return {PlanCommandOutcome::Error, caption, text, std::nullopt};
}

} // namespace

PlanCommandOutcome PushControllerButton(const QString& controllerId)
{
    if (vessar::session::ObserverDenied(kButtonRight, controllerId))
        return refusal(QStringLiteral("Недостаточно прав"));
    if (IsCanController(controllerId))
        return refusal(QStringLiteral("Недоступно на данном устройстве"));
    vessar::session::jsonansw answ;
    // The id goes in twice, inside the command text and as an argument of its own.
    const auto result = vessar::session::ExecServerCommand(QStringLiteral("pushbutton|") + controllerId, false,
                                                           controllerId, answ, 0);
    // Busy and offline are told apart by the return value; a refusal by the server arrives in
    // answ.error and is looked at after them.
    if (result == vessar::session::ExecResult::Busy)
        return refusal(QStringLiteral("Выполняется другая команда, повторите позже"));
    if (result == vessar::session::ExecResult::Offline)
        return refusal(QStringLiteral("Нет связи с сервером"));
    if (!answ.error.isEmpty())
        return refusal(QStringLiteral("Команда не выполнена: ") + answ.error);
    // A default outcome has empty text, so a successful press shows no message.
    return {};
}

// Mode 2 on an icon whose word is "opensec" gives "image_lib_close_sec" and "closesec". The
// returned word contains "sec" again, which is how the armed form survives the next mode change.
// Modes outside 0 to 2 are pulled to the nearest end so that the table index stays valid.
vessar::devices::PlanIconChange ModeAppearance(int mode, const QString& currentWord)
{
    static const char* const words[] = {"control", "open", "close"};
    static const char* const plain[] = {"Image_lib", "image_lib_open", "image_lib_close"};
    static const char* const armed[] = {"image_lib_sec", "image_lib_open_sec", "image_lib_close_sec"};
    const int m = qBound(0, mode, 2);
    if (currentWord.contains(QLatin1String("sec")))
        return {QString::fromLatin1(armed[m]), QString::fromLatin1(words[m]) + QStringLiteral("sec")};
    return {QString::fromLatin1(plain[m]), QString::fromLatin1(words[m])};
}

// The last digit is the mode plus one: mode 0 gives "0A01070101", mode 2 gives "0A01070103".
QString CanModeCommand(int mode)
{
    return QStringLiteral("0A0107010") + QString::number(qBound(0, mode, 2) + 1);
}

PlanCommandOutcome SetControllerMode(const QString& controllerId, int mode, const QString& currentWord)
{
    if (vessar::session::ObserverDenied(kModeRight, controllerId))
        return refusal(QStringLiteral("Недостаточно прав"));

    // Each path through this branch returns, so a CAN mode change neither reaches the server
    // command nor writes the stored mode or the journal entry below. Its success also carries no
    // new appearance.
    if (IsCanController(controllerId)) {
        const QString answer = vessar::devices::execcandvscommand(controllerId, CanModeCommand(mode), 3000);
        if (answer.contains(QLatin1String("[ERROR]")))
            return refusal(QString(answer).remove(QStringLiteral("[ERROR]")), QStringLiteral("Ошибка CAN"));
        // Stays empty when the lookup throws, so an unreadable answer falls through to the same
        // refusal as a wrong status.
        QString status;
        try {
            status = vessar::text::FindTlvValue(4, answer, false, false);
        } catch (const std::exception& e) {
            // A malformed answer is an incorrect answer; the operator is told below.
            qCWarning(lcMonitoring) << "CAN mode answer not readable:" << e.what();
        }
        if (status == QLatin1String("0000"))
            return {PlanCommandOutcome::Information, QStringLiteral("Выполнено"), QStringLiteral("Режим успешно изменён"), std::nullopt};
        return refusal(QStringLiteral("Некорректный ответ"), QStringLiteral("Ошибка CAN"));
    }

    vessar::session::jsonansw answ;
    // For mode 2 the text ends in "|02". The outcome is judged by the answer text below, not by
    // the return value.
    vessar::session::ExecServerCommand(QStringLiteral("setstat|") + controllerId + QStringLiteral("|0") + QString::number(mode),
                                       true, controllerId, answ, kSetModeCommandCode);
    if (answ.answer != QLatin1String("01"))
        return refusal(QStringLiteral("Ошибка изменения режима"));

    // These words are Cyrillic and need fromUtf8, unlike the plain ASCII tables in ModeAppearance.
    static const char* const journalWords[] = {"Контроль", "Открыто", "Закрыто"};
    vessar::db::Session* db = vessar::session::CommandDatabase();
    try {
        // A missing connection is raised as the same error a failed query gives, so one handler
        // covers both cases.
        if (!db)
            throw vessar::db::DbError::notConnectedError();
        db->exec(QStringLiteral("UPDATE fb_dvs SET stat=:stat WHERE id=:v0"),
                 {{QStringLiteral("stat"), mode}, {QStringLiteral("v0"), controllerId}});
        // Comes after the update, so a failed update leaves no journal entry.
        vessar::session::LogOperatorActionOn(*db, QStringLiteral("Режим работы контроллера \"") + controllerId +
                                                      QStringLiteral("\" изменен на: ") +
                                                      QString::fromUtf8(journalWords[qBound(0, mode, 2)]),
                                             1);
    } catch (const vessar::db::DbError& e) {
        // The controller did change its mode; only the stored copy lags until the next poll.
        qCWarning(lcMonitoring) << "mode stored late:" << e.message();
        // The outcome is an error for the operator but still carries the appearance, because the
        // controller is already in the new mode and the icon has to show it.
        PlanCommandOutcome out = refusal(vessar::db::OperatorDbErrorText(e, QStringLiteral("Режим изменен, но не записан в базу данных")));
        out.appearance = ModeAppearance(mode, currentWord);
        return out;
    }
    return {PlanCommandOutcome::Information, QStringLiteral("Изменение режима"), QStringLiteral("Режим успешно изменен!"),
            ModeAppearance(mode, currentWord)};
}

} // namespace vessar::monitoring
