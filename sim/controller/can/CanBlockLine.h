// Variant 1 on CAN: block frames and acknowledges as runs of messages, each a sequence byte
// (0 starts a frame) and up to 7 frame bytes.
#pragma once
#include "sim/controller/block/BlockServer.h"
#include "sim/controller/can/CanPort.h"

namespace sim::controller {

class CanBlockLine final : public UnitLine {
public:
    explicit CanBlockLine(CanPort& port) : m_port(port) {}
    std::optional<WireUnit> nextUnit(TimePoint deadline) override;
    void send(const Bytes& bytes) override;
    bool stopping() const override { return m_port.stopping(); }

private:
    CanPort& m_port;
    FrameParser m_parser;
};

} // namespace sim::controller
