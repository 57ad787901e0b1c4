#include "sim/controller/ControllerSim.h"

#include "sim/controller/can/CanSide.h"
#include "sim/controller/serial/SerialSide.h"

namespace sim::controller {

ControllerSim::ControllerSim(ControllerConfig config) : m_model(std::move(config)) {}

ControllerSim::~ControllerSim() { stop(); }

bool ControllerSim::startSerial(const std::string& linkPath)
{
    if (m_serial)
        return true;
    m_serial = SerialSide::start(m_model, linkPath);
    if (!m_serial)
        return false;
    m_slavePath = m_serial->slavePath();
    return true;
}

bool ControllerSim::startCan(const std::string& interfaceName, bool mayHostHub, const std::string& plugin)
{
    if (m_can)
        return true;
    m_can = CanSide::start(m_model, interfaceName, mayHostHub, plugin);
    return m_can != nullptr;
}

void ControllerSim::stop()
{
    m_serial.reset();
    m_can.reset();
}

} // namespace sim::controller
