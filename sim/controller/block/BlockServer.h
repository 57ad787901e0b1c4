// The controller's side of the block protocol (serial links of every variant, and variant 1 on
// CAN): a request in acknowledged block frames, then the response in block frames, each waiting
// for the PC's acknowledge, closed by the controller's final acknowledge.
#pragma once
#include "sim/controller/block/BlockFrame.h"
#include "sim/controller/services/ControllerModel.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace sim::controller {

// A line that carries whole frames and acknowledges.
class UnitLine {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~UnitLine() = default;
    // The next frame or acknowledge, or none by the deadline (or when stopping).
    virtual std::optional<WireUnit> nextUnit(TimePoint deadline) = 0;
    virtual void send(const Bytes& bytes) = 0;
    virtual bool stopping() const = 0;
};

class BlockServer {
public:
    BlockServer(ControllerModel& model, UnitLine& line, Channel channel);
    // Serves exchanges until the line stops; awaitingRequest is true while it waits between them.
    void run(std::atomic<bool>& awaitingRequest);

    static constexpr std::chrono::milliseconds kNextBlockWait{5000};
    static constexpr std::chrono::milliseconds kFinalAckWait{1000};
    static constexpr std::chrono::milliseconds kAckWait{4000};

private:
    std::optional<WireUnit> next(std::chrono::milliseconds wait);
    void serveRequest(const WireUnit& first);
    bool sendResponse(const Bytes& response);
    // Sends within the cut fault's budget; false once the budget ran out.
    bool sendLimited(const Bytes& bytes);
    void abandon();

    ControllerModel& m_model;
    UnitLine& m_line;
    Channel m_channel;
    std::optional<WireUnit> m_pushedBack;
    Faults m_faults;
};

} // namespace sim::controller
