// The machine bus simulator: hosts the virtual bus, sends the devices' measurements at a set
// rate, and prints (and applies) the writes that reach the devices.
#pragma once

#include "platform/can/CanBus.h"
#include "sim/machinebus/MachineChannels.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sim {

struct SimOptions {
    std::string bus;
    double rate = 100;    // frames per second on the whole bus
    double durationS = 0; // 0: until ended by a signal
    bool quiet = false;   // no line per write
    std::vector<Channel> channels = machineProfile();
};

class MachineBusSim : public QObject {
public:
    MachineBusSim(SimOptions options, std::FILE* out);
    // False when the bus cannot be opened.
    bool start();
    // Prints the summary: the frames sent, and every channel's last value and send count.
    void finish();
    const std::vector<Channel>& channels() const { return m_options.channels; }

private:
    void tick();
    void takeWrites();
    void sendDue();
    double elapsedS() const;

    SimOptions m_options;
    std::FILE* m_out;
    platform::can::CanBus m_bus;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::uint64_t m_sent = 0;
    std::uint64_t m_scheduled = 0;
    std::size_t m_next = 0;
    bool m_finished = false;
};

} // namespace sim
