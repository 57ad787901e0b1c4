/*
 * Waits for serial input by polling the port's buffer count while the feedback keeps processing
 * window events. Short waits end with gTimer1Elapsed, long ones with a count of clock seconds, and
 * a cancel request ends either. A link without ports fails before a port is touched.
 */
#include "plclink/link/serial/SerialReads.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"

#include <cmath>

namespace plclink {

namespace {
constexpr std::uint32_t kLongestTimerWaitMs = 10000;
}

bool ReadSerialByte(const LinkContext& link, std::uint8_t& value, std::uint32_t timeoutMs)
{
    SerialPorts* ports = link.ports;
    if (!ports)
        return false;
    platform::CommControl& port = ports->MSComm1();
    link.feedback.startTimeout(timeoutMs);
    while (port.InBufferCount() == 0 && !link.cancel.requested() && !gTimer1Elapsed)
        link.feedback.processWindowEvents();
    // Asked again because input may have come after the loop's last look, just as the wait ended.
    if (port.InBufferCount() == 0)
        return false;
    value = port.Input().front();
    return true;
}

bool ReadSerialUntilHash(const LinkContext& link, ByteArray& answer, std::uint32_t timeoutMs)
{
    SerialPorts* ports = link.ports;
    answer.clear();
    if (!ports)
        return false;
    platform::CommControl& port = ports->MSComm1();
    const bool countSeconds = timeoutMs > kLongestTimerWaitMs;
    // Rounded half to even, as the seconds of the long time-outs always were.
    const int seconds = static_cast<int>(std::nearbyint(timeoutMs / 1000.0));
    // The call with true starts the count that the loop asks about with false. 10500 ms gives 10
    // seconds, 11500 ms gives 12.
    if (countSeconds)
        link.feedback.checkElapsedSeconds(seconds, true);
    else
        link.feedback.startTimeout(timeoutMs);
    bool result = false;
    bool done = false;
    while (!link.cancel.requested() && !done) {
        link.feedback.processWindowEvents();
        if (port.InBufferCount() > 0) {
            const ByteArray input = port.Input();
            if (answer.size() + input.size() > kMaxByteArrayLength)
                return false;
            answer = AppendBytes(answer, input);
        }
        if (countSeconds) {
            done = link.feedback.checkElapsedSeconds(seconds, false);
            result = false;
        } else if (gTimer1Elapsed) {
            done = true;
            result = false;
        }
        // Tested after the time-out, so a "#" taken in the same pass still gives true. A byte
        // behind the "#" in one read hides it and the loop goes on.
        if (!answer.empty() && answer.back() == '#') {
            done = true;
            result = true;
        }
    }
    return result;
}

} // namespace plclink
