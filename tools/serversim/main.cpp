// Standalone installation-server simulator for the demo: serves the command channel on
// 127.0.0.1 for the databases in the given folder until it is stopped (SIGINT or SIGTERM).
#include "serversim/eventlink.h"
#include "serversim/archive_behaviour.h"
#include "serversim/changequeueworker.h"
#include "serversim/controllers_behaviour.h"
#include "serversim/controllerstandins.h"
#include "serversim/notification_behaviour.h"
#include "serversim/smtpsink.h"
#include "serversim/terminal_behaviour.h"
#include "serversim/unitronik_behaviour.h"
#include "serversim/dahua_behaviour.h"
#include "serversim/uface_behaviour.h" // Uface terminals
#include "serversim/tank_behaviour.h" // Tank terminals
#include "serversim/serversim.h"
#include "session/clientconfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace vessar::session;

namespace {

// Shared by the signal handler and main(): index 1 is the end the handler writes to, index 0 the
// end the event loop watches. It has to be global because a signal handler is given nothing but
// the signal number. Both stay -1 until socketpair() fills them.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed; calling
// quit() or anything else of Qt from here could deadlock or corrupt state. So it only sends one
// byte, and the notifier in main() does the quitting from the event loop. SIGINT and SIGTERM are
// handled alike, so the number is ignored.
void onSignal(int)
{
    const char c = 1;
    // The result is dropped because a handler has no way to act on a failed write; the named
    // variable keeps compilers quiet about it.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

// Parses the options, starts the server, attaches the database-backed behaviours when a location
// is given, then runs the event loop until a signal arrives. Exit codes: 2 for a missing
// configuration file or bad ports, 1 when the server cannot start, otherwise the event loop's own
// code, which is 0 after quit().
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vessar-serversim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulator of the installation's server"));
    parser.addHelpOption();
    const QCommandLineOption cmdPort(QStringLiteral("cmd-port"), QStringLiteral("Command port (default 7713)."),
                                     QStringLiteral("port"), QStringLiteral("7713"));
    const QCommandLineOption eventPort(QStringLiteral("event-port"), QStringLiteral("Event link port (default 7712)."),
                                       QStringLiteral("port"), QStringLiteral("7712"));
    const QCommandLineOption dbLocation(QStringLiteral("db-location"),
                                        QStringLiteral("Database server and folder of CBASE.FDB, host:folder."),
                                        QStringLiteral("location"));
    const QCommandLineOption dbPassword(QStringLiteral("db-password"),
                                        QStringLiteral("SYSDBA password of the database server (default: the "
                                                       "configuration's default database password)."),
                                        QStringLiteral("password"));
    const QCommandLineOption config(QStringLiteral("config"),
                                    QStringLiteral("Client configuration file with ClientIdent and DbPassKey."),
                                    QStringLiteral("file"));
    const QCommandLineOption demoEvents(QStringLiteral("demo-events"),
                                        QStringLiteral("Push a stream of plausible live events made from the database."));
    const QCommandLineOption smtpPort(QStringLiteral("smtp-port"),
                                      QStringLiteral("Port of the mail sink that receives the notification mail (0: none)."),
                                      QStringLiteral("port"), QStringLiteral("0"));
    // Another loopback address lets a second simulator run beside one on the usual ports.
    const QCommandLineOption listenHost(QStringLiteral("listen-host"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOptions({cmdPort, eventPort, dbLocation, dbPassword, config, demoEvents, smtpPort, listenHost});
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(app);

    // Has to come before the clientConfig() reads below, which supply the ident, the key and the
    // default password. Without --config nothing is loaded here and those reads take what
    // clientConfig() already holds.
    if (parser.isSet(config) && !LoadClientConfig(parser.value(config))) {
        std::fprintf(stderr, "serversim: configuration file %s not found\n", qPrintable(parser.value(config)));
        return 2;
    }
    bool okCmd = false, okEvent = false;
    const uint cmd = parser.value(cmdPort).toUInt(&okCmd);
    const uint ev = parser.value(eventPort).toUInt(&okEvent);
    // The ok flags catch text that is no number, such as "77x" or an empty value. The upper limit
    // protects the casts to quint16 below, which would wrap silently: 65536 would become 0 and
    // 70000 would become 4464.
    if (!okCmd || cmd == 0 || cmd > 65535 || !okEvent || ev == 0 || ev > 65535) {
        std::fprintf(stderr, "serversim: ports must be numbers from 1 to 65535\n");
        return 2;
    }

    serversim::Options opts;
    opts.cmdPort = static_cast<quint16>(cmd);
    opts.eventPort = static_cast<quint16>(ev);
    opts.listenHost = parser.value(listenHost);
    opts.dbLocation = parser.value(dbLocation);
    // Tests whether the option was given, not whether it is empty, so an explicitly empty password
    // is used as it stands instead of the default.
    opts.dbPassword = parser.isSet(dbPassword) ? parser.value(dbPassword) : clientConfig().defaultDbPassword;
    opts.clientIdent = clientConfig().clientIdent;
    opts.dbPassKey = clientConfig().dbPassKey;

    // Declared before the behaviours that are handed a reference to it, so it is destroyed after
    // them on return from main().
    serversim::ServerSim sim(opts);
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "serversim: cannot listen on ports %u and %u: %s\n", cmd, ev, qPrintable(error));
        return 1;
    }
    if (parser.isSet(demoEvents))
        sim.events().startDemoStream();
    // The server's own database work: backups (lastr), event transfers (archive tables), and
    // working off the change queue for the controllers.
    std::unique_ptr<serversim::ArchiveBehaviour> archive;
    std::unique_ptr<serversim::ChangeQueueWorker> changeQueue;
    std::unique_ptr<serversim::ControllersBehaviour> controllers;
    std::unique_ptr<serversim::ControllerStandIns> standIns;
    // Notifications: the rules reload and the test message, whose mail goes to the sink.
    std::unique_ptr<serversim::NotificationBehaviour> notifications;
    serversim::SmtpSink mailSink;
    // Face and fingerprint terminals behind the server: two demo terminals (see DemoTerminals).
    std::unique_ptr<serversim::TerminalBehaviour> terminals;
    // Dahua terminals behind the server, and its reader of the Dahua change queue.
    std::unique_ptr<serversim::DahuaBehaviour> dahuaTerminals;
    std::unique_ptr<serversim::UfaceBehaviour> ufaceTerminals; // one demo Uface terminal
    std::unique_ptr<serversim::TankBehaviour> tankTerminals; // Tank terminals behind the server
    // Without a location the pointers above stay null and no mail sink is started, whatever
    // --smtp-port says; the command and event ports are served all the same.
    if (!opts.dbLocation.isEmpty()) {
        vessar::db::ConnectionParams db;
        db.location = opts.dbLocation;
        db.file = QStringLiteral("CBASE.FDB");
        db.password = opts.dbPassword;
        archive = std::make_unique<serversim::ArchiveBehaviour>(sim, db);
        archive->startWatching(200);
        changeQueue = std::make_unique<serversim::ChangeQueueWorker>(db);
        // The simulated controllers end full loads themselves, and only where they answer.
        changeQueue->setFinishFullLoads(false);
        changeQueue->startWatching(2000);
        // The controllers behind the server: their commands, and full loads that end.
        controllers = std::make_unique<serversim::ControllersBehaviour>(sim, db);
        controllers->loadFromDatabase();
        controllers->setSyncCounters(QStringLiteral("00003C1B2C03"), 12, 3, false, QStringLiteral("5"),
                                     QStringLiteral("нет ответа от контроллера"));
        controllers->startWatching(3000);
        // Controllers that wait to be added, found by the search and the broadcast.
        standIns = std::make_unique<serversim::ControllerStandIns>(sim);
        standIns->addDemoStandIns();
        notifications = std::make_unique<serversim::NotificationBehaviour>(sim, db);
        // A copy, so that only the file name differs: the terminal behaviours get both databases
        // on the same server with the same password.
        vessar::db::ConnectionParams imageDb = db;
        imageDb.file = QStringLiteral("GBASE.FDB");
        terminals = std::make_unique<serversim::TerminalBehaviour>(sim, db, imageDb);
        terminals->addDemoTerminals();
        dahuaTerminals = std::make_unique<serversim::DahuaBehaviour>(sim, db, imageDb);
        dahuaTerminals->addDemoTerminals();
        dahuaTerminals->startQueueReader(2000);
        ufaceTerminals = std::make_unique<serversim::UfaceBehaviour>(sim, db, imageDb); // Uface terminals
        ufaceTerminals->addDemoTerminals();
        tankTerminals = std::make_unique<serversim::TankBehaviour>(sim, db, imageDb); // Tank: one demo terminal
        tankTerminals->addDemoTerminal();
        // Text that is no number gives 0 here, which counts as no sink, the same as the default.
        // Unlike the two server ports, a bad value does not end the program.
        const uint mailPort = parser.value(smtpPort).toUInt();
        if (mailPort > 0 && mailPort <= 65535) {
            QString mailError;
            // A sink that cannot start is reported and the simulator carries on; the notifications
            // are pointed at it only once it is listening.
            if (mailSink.start(static_cast<quint16>(mailPort), &mailError)) {
                mailSink.setOnMail([](const serversim::SinkMail& m) {
                    std::printf("serversim: mail from %s to %s\n%s\n", qPrintable(m.from), qPrintable(m.to.join(QLatin1Char(','))),
                                m.data.constData());
                    // Standard output is block-buffered when it goes to a pipe or file, so without
                    // the flush a mail could stay unseen until much later.
                    std::fflush(stdout);
                });
                notifications->setMailServer(QStringLiteral("127.0.0.1"), mailSink.port());
            } else {
                std::fprintf(stderr, "serversim: mail sink not started on port %u: %s\n", mailPort, qPrintable(mailError));
            }
        }
    }
    // The fire panel behind the server: its object list and answers to the panel commands.
    serversim::UnitronikPanel unitronikPanel(sim);
    // The ports are asked from the running server, not repeated from the options.
    std::printf("serversim: commands on %s:%u, events on port %u%s, databases %s\n", qPrintable(opts.listenHost),
                sim.cmdPort(), sim.eventPort(), parser.isSet(demoEvents) ? " (demo stream)" : "",
                opts.dbLocation.isEmpty() ? "(none)" : qPrintable(opts.dbLocation));
    std::fflush(stdout);

    // The pair must exist before the handlers are installed, since the handler writes to it. If it
    // cannot be created, both signals keep their default action and end the process at once,
    // without the shutdown steps below.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        // A signal that arrives before exec() is not lost: its byte waits in the socket and the
        // notifier fires as soon as the loop runs. The byte is never read, as the first activation
        // already ends the loop. The application owns the notifier.
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    const int rc = app.exec();
    // Shutdown order matters from here on: the notifications go before the mail sink they were
    // pointed at, and these behaviours go before the server stops. After a run without a database
    // the pointers are null and reset() does nothing.
    changeQueue.reset();
    terminals.reset();
    standIns.reset();
    notifications.reset();
    mailSink.stop();
    controllers.reset();
    archive.reset();
    sim.stop();
    return rc;
}
