// The Dahua course of the task runner (TForm84) against the simulator's Dahua terminals: the
// four steps per task line with their header endings, the stage count, the order of addcard's
// parameters, "clearall" as one command, and the elapsed-time clock.
#include "dahuafixture.h"
#include "support/qstringprint.h"

#include "biometrics/terminalrunnerbase.h"
#include "biometrics/terminalsync.h"

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

using namespace vessar::biometrics;
using namespace dahuatest;
using terminaltest::kPerson1;

namespace {

struct RunOutcome {
    int result = 0;
    bool closes = false;
    QString error;
    QString stage;
    QStringList log; // without the time stamps
    QStringList clock; // every text the clock showed
    bool clockRunningAtEnd = true;
};

RunOutcome run(const TerminalRunInput& in, int clockTicks = 0)
{
    std::unique_ptr<TerminalRunnerBase> runner(MakeTerminalRunner(TerminalFamily::dahua()));
    runner->setClock([] { return QTime(9, 5, 0); });
    RunOutcome r;
    bool ended = false;
    QObject::connect(runner.get(), &TerminalRunnerBase::elapsedChanged, [&](const QString& t) { r.clock << t; });
    QObject::connect(runner.get(), &TerminalRunnerBase::finished, [&](int result, bool closes) {
        r.result = result;
        r.closes = closes;
        r.clockRunningAtEnd = runner->elapsedRunning();
        ended = true;
    });
    runner->start(in);
    for (int i = 0; i < clockTicks; ++i)
        runner->tickElapsedClock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 30000));
    r.error = runner->taskError();
    r.stage = runner->stageLine();
    for (const QString& l : runner->log()) {
        EXPECT_TRUE(l.startsWith(QStringLiteral("[9:05:00] "))) << l.toStdString();
        r.log << l.mid(8);
    }
    return r;
}

QString line(const QString& ip, const QString& key, const QString& person, const QString& name)
{
    return QStringList{ip, key, QStringLiteral("Проходная"), person, QStringLiteral("2"), name, QString::number(kDahuaPort)}
        .join(QLatin1Char('\t'));
}

TerminalRunInput sync(const QStringList& lines, bool face)
{
    TerminalRunInput in;
    in.runMode = QStringLiteral("sync");
    in.timeoutMs = 10000;
    in.taskLines = lines;
    in.syncFace = face;
    return in;
}

class DahuaRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dbs = new DahuaDatabases(true); }
    static void TearDownTestSuite()
    {
        delete s_dbs;
        s_dbs = nullptr;
    }
    void SetUp() override { sim = std::make_unique<DahuaSim>(s_dbs); }
    void TearDown() override { sim.reset(); }
    static inline DahuaDatabases* s_dbs = nullptr;
    std::unique_ptr<DahuaSim> sim;
};

} // namespace

TEST_F(DahuaRunnerTest, PersonSyncRunsFourStepsOnEveryTerminal)
{
    const QStringList lines{line(kDahuaIp1, QStringLiteral("101"), kPerson1, QStringLiteral("Dahua вход")),
                            line(kDahuaIp2, QStringLiteral("101"), kPerson1, QStringLiteral("Dahua выход"))};
    RunOutcome r = run(sync(lines, true), 65);
    EXPECT_EQ(r.result, 1);
    EXPECT_FALSE(r.closes); // the log stays for the operator
    EXPECT_EQ(r.stage, QStringLiteral("этап 8 из 8"));
    EXPECT_EQ(r.log, (QStringList{
                         "] Удаляем пользователя из терминала \"Dahua вход\": OK",
                         "] Добавляем пользователя в терминал \"Dahua вход\": OK",
                         "] Добавляем карту в терминал \"Dahua вход\": OK",
                         "] Загружаем фото в терминал \"Dahua вход\": OK",
                         "] Удаляем пользователя из терминала \"Dahua выход\": OK",
                         "] Добавляем пользователя в терминал \"Dahua выход\": OK",
                         "] Добавляем карту в терминал \"Dahua выход\": OK",
                         "] Загружаем фото в терминал \"Dahua выход\": OK",
                         "] Синхронизация выполнена",
                     }));
    // The clock starts at 00:00, counts minutes and seconds, and stops with the last line.
    ASSERT_GE(r.clock.size(), 3);
    EXPECT_EQ(r.clock[1], QStringLiteral("00:00"));
    EXPECT_EQ(r.clock.last(), QStringLiteral("01:05"));
    EXPECT_FALSE(r.clockRunningAtEnd);
    // addcard names the person first and the key second; every step reaches both terminals.
    QStringList cards;
    for (const QJsonObject& o : sim->sim->requestsOf(QStringLiteral("dahua")))
        if (o.value(QStringLiteral("param1")).toString() == QLatin1String("addcard"))
            cards << o.value(QStringLiteral("ip")).toString() + QLatin1Char(' ') + o.value(QStringLiteral("param2")).toString()
                    + QLatin1Char(' ') + o.value(QStringLiteral("param3")).toString();
    EXPECT_EQ(cards, (QStringList{kDahuaIp1 + " " + kPerson1 + " 101", kDahuaIp2 + " " + kPerson1 + " 101"}));
    EXPECT_EQ(sim->sent().count(QStringLiteral("addface")), 2);
}

