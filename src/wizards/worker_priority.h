// The priority of the wizards' and notifiers' workers: one step below the
// program's other threads, so that a download or a version query never
// competes with the user interface.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

// Lowers the calling thread (a higher nice value, which any thread may
// take); a refusal is ignored.
inline void LowerWorkerPriority() {
    const id_t self = static_cast<id_t>(gettid());
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && nice < 19) setpriority(PRIO_PROCESS, self, nice + 1);
}
