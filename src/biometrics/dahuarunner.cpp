#include "biometrics/dahuarunner.h"

namespace vessar::biometrics {

TerminalRunnerBase* MakeDahuaRunner(const TerminalFamily& family, QObject* parent) { return new DahuaRunner(family, parent); }

void DahuaRunner::run()
{
    const QString& mode = m_in.runMode;
    if (mode == QLatin1String("sync")) {
        startElapsedClock();
        runStepSync();
        return;
    }
    // A Dahua terminal is emptied by one server command, not by stages per kind of data.
    runSingleCommandOf({"clearall", "gettime", "settime", "restart"});
}

QList<TerminalRunnerBase::SyncStep> DahuaRunner::syncSteps(const TerminalTaskLine& line) const
{
    const std::optional<QString> person = line.personId;
    // addcard takes the person first and the key second: the reverse of the Hikvision order.
    return {
        {QStringLiteral("] Удаляем пользователя из терминала "), QStringLiteral("clearuser"), true, true, person, std::nullopt},
        {QStringLiteral("] Добавляем пользователя в терминал "), QStringLiteral("adduser"), true, true, person, std::nullopt},
        {QStringLiteral("] Добавляем карту в терминал "), QStringLiteral("addcard"), true, true, person, line.keyNumber},
        {QStringLiteral("] Загружаем фото в терминал "), QStringLiteral("addface"), m_in.syncFace, true, person, std::nullopt},
    };
}

} // namespace vessar::biometrics
