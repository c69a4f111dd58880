/*
 * Takes the probe's lock, announces that through holding, then spins until release is set, so a
 * cancellation meanwhile meets a thread owning the mutex.
 */
#include "cancelprobe.h"

void* cancel_probe_run(void* arg)
{
    struct CancelProbe* probe = (struct CancelProbe*)arg;
    int old;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &old);
    pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, &old);
    pthread_mutex_lock(&probe->lock);
    __atomic_store_n(&probe->holding, 1, __ATOMIC_RELEASE);
    while (!__atomic_load_n(&probe->release, __ATOMIC_ACQUIRE)) {
    }
    pthread_mutex_unlock(&probe->lock);
    pthread_testcancel();
    return 0;
}
