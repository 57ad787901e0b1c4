#include "sim/controller/can/CanSide.h"

#include "sim/controller/block/BlockServer.h"
#include "sim/controller/can/CanBlockLine.h"
#include "sim/controller/can/SdoServer.h"

#include <sys/prctl.h>

namespace sim::controller {

CanSide::CanSide(ControllerModel& model) : m_model(model), m_port(m_bus, model, m_stop) {}

std::unique_ptr<CanSide> CanSide::start(ControllerModel& model, const std::string& interfaceName, bool mayHostHub,
                                        const std::string& plugin)
{
    std::unique_ptr<CanSide> side(new CanSide(model));
    platform::can::BusOptions options;
    options.mayHostHub = mayHostHub;
    options.plugin = plugin;
    if (!side->m_bus.open(interfaceName, options))
        return nullptr;
    side->m_thread = std::thread([side = side.get()] { side->serve(); });
    return side;
}

CanSide::~CanSide()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_bus.close();
}

void CanSide::serve()
{
    // The node sleeps to the end of each frame's bus time; the system's default 50 us of timer
    // slack would add that much to every frame of a back-and-forth exchange.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    if (m_model.variant() == 1) {
        CanBlockLine line(m_port);
        BlockServer(m_model, line, Channel::CanBlock).run(m_awaitingRequest);
    } else {
        SdoServer(m_model, m_port).run(m_awaitingRequest);
    }
}

bool CanSide::inputPending() { return m_port.inputPending(); }

} // namespace sim::controller
