// The virtual CAN bus of a test program: this process hosts its hub on one free port (a process
// can host only one), the adapters under test open it by name, and a peer plays the controller.
#pragma once
#include "platform/canadapter/AdapterBus.h"
#include "testsupport/CanTestPeer.h"
#include "testsupport/TestPorts.h"

#include <string>

namespace plclink::test {

using testsupport::unusedBusName;

// The bus of the hub this process hosts for all its tests.
inline std::string testBusName() { return testsupport::processBusName(); }

// The controller's side of the bus; opening it first makes this process the hub, and the adapters
// under test open the same bus.
class CanPeer : public testsupport::CanTestPeer {
public:
    CanPeer() : CanTestPeer(testBusName(), true) { platform::can::setAdapterInterface(testBusName()); }
    ~CanPeer() { platform::can::clearAdapterInterface(); }
    CanPeer(const CanPeer&) = delete;
    CanPeer& operator=(const CanPeer&) = delete;
};

} // namespace plclink::test
