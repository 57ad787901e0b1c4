// The controller on its pseudo-terminal: the block protocol served on the line, on a thread of its own.
#pragma once
#include "sim/controller/block/BlockServer.h"
#include "sim/controller/serial/PtyLink.h"
#include "sim/controller/serial/SerialLine.h"
#include "sim/controller/services/ControllerModel.h"

#include <memory>
#include <string>
#include <thread>

namespace sim::controller {

class SerialSide {
public:
    // Serves the model on a new pseudo-terminal; the PC side opens slavePath() (or linkPath, a
    // symbolic link made to it when not empty). None when no pseudo-terminal or link can be had.
    static std::unique_ptr<SerialSide> start(ControllerModel& model, const std::string& linkPath = {});
    ~SerialSide(); // stops serving
    SerialSide(const SerialSide&) = delete;
    SerialSide& operator=(const SerialSide&) = delete;

    const std::string& slavePath() const { return m_link.slavePath(); }
    bool inputPending() const { return m_link.inputPending(); }
    bool awaitingRequest() const { return m_awaitingRequest.load(); }

private:
    explicit SerialSide(ControllerModel& model);
    PtyLink m_link;
    SerialLine m_line;
    BlockServer m_server;
    std::atomic<bool> m_awaitingRequest{false};
    std::thread m_thread;
};

} // namespace sim::controller
