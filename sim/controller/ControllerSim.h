// The controller simulator in process: a controller model served on a pseudo-terminal and/or the
// CAN bus, each on a thread of its own. Tests read the model's request log and set its faults.
#pragma once
#include "sim/controller/services/ControllerModel.h"

#include <atomic>
#include <memory>
#include <string>

namespace sim::controller {

class CanSide;
class SerialSide;

class ControllerSim {
public:
    explicit ControllerSim(ControllerConfig config = {});
    ~ControllerSim();
    ControllerSim(const ControllerSim&) = delete;
    ControllerSim& operator=(const ControllerSim&) = delete;

    // Opens a pseudo-terminal and serves it; the PC side opens slavePath() (or linkPath, a
    // symbolic link made to it when not empty). False when no pseudo-terminal can be had.
    bool startSerial(const std::string& linkPath = {});
    // Serves the CAN interface (for example tcp://127.0.0.1:PORT/can0 on the virtual bus) with the
    // bus plugin (empty: CANBUS_PLUGIN, else socketcan). Needs a QCoreApplication. False when the
    // bus cannot be opened.
    bool startCan(const std::string& interfaceName, bool mayHostHub = false, const std::string& plugin = {});
    void stop();
    // Nothing will reach the PC side until it sends again: the simulator is stopped, or no input is on
    // its way in and it withholds its answer or waits between exchanges. Tests let their clock run
    // ahead meanwhile. Any thread.
    bool keepsSilent() const;

    const std::string& slavePath() const { return m_slavePath; }
    ControllerModel& model() { return m_model; }

private:
    ControllerModel m_model;
    std::unique_ptr<SerialSide> m_serial;
    std::unique_ptr<CanSide> m_can;
    std::string m_slavePath;
    std::atomic<bool> m_stopped{false};
};

} // namespace sim::controller
