#include "support/virtualdisplay.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace testsupport {

namespace {

// Polls `ready` every 20 ms until it holds or `limitMs` passed (the programs started here run
// before any event loop, and no event of this process is waited for).
template <class Ready>
bool pollUntil(Ready ready, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (ready())
            return true;
        if (clock.elapsed() > limitMs)
            return false;
        QThread::msleep(20);
    }
}

QStringList displayEnvironment(const QString& display) { return EnvironmentWith({QStringLiteral("DISPLAY=") + display}); }

} // namespace

VirtualDisplay::~VirtualDisplay() { stop(); }

bool VirtualDisplay::start(int width, int height, QString* error, int limitMs)
{
    stop();
    // -displayfd: the server takes the first free display number and writes it to its output once
    // it takes connections.
    m_server.keepErrorsApart();
    if (!m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                 QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")})) {
        *error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.errors());
        return false;
    }
    QString number;
    const bool announced = pollUntil(
        [&] {
            const QByteArray out = m_server.output();
            if (!out.endsWith('\n'))
                return !m_server.running() || m_server.waitForFinished(0);
            number = QString::fromLatin1(out).trimmed();
            return true;
        },
        limitMs);
    if (!announced || number.isEmpty()) {
        *error = QStringLiteral("Xvfb took no display: ") + QString::fromLocal8Bit(m_server.errors());
        stop();
        return false;
    }
    m_name = QLatin1Char(':') + number;

    m_windowManager.keepErrorsApart();
    if (!m_windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, displayEnvironment(m_name))) {
        *error = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_windowManager.errors());
        stop();
        return false;
    }
    // A window manager that follows the common hints names its check window on the root window
    // once it manages the screen.
    QString last;
    const bool managing = pollUntil(
        [&] {
            if (m_windowManager.waitForFinished(0))
                return true; // ended: reported below
            const ChildRun check = RunChild(QStringLiteral("xprop"), {QStringLiteral("-display"), m_name, QStringLiteral("-root"),
                                                                      QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                                            5000);
            last = QString::fromLocal8Bit(check.output + check.errors);
            return check.exitCode == 0 && check.output.contains("window id #");
        },
        limitMs);
    if (!managing || !m_windowManager.running()) {
        *error = QStringLiteral("openbox did not take the display: ") + QString::fromLocal8Bit(m_windowManager.errors()) + last;
        stop();
        return false;
    }
    return true;
}

void VirtualDisplay::stop()
{
    for (ChildProgram* p : {&m_windowManager, &m_server}) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->signal(SIGKILL);
            p->waitForFinished(5000);
        }
    }
    m_name.clear();
}

ManagedWindow ReadManagedWindow(const QString& display, unsigned long id, QString* error)
{
    ManagedWindow w;
    const QString hexId = QStringLiteral("0x") + QString::number(id, 16);
    const ChildRun info = RunChild(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), hexId}, 5000);
    const QString text = QString::fromLocal8Bit(info.output);
    auto field = [&text](const char* name) {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QLatin1String(name)), QRegularExpression::MultilineOption)
                  .match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    if (info.exitCode != 0 || field("Width") < 0) {
        if (error)
            *error = QStringLiteral("xwininfo: ") + QString::fromLocal8Bit(info.output + info.errors);
        return w;
    }
    w.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    w.viewable = text.contains(QStringLiteral("Map State: IsViewable"));
    const ChildRun extents
        = RunChild(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-id"), hexId, QStringLiteral("_NET_FRAME_EXTENTS")}, 5000);
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom", or "... not found."
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
                                          .match(QString::fromLocal8Bit(extents.output));
    if (m.hasMatch()) {
        w.framed = true;
        w.left = m.captured(1).toInt();
        w.right = m.captured(2).toInt();
        w.top = m.captured(3).toInt();
        w.bottom = m.captured(4).toInt();
    }
    return w;
}

} // namespace testsupport
