/*
 * Joins link, line and block server into one object and runs the server on a thread that the
 * destructor stops and joins.
 */
#include "sim/controller/serial/SerialSide.h"

#include <stdexcept>

namespace sim::controller {

SerialSide::SerialSide(ControllerModel& model) : m_line(m_link, model), m_server(model, m_line, Channel::Serial) {}

std::unique_ptr<SerialSide> SerialSide::start(ControllerModel& model, const std::string& linkPath)
{
    std::unique_ptr<SerialSide> side;
    try {
        side.reset(new SerialSide(model));
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    if (!linkPath.empty() && !side->m_link.makeLink(linkPath))
        return nullptr;
    // The thread uses a raw pointer into the object, so it starts last, after the steps that can
    // fail.
    side->m_thread = std::thread([side = side.get()] { side->m_server.run(side->m_awaitingRequest); });
    return side;
}

SerialSide::~SerialSide()
{
    // Interrupt before joining, or the join could wait on a server still reading. No thread exists
    // if start() gave up at the link path.
    m_link.interrupt();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace sim::controller
