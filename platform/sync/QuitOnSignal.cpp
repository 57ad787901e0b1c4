/*
 * Carries a signal out of its handler and into Qt's event loop through a non-blocking pipe. The
 * handler writes the signal number as one byte; a QSocketNotifier on the read end then drains the
 * pipe and calls g_onSignal once per byte. The other two entry points only wrap a handler for
 * onTerminationSignal.
 */
#include "platform/sync/QuitOnSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {
int g_pipe[2] = {-1, -1};
std::function<void(int)> g_onSignal;

// Only the pipe is safe here; the number fits a byte.
void onSignal(int signal)
{
    const auto c = static_cast<char>(signal);
    (void)!::write(g_pipe[1], &c, 1);
}
} // namespace

void onTerminationSignals(std::function<void()> handler)
{
    onTerminationSignal([handler = std::move(handler)](int) { handler(); });
}

void onTerminationSignal(std::function<void(int)> handler)
{
    // Stored before the early return, so a later call swaps the handler and keeps the existing
    // pipe and notifier.
    g_onSignal = std::move(handler);
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char caught[16];
        for (ssize_t count = 0; (count = ::read(g_pipe[0], caught, sizeof caught)) > 0;)
            for (ssize_t i = 0; i < count; ++i)
                if (g_onSignal)
                    g_onSignal(caught[i]);
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

void quitOnTerminationSignals()
{
    onTerminationSignals([] { QCoreApplication::quit(); });
}

} // namespace platform