TEST_F(DahuaRunnerTest, StepsPassedOverOrNotNeeded)
{
    const QStringList lines{line(kDahuaIp1, QStringLiteral("101"), kPerson1, QStringLiteral("Dahua вход")),
                            line(kDahuaIp2, QStringLiteral("101"), kPerson1, QStringLiteral("Dahua выход"))};
    // The first terminal refuses clearuser: the rest of its line is passed over, the next line
    // starts afresh; without the photo box the photo step is not needed and nothing is sent.
    sim->dahua->setReachable(kDahuaIp1, kDahuaPort, false);
    RunOutcome r = run(sync(lines, false));
    EXPECT_EQ(r.stage, QStringLiteral("этап 8 из 8"));
    ASSERT_EQ(r.log.size(), 9);
    EXPECT_TRUE(r.log[0].startsWith(QStringLiteral("] Удаляем пользователя из терминала \"Dahua вход\": Ошибка - "))) << r.log[0].toStdString();
    EXPECT_EQ(r.log[1], QStringLiteral("] Добавляем пользователя в терминал \"Dahua вход\": пропуск этапа"));
    EXPECT_EQ(r.log[2], QStringLiteral("] Добавляем карту в терминал \"Dahua вход\": пропуск этапа"));
    EXPECT_EQ(r.log[3], QStringLiteral("] Загружаем фото в терминал \"Dahua вход\": пропуск этапа"));
    EXPECT_EQ(r.log[4], QStringLiteral("] Удаляем пользователя из терминала \"Dahua выход\": OK"));
    EXPECT_EQ(r.log[6], QStringLiteral("] Добавляем карту в терминал \"Dahua выход\": OK"));
    EXPECT_EQ(r.log[7], QStringLiteral("] Загружаем фото в терминал \"Dahua выход\": не требуется"));
    EXPECT_EQ(r.log[8], QStringLiteral("] Синхронизация не выполнена"));
    EXPECT_EQ(sim->sent().count(QStringLiteral("addface")), 0);
}

TEST_F(DahuaRunnerTest, SingleCommandModes)
{
    TerminalRunInput in;
    in.termIp = kDahuaIp1;
    in.termPort = QString::number(kDahuaPort);
    in.timeoutMs = 10000;

    // "clearall" is one command, not the per-kind stages; "ok" closes the window with 1.
    in.runMode = QStringLiteral("clearall");
    RunOutcome r = run(in);
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.closes);
    EXPECT_EQ(r.stage, QStringLiteral("этап 1 из 1"));
    EXPECT_EQ(r.log, QStringList{"] Выполняется команда"});
    EXPECT_EQ(sim->sent(), QStringList{"clearall"});
    EXPECT_TRUE(r.clock.isEmpty() || r.clock.last().isEmpty()); // no clock outside "sync"

    const struct {
        const char* mode;
        const char* ip;
        const char* error;
    } refusals[] = {
        {"getdvsability", "10.0.1.31", "Неизвестная команда"}, // no capability query for Dahua
        {"fullsync", "10.0.1.31", "Неизвестная команда"},
        {"restart", "", "Пустой IP-адрес"},
    };
    for (const auto& c : refusals) {
        in.runMode = QString::fromLatin1(c.mode);
        in.termIp = QString::fromLatin1(c.ip);
        r = run(in);
        EXPECT_EQ(r.result, 7) << c.mode;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.mode;
    }
    EXPECT_EQ(sim->sent(), QStringList{"clearall"}); // the refusals sent nothing
}
