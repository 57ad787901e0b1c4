/*
 * Turns SIGINT and SIGTERM into descriptor input: blocked, they stay pending for signalfd instead
 * of ending the process.
 */
#include "sim/common/StopSignals.h"

#include <csignal>
#include <sys/signalfd.h>

namespace sim {

int takeStopSignalsAsInput()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    return signalfd(-1, &stopSignals, SFD_CLOEXEC);
}

} // namespace sim
