/*
 * Plays the devices on the machine bus from a one-millisecond timer, which needs a running Qt
 * event loop. Each tick applies the waiting writes first and then sends the frames due, so a
 * written value is already in the frames of the same tick. The channel list in the options is the
 * shared state: writes set a channel's fixed value, sending counts its frames, and the summary
 * reports both.
 */
#include "sim/machinebus/MachineBusSim.h"

#include "sim/machinebus/DeviceFrames.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cinttypes>

namespace sim {

MachineBusSim::MachineBusSim(SimOptions options, std::FILE* out) : m_options(std::move(options)), m_out(out)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &MachineBusSim::tick);
}

bool MachineBusSim::start()
{
    platform::can::BusOptions options;
    options.mayHostHub = true;
    options.reconnect = true;
    if (!m_bus.open(m_options.bus, options))
        return false;
    std::fprintf(m_out, "READY %s channels=%zu rate=%g\n", m_options.bus.c_str(), m_options.channels.size(),
                 m_options.rate);
    // Flushed at once, because output to a pipe is buffered and a process waiting for READY would
    // not see it.
    std::fflush(m_out);
    m_clock.start();
    m_timer.start();
    return true;
}

void MachineBusSim::tick()
{
    takeWrites();
    sendDue();
    if (m_options.durationS > 0 && elapsedS() >= m_options.durationS) {
        finish();
        QCoreApplication::quit();
    }
}

void MachineBusSim::takeWrites()
{
    platform::can::CanFrame f;
    // The zero timeout empties the queue without holding up the event loop.
    while (m_bus.receive(f, std::chrono::microseconds(0)) == platform::can::CanBus::Receive::Frame) {
        const auto write = parseWriteFrame(f);
        if (!write)
            continue;
        // Every channel with this device and parameter takes the value; a write that matches none
        // is still printed.
        for (Channel& c : m_options.channels)
            if (c.device == write->device && c.parameter == write->parameter)
                c.written = write->value;
        if (m_options.quiet)
            continue;
        std::fprintf(m_out, "WRITE %03X", f.id);
        for (std::size_t i = 0; i < f.len; ++i)
            std::fprintf(m_out, " %02X", f.data[i]);
        std::fprintf(m_out, " device=%u parameter=%u value=%u\n", write->device, write->parameter, write->value);
        std::fflush(m_out);
    }
}

void MachineBusSim::sendDue()
{
    if (m_options.channels.empty() || m_options.rate <= 0)
        return;
    const double t = elapsedS();
    // Frames due since the start, rounded down: at rate 100 and t = 1.005 s it is 100.
    const auto due = static_cast<std::uint64_t>(t * m_options.rate);
    // After a stall, catch up by at most 20 ms of frames at a time.
    const auto burst = static_cast<std::uint64_t>(std::max(1.0, m_options.rate / 50));
    // The inner minimum keeps the unsigned subtraction from wrapping below zero.
    std::uint64_t n = std::min(due - std::min(due, m_scheduled), burst);
    for (; n > 0; --n) {
        Channel& c = m_options.channels[m_next];
        m_next = (m_next + 1) % m_options.channels.size();
        ++m_scheduled;
        // Counted before the value is made, since a counter channel sends this count: its first
        // frame carries 1. A refused send takes the count back, so the next frame repeats the
        // number and leaves no gap, but its place in the schedule stays used.
        ++c.sent;
        if (!m_bus.send(measurementFrame(c.device, c.parameter, c.valueAt(t)))) {
            --c.sent;
            continue;
        }
        ++m_sent;
    }
    // Keeps at most four bursts of backlog and drops older frames. At rate 100 a burst is 2, so
    // with 200 due the schedule moves up to at least 192.
    m_scheduled = std::max(m_scheduled, due > burst * 4 ? due - burst * 4 : 0);
}

double MachineBusSim::elapsedS() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }

void MachineBusSim::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    // Taken before the pause below, so that the 300 ms do not count in the reported time.
    const double seconds = elapsedS();
    // The last frames are still on their way out on the bus thread; what LAST reports must have
    // left the simulator.
    QThread::msleep(300);
    std::fprintf(m_out, "SENT %" PRIu64 " seconds=%.3f\n", m_sent, seconds);
    for (const Channel& c : m_options.channels)
        std::fprintf(m_out, "LAST %u %u %u %u\n", c.device, c.parameter, c.valueAt(seconds), c.sent);
    std::fflush(m_out);
}

} // namespace sim
