// vessar-screenshots: pictures of the windows for a reviewer's eyes.
//
//   vessar-screenshots --out DIR [window...]    pictures of the named window sets (all without names)
//   vessar-screenshots --list                   the window sets
//
// A window set is one file of sets/: it builds its windows on the tests' fixtures (fresh databases,
// the server simulator and the other stand-ins on the loopback, a logged-in session) and saves
// their pictures as PNG files in DIR. A name picks the sets whose name contains it (any letter
// case), e.g. "dahua" or "ControllerSettings". Each set runs in a process of its own, so that what
// one set registers or leaves behind never changes another's pictures; a set that cannot bring its
// windows to the state it pictures reports the failed step and the program exits with 1.
// Without QT_QPA_PLATFORM the windows are drawn offscreen, where every set works. Under xvfb-run
// with QT_QPA_PLATFORM=xcb the devices section's picture shows its open menu as well; the video
// players (VideoMonitor, TrassirWindows) deliver their frames only offscreen.
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const char* const kSetArgument = "--gtest_filter=";

// The window sets: the suites the sets/ files define, in order.
QStringList windowSets()
{
    QStringList sets;
    const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < all.total_test_suite_count(); ++i)
        sets << QString::fromLatin1(all.GetTestSuite(i)->name());
    return sets;
}

int usage(const QString& error = {})
{
    QTextStream err(stderr);
    if (!error.isEmpty())
        err << error << '\n';
    err << "usage: vessar-screenshots --out DIR [window...]\n       vessar-screenshots --list\n";
    return 2;
}

// Runs one set in a child process of this program; true when it brought every window about.
bool runSet(const QString& set, const QString& out)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESSAR_SCREENSHOT_DIR"), out);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kSetArgument) + set + QStringLiteral(".*"), QStringLiteral("--gtest_brief=1")});
    if (!child.waitForFinished(-1)) {
        QTextStream(stderr) << set << ": " << child.errorString() << '\n';
        return false;
    }
    const QByteArray said = child.readAllStandardOutput();
    const bool ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!ok)
        QTextStream(stderr) << said;
    QTextStream(stdout) << set << (ok ? ": done\n" : ": FAILED\n");
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    // One set, in the child process runSet started.
    if (!args.isEmpty() && args.first().startsWith(QLatin1String(kSetArgument))) {
        vessar::ui::InstallMessageBoxes();
        ::testing::InitGoogleTest(&argc, argv);
        QDir().mkpath(qEnvironmentVariable("VESSAR_SCREENSHOT_DIR"));
        return RUN_ALL_TESTS();
    }

    ::testing::InitGoogleTest(&argc, argv);
    const QStringList sets = windowSets();
    QString out;
    QStringList names;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--list")) {
            QTextStream(stdout) << sets.join(QLatin1Char('\n')) << '\n';
            return 0;
        }
        if (args[i] == QLatin1String("--out")) {
            if (++i == args.size())
                return usage(QStringLiteral("--out needs a folder"));
            out = args[i];
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option ") + args[i]);
        } else {
            names << args[i];
        }
    }
    if (out.isEmpty())
        return usage();
    out = QDir(out).absolutePath();
    if (!QDir().mkpath(out))
        return usage(QStringLiteral("cannot make the folder ") + out);

    QStringList chosen;
    for (const QString& name : std::as_const(names)) {
        bool found = false;
        for (const QString& set : sets)
            if (set.contains(name, Qt::CaseInsensitive)) {
                found = true;
                if (!chosen.contains(set))
                    chosen << set;
            }
        if (!found)
            return usage(QStringLiteral("no window set named like \"%1\"; the sets: %2").arg(name, sets.join(QStringLiteral(", "))));
    }
    if (names.isEmpty())
        chosen = sets;

    int failed = 0;
    for (const QString& set : std::as_const(chosen))
        failed += runSet(set, out) ? 0 : 1;
    QTextStream(stdout) << "pictures in " << out << '\n';
    return failed == 0 ? 0 : 1;
}
