#pragma once
// What the terminal cases of bench_terminals share: a runner taken to its end on a loop that
// sleeps until the next event; the plain side of a terminal run, the same tasks sent straight to
// the server and each polled by gettask at a fixed pause until it ends; and the full
// synchronisation of one terminal compared with that plain side in turns.
#include "bench.h"
#include "biometrics/terminalfamily.h"
#include "biometrics/terminalrunnerbase.h"
#include "session/servercommands.h"
#include "session/taskrunner.h"
#include "session/sessionstate.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct RunnerRun {
    double ms = 0;       // start to finished()
    double stageMs = -1; // from the stage named to finished() (-1: the stage never came)
    QStringList log;
};

// Runs the runner to its end. A loop that sleeps until the next event: processEvents() with a
// time limit never waits, and spinning there would take a core from the work being measured.
inline RunnerRun RunTerminalRunner(vessar::biometrics::TerminalRunnerBase& runner,
                                   const vessar::biometrics::TerminalRunInput& in, const QString& stage = {})
{
    QEventLoop loop;
    bool done = false;
    QElapsedTimer t;
    qint64 stageAt = -1;
    const auto stageLink = QObject::connect(&runner, &vessar::biometrics::TerminalRunnerBase::stageChanged, &loop,
                                            [&](const QString& s) {
                                                if (!stage.isEmpty() && s == stage && stageAt < 0)
                                                    stageAt = t.nsecsElapsed();
                                            });
    const auto endLink = QObject::connect(&runner, &vessar::biometrics::TerminalRunnerBase::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    t.start();
    runner.start(in);
    if (!done)
        loop.exec();
    const qint64 end = t.nsecsElapsed();
    QObject::disconnect(stageLink);
    QObject::disconnect(endLink);
    return {end / 1e6, stageAt < 0 ? -1.0 : (end - stageAt) / 1e6, runner.log()};
}

struct DirectTask {
    QString operation;
    std::optional<QString> param2;
};

struct DirectRun {
    double ms = 0;     // the first command to the last task's end
    double lastMs = 0; // the last task: its command to its end
    QStringList results; // each task's final params ("ok"), in order
    QString error;       // the first task that did not end "ok" (then the run stops there)
};

// The tasks in order, each sent as the runner sends it and polled by gettask at once and then
// every pauseMs after each answer until it ends; a failure or an answer that is not a task stops
// the run.
inline DirectRun RunTerminalTasksDirectly(const vessar::biometrics::TerminalFamily& family, const QString& ip,
                                          const QString& port, const QList<DirectTask>& tasks, int pauseMs)
{
    namespace bio = vessar::biometrics;
    namespace ses = vessar::session;
    const QString host = ses::state().serverHost();
    const quint16 serverPort = ses::state().serverPort();
    const QString key = ses::state().serverAccessKey();
    DirectRun run;
    QElapsedTimer all;
    all.start();
    for (const DirectTask& task : tasks) {
        const qint64 from = all.nsecsElapsed();
        ses::jsonansw answ;
        ses::jsonrequest(host, serverPort,
                         bio::TerminalCommandBody(family, task.operation, task.param2, std::nullopt, ip, port, key), answ);
        if (!answ.error.isEmpty() || answ.answer != QLatin1String("task")) {
            run.error = task.operation + QStringLiteral(": ") + answ.error + answ.answer;
            break;
        }
        const QString id = answ.params;
        for (bool first = true;; first = false) {
            if (!first)
                QThread::msleep(pauseMs);
            ses::jsonansw poll;
            ses::jsonrequest(host, serverPort, bio::GetTaskText(id, key), poll);
            const bio::TerminalTaskAnswer a = bio::DecodeTaskAnswer(family, poll);
            if (a.kind == bio::TerminalTaskAnswer::Kind::Ok) {
                run.results << a.params;
                break;
            }
            if (a.kind == bio::TerminalTaskAnswer::Kind::Failure) {
                run.error = task.operation + QStringLiteral(": ") + a.answer;
                break;
            }
        }
        run.lastMs = (all.nsecsElapsed() - from) / 1e6;
        if (!run.error.isEmpty())
            break;
    }
    run.ms = all.nsecsElapsed() / 1e6;
    return run;
}

// A full synchronisation of one terminal through the family's runner beside the same tasks sent
// directly (RunTerminalTasksDirectly) at the same pause. The load is the server's work, the same on
// both sides; what the two sides differ by is the client's own work (its commands, its polls, the
// answers and counters it handles).
struct FullSyncCase {
    std::string label; // leads every line and figure name ("" or "uface ")
    const vessar::biometrics::TerminalFamily* family = nullptr;
    vessar::biometrics::TerminalRunInput in;
    QString loadStage; // the stage the load starts with
    QList<DirectTask> tasks; // what the runner sends, fullsync last
    int pauseMs = 10;        // the runner's tick (set here for the turns), gettask on every tick
    std::function<QStringList()> held; // what the terminal holds, as texts
    std::function<void()> empty;       // empties the terminal before each side
    std::function<qint64()> serverLoadMs; // the server's own work in the last load
    std::function<QString(const DirectRun&)> directFault; // optional: what is wrong with a direct run
    std::function<void(bool)> oursRunning; // optional: told as our side starts (true) and ends (false)
};

struct FullSyncFigures {
    double load = 0, all = 0, directLoad = 0, directAll = 0;
    QStringList log; // our last run's log
};

// One untimed load, then `turns` turns, the first side alternating, the terminal emptied before
// each side; each side must end well and both must leave the terminal holding the same. Prints
// each turn, the medians and the ratio lines, and the figures "<label>full sync load stage" (held
// to the usual target) and "<label>full sync in all" (shown only).
inline FullSyncFigures CompareFullSync(const FullSyncCase& c, int turns)
{
    const char* label = c.label.c_str();
    std::vector<double> loads, alls, directLoads, directAlls, serverLoads, directServerLoads;
    QStringList oursHeld, directHeld;
    FullSyncFigures f;
    auto record = [&](const char* side, double stageMs, double ms, std::vector<double>& stages, std::vector<double>& wholes,
                      std::vector<double>& server) {
        stages.push_back(stageMs);
        wholes.push_back(ms);
        server.push_back(double(c.serverLoadMs()));
        std::printf("%s%s: load stage %.0f ms, in all %.0f ms, the server's load %.0f ms\n", label, side, stageMs, ms, server.back());
    };
    // gettask on every tick of pauseMs on both sides, the first as the task starts.
    vessar::session::TaskTiming timing;
    timing.startDelayMs = 0;
    timing.tickMs = c.pauseMs;
    timing.pollEveryTicks = 1;
    vessar::session::SetTaskTiming(timing);
    // One untimed load first: the server's first read of the rows after they were written is
    // colder than any after it, and would fall on whichever side went first.
    if (c.empty)
        c.empty();
    const DirectRun warm = RunTerminalTasksDirectly(*c.family, c.in.termIp, c.in.termPort, c.tasks, c.pauseMs);
    std::printf("%suntimed first load: %.0f ms%s\n", label, warm.ms, warm.error.isEmpty() ? "" : " (failed)");
    medianInTurns(
        turns,
        [&] {
            std::unique_ptr<vessar::biometrics::TerminalRunnerBase> runner(vessar::biometrics::MakeTerminalRunner(*c.family));
            if (c.oursRunning)
                c.oursRunning(true);
            const RunnerRun r = RunTerminalRunner(*runner, c.in, c.loadStage);
            if (c.oursRunning)
                c.oursRunning(false);
            f.log = r.log;
            if (r.stageMs < 0 || r.log.isEmpty() || !r.log.last().endsWith(QStringLiteral("Синхронизация завершена"))) {
                std::fprintf(stderr, "%sfull sync did not end well:\n%s\n", label, qPrintable(r.log.join(QLatin1Char('\n'))));
                std::exit(1);
            }
            record("ours", r.stageMs, r.ms, loads, alls, serverLoads);
            oursHeld = c.held();
        },
        [&] {
            const DirectRun r = RunTerminalTasksDirectly(*c.family, c.in.termIp, c.in.termPort, c.tasks, c.pauseMs);
            const QString fault = !r.error.isEmpty() ? r.error : c.directFault ? c.directFault(r) : QString();
            if (!fault.isEmpty()) {
                std::fprintf(stderr, "%sfull sync by direct requests failed: %s\n", label, qPrintable(fault));
                std::exit(1);
            }
            record("direct", r.lastMs, r.ms, directLoads, directAlls, directServerLoads);
            directHeld = c.held();
        },
        c.empty);
    vessar::session::SetTaskTiming(vessar::session::TaskTiming{});
    for (const QString& l : std::as_const(f.log))
        std::printf("  %s\n", qPrintable(l));
    requireSame((c.label + "terminal after the full sync (ours, direct requests)").c_str(), oursHeld, directHeld);
    f.load = median(loads);
    f.all = median(alls);
    f.directLoad = median(directLoads);
    f.directAll = median(directAlls);
    std::printf("%sfull sync, median of %zu turns: load stage %.0f ms (direct %.0f ms), in all %.0f ms (direct %.0f ms); "
                "the server's own load about %.0f ms (direct %.0f ms)\n",
                label, loads.size(), f.load, f.directLoad, f.all, f.directAll, median(serverLoads), median(directServerLoads));
    std::printf("%sfull sync load stage / direct requests: %.2fx\n", label, f.directLoad > 0 ? f.load / f.directLoad : 0.0);
    std::printf("%sfull sync in all / direct requests: %.2fx\n", label, f.directAll > 0 ? f.all / f.directAll : 0.0);
    figure((c.label + "full sync load stage").c_str(), f.load, f.directLoad);
    figure((c.label + "full sync in all").c_str(), f.all, f.directAll, 0);
    return f;
}

} // namespace bench
