// The program's serial ports in a test: the operations work on them while they live, with no window.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/context/SerialPorts.h"

namespace plclink::test {

class TestSerialPorts : public SerialPorts {
public:
    TestSerialPorts() { UseSerialPorts(this); }
    ~TestSerialPorts()
    {
        if (ProgramSerialPorts() == this)
            UseSerialPorts(nullptr);
    }
    TestSerialPorts(const TestSerialPorts&) = delete;
    TestSerialPorts& operator=(const TestSerialPorts&) = delete;
};

} // namespace plclink::test
