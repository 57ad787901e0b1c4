#include "plclink/bench/RequestBenchStart.h"

#include "platform/canadapter/AdapterBus.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/SimLinks.h"
#include "testsupport/TestPorts.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace plclink::bench {

namespace {

// The adapters take their bus plugin from the environment; the benches run on the virtual bus.
int& onVirtualBus(int& argc)
{
    setenv("CANBUS_PLUGIN", "virtualcan", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return argc;
}

// The adapters join the hub's bus; false when its port is taken (told on standard error) or it did not open.
bool hostHub(platform::can::CanBus& hub, const testsupport::BenchOptions& options)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    const std::string bus = testsupport::benchBusName(static_cast<quint16>(options.number("--hub-port", 0)));
    const bool open = !bus.empty() && hub.open(bus, testsupport::virtualBus(true));
    platform::can::setAdapterInterface(bus);
    return open;
}

} // namespace

WindowBenchProcess::WindowBenchProcess(int& argc, char** argv, std::initializer_list<std::string_view> numbered)
    : m_app(onVirtualBus(argc), argv),
      m_options(argc, argv, numbered),
      m_hubOpen(hostHub(m_hub, m_options)),
      m_window(m_ports)
{
    m_window.show();
}

bool StartOnLink(sim::controller::ControllerSim& sim, SerialPorts& ports, const SimLink& link, std::uint16_t nodeId,
                 const char* name)
{
    if (link.can) {
        if (!sim.startCan(platform::can::adapterInterface(), false, "virtualcan")) {
            std::printf("%-20s the simulator failed to join the bus\n", name);
            return false;
        }
        test::UseCanLink(nodeId, link.blockTransfers);
    } else {
        if (!sim.startSerial()) {
            std::printf("%-20s the simulator failed to open a pseudo-terminal\n", name);
            return false;
        }
        test::UseRs232Link(ports, sim.slavePath(), link.baud);
    }
    gInterfaceReady = true;
    return true;
}

} // namespace plclink::bench
