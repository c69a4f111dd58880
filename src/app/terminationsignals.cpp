#include "app/terminationsignals.h"

#include "app/log.h"
#include "platform/db/clientshutdown.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vessar::app {

namespace {

// The pipe's ends, read by the handler: a plain int is what a signal handler may touch.
volatile sig_atomic_t g_writeFd = -1;
int g_readFd = -1;

extern "C" void onTerminationSignal(int signo)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    if (g_writeFd >= 0) {
        // A full pipe already holds a request that the loop has not read yet; losing this one
        // changes nothing.
        [[maybe_unused]] const ssize_t n = ::write(g_writeFd, &byte, 1);
    }
    errno = savedErrno;
}

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// Whatever happens in the constructor, the signals are no longer held afterwards: either the
// handler takes them, or they act as before.
struct ReleaseHeldSignals {
    ~ReleaseHeldSignals()
    {
        const sigset_t set = terminationSet();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
};

} // namespace

void HoldTerminationSignals()
{
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    const ReleaseHeldSignals release;
    if (g_readFd >= 0) {
        qCWarning(lcApp) << "termination signals are already taken over";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "no pipe for the termination signals, errno" << errno;
        return;
    }
    g_readFd = fds[0];
    g_writeFd = fds[1];
    m_notifier = new QSocketNotifier(g_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls resume: the rest of the program never sees the signal.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &m_previousTerm);
    ::sigaction(SIGINT, &sa, &m_previousInt);
    // The database client library reacts to these signals too, by ending every attachment at
    // once; the close sequence the handler starts detaches them itself.
    db::LeaveTerminationSignalsToTheProgram(true);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    db::LeaveTerminationSignalsToTheProgram(false);
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    const int writeFd = g_writeFd;
    g_writeFd = -1;
    ::close(writeFd);
    ::close(g_readFd);
    g_readFd = -1;
}

void TerminationSignals::readPending()
{
    unsigned char byte = 0;
    while (::read(g_readFd, &byte, 1) == 1) {
        qCInfo(lcApp) << "termination signal" << int(byte) << "received";
        emit received(int(byte));
    }
}

} // namespace vessar::app
