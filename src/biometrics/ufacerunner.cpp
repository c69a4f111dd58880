#include "biometrics/ufacerunner.h"

#include "biometrics/ufaceterminals.h"

namespace vessar::biometrics {

namespace {
// The per-person course reads its lines through the common seven-field form; a Uface line has no
// port, and none is ever sent, so the port field only keeps the line whole.
const QString kNoPort = QStringLiteral("-");
} // namespace

UfaceRunner::UfaceRunner(const TerminalFamily& family, QObject* parent) : TerminalRunner(family, parent) {}

TerminalRunnerBase* MakeUfaceRunner(const TerminalFamily& family, QObject* parent) { return new UfaceRunner(family, parent); }

void UfaceRunner::run()
{
    const QString& mode = m_in.runMode;
    if (mode == QLatin1String("fullsync")) {
        runUfaceFullSync();
        return;
    }
    if (mode == QLatin1String("sync")) {
        runUfaceSync();
        return;
    }
    runSingleCommandOf({"clearall", "restart"});
}

QString UfaceRunner::fullStageText(int n) const
{
    // The common load numbers its stages 4 to 6; here they follow the one clearing stage.
    return QStringLiteral("этап %1 из 4").arg(n - 2);
}

QStringList UfaceRunner::loadLineTexts() const
{
    return {QStringLiteral("] Загружаем пользователей в терминал"), QStringLiteral("] Загружаем ключи в терминал"),
            QStringLiteral("] Загружаем фото в терминал")};
}

void UfaceRunner::runUfaceFullSync()
{
    startElapsedClock();
    if (m_in.loadCount >= 1) {
        setStage(QStringLiteral("определяем емкость терминала"));
        const QString refusal = UfaceCapacityRefusal(m_in.loadCount);
        if (!refusal.isEmpty()) {
            fail(refusal);
            return;
        }
    }
    setStage(QStringLiteral("этап 1 из 4"));
    addLine(QStringLiteral("] Удаляем все данные из терминала"));
    runTask(QStringLiteral("clearall"), std::nullopt, std::nullopt, m_in.termIp, m_in.termPort, true,
            [this](const StageOutcome& o) {
                // Not emptied: loading on top of what the terminal still holds would keep withdrawn persons.
                if (stageSucceeded(o))
                    fullSyncLoad();
            });
}

void UfaceRunner::runUfaceSync()
{
    // Lines of any other shape are passed over but still count in the stage total.
    QStringList lines;
    for (const QString& raw : std::as_const(m_in.taskLines)) {
        const auto l = ParseUfaceTaskLine(raw);
        lines << (l ? TerminalTaskLine{l->ip, l->keyNumber, l->controllerName, l->personId, l->flag1, l->terminalName, kNoPort}.text()
                    : QString());
    }
    m_in.taskLines = lines;
    if (!lines.isEmpty()) {
        setStage(QString());
        startElapsedClock();
    }
    runStepSync();
}

QList<TerminalRunnerBase::SyncStep> UfaceRunner::syncSteps(const TerminalTaskLine& line) const
{
    // A line without a key is a terminal the person no longer reaches: he is only removed.
    const bool keep = !line.keyNumber.isEmpty();
    QList<SyncStep> steps;
    SyncStep remove;
    remove.header = QStringLiteral("] Удаляем пользователя из терминала ");
    remove.operation = QStringLiteral("clearuser");
    remove.param2 = line.personId;
    steps << remove;
    SyncStep add;
    add.header = QStringLiteral("] Добавляем пользователя в терминал ");
    add.operation = QStringLiteral("adduser");
    add.wanted = keep;
    add.param2 = line.personId;
    add.param3 = line.keyNumber;
    steps << add;
    SyncStep card;
    card.header = QStringLiteral("] Добавляем карту в терминал ");
    card.wanted = keep;
    card.sendsNothing = true; // adduser has given the terminal the key
    steps << card;
    SyncStep face;
    face.header = QStringLiteral("] Загружаем фото в терминал ");
    face.operation = QStringLiteral("addface");
    face.wanted = keep && m_in.syncFace;
    face.param2 = line.personId;
    steps << face;
    return steps;
}

} // namespace vessar::biometrics
