// PlcLink's RS232 port opened on a pseudo-terminal whose far end plays a fuzz input: the input
// arrives in chunks at moments of the headless window's driven clock while the link waits, so
// time-outs pass at once and any cut of the input into reads is tried.
#pragma once

#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/PseudoTerminal.h"

#include <cstdint>
#include <memory>
#include <span>

namespace fuzz {

class FakeSerialLine {
public:
    // A fresh shared state on RS232 and the RS232 port open; chunk sizes from 1 to 64.
    FakeSerialLine(std::span<const std::uint8_t> bytes, std::uint8_t chunkChoice);
    ~FakeSerialLine();
    FakeSerialLine(const FakeSerialLine&) = delete;
    FakeSerialLine& operator=(const FakeSerialLine&) = delete;

    plclink::test::FakeMainWindow& window() { return *m_window; }

private:
    void deliver(std::span<const std::uint8_t> chunk);

    plclink::test::TestSerialPorts m_ports;
    std::unique_ptr<plclink::test::FakeMainWindow> m_window;
};

} // namespace fuzz
