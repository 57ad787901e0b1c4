/*
 * Repeats a caller's write attempt until it succeeds or the tries run out, blocking the thread
 * meanwhile: eleven refusals take at least 11 ms, as the last one pauses too.
 */
#include "plclink/link/can/CanAdapter.h"

#include <chrono>
#include <thread>

namespace plclink {

namespace {

constexpr int kWriteTries = 11;

void pause1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

} // namespace

bool WriteWithRetries(const std::function<bool()>& attempt, bool pauseAfterEach)
{
    for (int tries = 0; tries < kWriteTries; ++tries) {
        const bool written = attempt();
        if (pauseAfterEach || !written)
            pause1ms();
        if (written)
            return true;
    }
    return false;
}

} // namespace plclink
