#include "sim/controller/ControllerSim.h"

#include "platform/can/CanBus.h"
#include "sim/controller/BlockServer.h"
#include "sim/controller/CanBlockLine.h"
#include "sim/controller/CanPort.h"
#include "sim/controller/SdoServer.h"
#include "sim/controller/PtyLink.h"
#include "sim/controller/SerialLine.h"

#include <stdexcept>

namespace sim::controller {

struct ControllerSim::SerialSide {
    explicit SerialSide(ControllerModel& model) : line(link, model), server(model, line, Channel::Serial) {}
    PtyLink link;
    SerialLine line;
    BlockServer server;
    std::thread thread;
};

struct ControllerSim::CanSide {
    explicit CanSide(ControllerModel& model) : port(bus, model, stop) {}
    platform::can::CanBus bus;
    std::atomic<bool> stop{false};
    CanPort port;
    std::thread thread;
};

ControllerSim::ControllerSim(ControllerConfig config) : m_model(std::move(config)) {}

ControllerSim::~ControllerSim() { stop(); }

bool ControllerSim::startSerial(const std::string& linkPath)
{
    if (m_serial)
        return true;
    try {
        m_serial = std::make_unique<SerialSide>(m_model);
    } catch (const std::runtime_error&) {
        return false;
    }
    if (!linkPath.empty() && !m_serial->link.makeLink(linkPath)) {
        m_serial.reset();
        return false;
    }
    m_slavePath = m_serial->link.slavePath();
    m_serial->thread = std::thread([side = m_serial.get()] { side->server.run(); });
    return true;
}

bool ControllerSim::startCan(const std::string& interfaceName, bool mayHostHub, const std::string& plugin)
{
    if (m_can)
        return true;
    auto side = std::make_unique<CanSide>(m_model);
    platform::can::BusOptions options;
    options.mayHostHub = mayHostHub;
    options.plugin = plugin;
    if (!side->bus.open(interfaceName, options))
        return false;
    m_can = std::move(side);
    m_can->thread = std::thread([this, side = m_can.get()] {
        if (m_model.variant() == 1) {
            CanBlockLine line(side->port);
            BlockServer(m_model, line, Channel::CanBlock).run();
        } else {
            SdoServer(m_model, side->port).run();
        }
    });
    return true;
}

void ControllerSim::stop()
{
    if (m_serial) {
        m_serial->link.interrupt();
        m_serial->thread.join();
        m_serial.reset();
    }
    if (m_can) {
        m_can->stop = true;
        m_can->thread.join();
        m_can->bus.close();
        m_can.reset();
    }
}

} // namespace sim::controller
