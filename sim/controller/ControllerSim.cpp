#include "sim/controller/ControllerSim.h"

#include "sim/controller/BlockServer.h"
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

struct ControllerSim::CanSide {};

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

bool ControllerSim::startCan(const std::string&, bool)
{
    return false;
}

void ControllerSim::stop()
{
    if (m_serial) {
        m_serial->link.interrupt();
        m_serial->thread.join();
        m_serial.reset();
    }
    m_can.reset();
}

} // namespace sim::controller
