// The start-up of the benchmarks that wait through PlcLink's own window: the process (the Qt application
// on the virtual bus plugin, the hub it hosts, the main window shown on the bench's serial ports, its
// message boxes closed), and for each line the controller simulator on the link it measures, with
// PlcLink's side set to reach it.
#pragma once
#include "platform/can/CanBus.h"
#include "plclink/app/frmMain.h"
#include "plclink/bench/WindowBench.h"
#include "plclink/testing/TestSerialPorts.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/BenchOptions.h"

#include <QApplication>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace plclink::bench {

class WindowBenchProcess {
public:
    // numbered: the bench's options that take a number, --hub-port among them (the port of the hub this
    // process hosts; 0 or none: a free one).
    WindowBenchProcess(int& argc, char** argv, std::initializer_list<std::string_view> numbered);

    const testsupport::BenchOptions& options() const { return m_options; }
    // False when the hub's port is taken (told on standard error) or the hub did not open: the bench
    // then has no CAN link.
    bool hubOpen() const { return m_hubOpen; }
    platform::can::CanBus& hub() { return m_hub; }
    SerialPorts& ports() { return m_ports; }

private:
    QApplication m_app;
    testsupport::BenchOptions m_options;
    platform::can::CanBus m_hub;
    bool m_hubOpen;
    test::TestSerialPorts m_ports;
    frmMain m_window;
    MessageBoxCloser m_boxes;
};

struct SimLink {
    bool can;
    std::uint32_t baud;  // serial
    bool blockTransfers; // CAN
};

// Starts the simulator on the link, on CAN on the bus of the process's hub, and sets PlcLink's side to
// reach it and to send (the request layer sends only once a login or an operation has found the
// interface ready); the protocol variant is set before, as the CAN ids follow it. False, with a line
// that starts with `name`, when the simulator did not start.
bool StartOnLink(sim::controller::ControllerSim& sim, SerialPorts& ports, const SimLink& link, std::uint16_t nodeId,
                 const char* name);

} // namespace plclink::bench
