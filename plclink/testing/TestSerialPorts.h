// The program's serial ports in a test: the link works on them while they live, with no window.
#pragma once
#include "plclink/link/serial/SerialPorts.h"

namespace plclink::test {

class TestSerialPorts : public SerialPorts {
public:
    TestSerialPorts() { UseSerialPorts(this); }
};

} // namespace plclink::test
