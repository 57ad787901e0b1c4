// Frames and acknowledges over the controller's pseudo-terminal line.
#pragma once
#include "sim/controller/block/BlockServer.h"
#include "sim/controller/serial/PtyLink.h"

namespace sim::controller {

class SerialLine final : public UnitLine {
public:
    SerialLine(PtyLink& link, ControllerModel& model);
    std::optional<WireUnit> nextUnit(TimePoint deadline) override;
    void send(const Bytes& bytes) override;
    bool stopping() const override { return m_link.interrupted(); }

    // A partial frame left without a byte for this long is taken for garbage.
    static constexpr std::uint32_t kInputGapMs = 200;

private:
    void publishCounters();
    PtyLink& m_link;
    ControllerModel& m_model;
    FrameParser m_parser;
};

} // namespace sim::controller
