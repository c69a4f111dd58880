// The reader thread of a SANE backend, cancelled by sane_cancel (or by the sane_read that ends a
// frame) while it still works: it may only end at a cancellation point, never inside a lock it holds.
#include "people/sanecancelprobe/cancelprobe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <dlfcn.h>
#include <sched.h>

namespace {

TEST(SaneReaderThread, CancelledOnlyOutsideTheLockItHolds)
{
    // The library stands where a backend stands and asks for asynchronous cancellation as a
    // backend's thread does; the thread is cancelled while it holds its lock and works.
    void* library = dlopen(SANE_CANCEL_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto run = reinterpret_cast<void* (*)(void*)>(dlsym(library, "cancel_probe_run"));
    ASSERT_NE(run, nullptr);
    CancelProbe probe{};
    pthread_mutex_init(&probe.lock, nullptr);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, run, &probe), 0);
    while (!__atomic_load_n(&probe.holding, __ATOMIC_ACQUIRE))
        sched_yield();
    ASSERT_EQ(pthread_cancel(thread), 0);
    // Cancelled at once, the thread would be gone with the lock taken for good: the join below
    // would then return, and the lock could never be taken again.
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += 1;
    const int early = pthread_timedjoin_np(thread, nullptr, &until);
    EXPECT_EQ(early, ETIMEDOUT) << "the thread was cancelled inside its lock";
    __atomic_store_n(&probe.release, 1, __ATOMIC_RELEASE);
    void* result = nullptr;
    if (early != 0) {
        ASSERT_EQ(pthread_join(thread, &result), 0);
        // Still cancelled, once out of its lock.
        EXPECT_EQ(result, PTHREAD_CANCELED);
    }
    const bool free = pthread_mutex_trylock(&probe.lock) == 0;
    EXPECT_TRUE(free) << "the lock stays taken by an ended thread";
    if (free) {
        pthread_mutex_unlock(&probe.lock);
        pthread_mutex_destroy(&probe.lock);
    }
    dlclose(library);
}

} // namespace
