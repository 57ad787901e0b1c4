/*
 * Runs up to two links, serial and CAN, over one shared controller model, and judges from their
 * state whether the PC side can still hear anything.
 */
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
    m_stopped = false;
    return true;
}

bool ControllerSim::startCan(const std::string& interfaceName, bool mayHostHub, const std::string& plugin)
{
    if (m_can)
        return true;
    m_can = CanSide::start(m_model, interfaceName, mayHostHub, plugin);
    // A failed start leaves the flag alone, so a simulator stopped earlier still counts as
    // stopped.
    m_stopped = m_stopped && !m_can;
    return m_can != nullptr;
}

void ControllerSim::stop()
{
    // Must come before the resets, as it asks which sides exist; one that never started does not
    // become stopped.
    m_stopped = m_stopped || m_serial || m_can;
    m_serial.reset();
    m_can.reset();
}

bool ControllerSim::keepsSilent() const
{
    if (m_stopped)
        return true;
    // Checked before the withheld answer, because input on its way may start a new exchange.
    if ((m_serial && m_serial->inputPending()) || (m_can && m_can->inputPending()))
        return false;
    if (m_model.answerWithheld())
        return true;
    // Between exchanges the controller says nothing of its own, unless its bootstrap loader runs.
    const bool awaiting = (!m_serial || m_serial->awaitingRequest()) && (!m_can || m_can->awaitingRequest());
    return (m_serial || m_can) && awaiting && !m_model.bootstrapRunning();
}

} // namespace sim::controller
