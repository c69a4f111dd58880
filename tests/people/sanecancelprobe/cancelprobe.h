#pragma once
// A stand-in for the reader thread a SANE backend starts (tests/people/test_scannerthreads.cpp): built
// as a library under a "sane" folder with a backend's name, so that the program treats its threads
// as it treats a backend's.
#include <pthread.h>

#ifdef __cplusplus
extern "C" {
#endif

struct CancelProbe {
    pthread_mutex_t lock;   // taken by the thread while it works, as the allocator's or the loader's
    // Read and written with __atomic builtins on both sides:
    int holding;            // set once the thread holds the lock
    int release;            // set by the test: the thread lets the lock go
};

// The thread's function, for pthread_create: asks for asynchronous cancellation as SANE's reader
// threads do, takes the lock, works (no cancellation point) until released, lets the lock go and
// reaches a cancellation point.
void* cancel_probe_run(void* probe);

#ifdef __cplusplus
}
#endif
