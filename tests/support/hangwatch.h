#pragma once
// A test program that runs past its time prints the stacks of all its threads before it is ended,
// so that a hang names where each thread waits.

namespace testsupport {

// Called first in main() of every test program. When VESSAR_TEST_STACKS_AFTER holds a number of
// seconds (ctest sets it a little below the test's TIMEOUT, tests/CMakeLists.txt), a watcher
// process waits that long for this program's end. Should the program still run then, the watcher
// prints the stacks of all its threads to the program's error output (gdb, attached from outside)
// and ends it with SIGABRT. The watcher ends as soon as the program does, however it ends: it waits
// on a pipe whose only writing end the program holds, closed by the system when it exits.
//
// The watcher is started while the program is still one healthy thread, and the program runs
// nothing of the watch when it hangs: a thread of its own that had to start gdb at that moment would
// need a fork, and fork takes every lock of the memory allocator (and, under the thread sanitizer,
// every lock of its runtime) — exactly what a thread that died holding one leaves taken for ever.
// Attaching needs ptrace permission: where Yama restricts it to ancestors, the program names the
// watcher as its debugger (PR_SET_PTRACER), which covers gdb, a child of the watcher.
void WatchForHang();

} // namespace testsupport
