// The controller's node on the CAN bus, served on a thread of its own: block frames in variant 1,
// the SDO server in the others.
#pragma once
#include "platform/can/CanBus.h"
#include "sim/controller/can/CanPort.h"
#include "sim/controller/services/ControllerModel.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace sim::controller {

class CanSide {
public:
    // Serves the model on the CAN interface (for example tcp://127.0.0.1:PORT/can0 on the virtual
    // bus) with the bus plugin (empty: CANBUS_PLUGIN, else socketcan). Needs a QCoreApplication.
    // None when the bus cannot be opened.
    static std::unique_ptr<CanSide> start(ControllerModel& model, const std::string& interfaceName,
                                          bool mayHostHub = false, const std::string& plugin = {});
    ~CanSide(); // stops serving and closes the bus
    CanSide(const CanSide&) = delete;
    CanSide& operator=(const CanSide&) = delete;

    // Any thread: a message on its way in (queued, or taken and not yet dealt with), and the server
    // waiting between exchanges.
    bool inputPending();
    bool awaitingRequest() const { return m_awaitingRequest.load(); }

private:
    explicit CanSide(ControllerModel& model);
    void serve();

    ControllerModel& m_model;
    platform::can::CanBus m_bus;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_awaitingRequest{false};
    CanPort m_port;
    std::thread m_thread;
};

} // namespace sim::controller
