#include "support/hangwatch.h"

#include <QByteArray>

#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The watcher: $1 the program's process id, $2 the limit in seconds; its standard input is the
// pipe the program holds open. read ends at the pipe's end (status 1) or at the limit (above 128).
// gdb's output goes to the program's own error output, which ctest shows with the ended test.
constexpr char kWatcher[] = R"(read -r -t "$2"
[ $? -gt 128 ] || exit 0
echo "=== test program $1 still runs after $2 s: the stacks of all its threads, then it is aborted" >&2
timeout 60 gdb -nx -batch -p "$1" -iex "set debuginfod enabled off" \
  -ex "info threads" -ex "thread apply all bt" >&2
echo "=== end of the stacks of test program $1" >&2
kill -ABRT "$1"
)";

} // namespace

void WatchForHang()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("VESSAR_TEST_STACKS_AFTER", &ok);
    if (!ok || limit <= 0)
        return;
    // The writing end stays with this process alone (closed on exec in every program it starts).
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // Everything the child needs is made before the fork: until exec it makes only async-signal-safe
    // calls.
    std::string pid = std::to_string(::getpid());
    std::string seconds = std::to_string(limit);
    std::string name = "hang-watch";
    char bash[] = "/bin/bash";
    char command[] = "-c";
    std::string script = kWatcher;
    char* argv[] = {bash, command, script.data(), name.data(), pid.data(), seconds.data(), nullptr};
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        if (::dup2(pipeFds[0], 0) == 0)
            ::execve(bash, argv, environ);
        constexpr char message[] = "the hang watch could not start /bin/bash\n";
        [[maybe_unused]] const ssize_t written = ::write(2, message, sizeof message - 1);
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    if (watcher < 0) {
        ::close(pipeFds[1]);
        return;
    }
    // Fails (and is not needed) where Yama is not in force.
    ::prctl(PR_SET_PTRACER, static_cast<unsigned long>(watcher), 0, 0, 0);
}

} // namespace testsupport
