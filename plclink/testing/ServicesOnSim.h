// The fixture of the service tests against the controller simulator: a simulated controller of a
// variant on the link of the test's parameter (RS232 or USB on a pseudo-terminal, or the virtual CAN
// bus), the PC side set up to reach it, and the simulator's log and memory to check against.
#pragma once
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/SimLinks.h"
#include "plclink/testing/TestSerialPorts.h"
#include "plclink/testing/UsbDeviceList.h"

#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace plclink::test {

enum class Link { Rs232, Usb, Can };

// start() gives this number both to the device list and to MSComm2; they must agree for the port
// to lead to the simulator.
inline constexpr int kUsbPort = 5;

// GoogleTest builds test names from this, and they must be unique and not empty, so a new Link
// value needs its own case.
inline std::string linkName(const testing::TestParamInfo<Link>& info)
{
    switch (info.param) {
    case Link::Rs232: return "Rs232";
    case Link::Usb: return "Usb";
    case Link::Can: return "Can";
    }
    return "";
}

// The same seed gives the same bytes on every run. Each byte is the low 8 bits of one draw, so a
// longer array begins with the shorter one of the same seed.
inline ByteArray randomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    ByteArray bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// A test calls start() first, since model() and what builds on it need m_sim, then connect() and,
// at the end, logout(). start() may be called again for another variant.
class ServicesOnSim : public FreshStateTest, public testing::WithParamInterface<Link> {
protected:
    void TearDown() override
    {
        // The PC side closes before the simulator at the other end stops. The port paths are
        // cleared explicitly because the device list, which also clears them, exists only on the
        // USB link.
        CloseAllInterfaces(TestLink());
        if (m_sim)
            m_sim->stop();
        m_usb.reset();
        platform::clearComPortPaths();
    }

    // A simulated controller of the config's variant, and the PC side set up to reach it.
    void start(sim::controller::ControllerConfig config)
    {
        CloseAllInterfaces(TestLink());
        ResetGlobalState();
        if (m_sim)
            m_sim->stop();
        // Destroying the old list clears all port paths, so it has to happen before the new ones
        // are set below.
        m_usb.reset();
        config.baud = 115200;
        config.canBitrate = 1000000;
        // Variant 1 overrides the caller's node id; UseCanLink later takes the same value, so both
        // sides agree.
        if (config.variant == 1)
            config.nodeId = 5;
        m_sim = std::make_unique<sim::controller::ControllerSim>(config);
        // The window outlives each simulator, so the callback looks m_sim up at every call and
        // copes with there being none.
        window.runAheadWhile([this] { return m_sim && m_sim->keepsSilent(); });
        std::int16_t variant = static_cast<std::int16_t>(config.variant);
        SetProtocolVariant(TestLink(), variant);
        if (GetParam() == Link::Rs232) {
            ASSERT_TRUE(m_sim->startSerial());
            UseRs232Link(ports, m_sim->slavePath(), config.baud);
        } else if (GetParam() == Link::Usb) {
            ASSERT_TRUE(m_sim->startSerial());
            m_usb.emplace();
            m_usb->addDevice(m_sim->slavePath(), "GOX Z512 Controller", "usb-GOX_Z512_Controller_01-if00-port0",
                             kUsbPort);
            ports.MSComm2().setCommPort(kUsbPort);
            // The rate repeats config.baud from above; the two have to change together.
            ports.MSComm2().setSettings("115200,N,8,1");
            gInterface = ifUsb;
        } else {
            ASSERT_TRUE(m_sim->startCan(testBusName(), false, "virtualcan"));
            UseCanLink(config.nodeId, true);
        }
        gInterfaceReady = true;
    }

    sim::controller::ControllerConfig variantConfig(int variant)
    {
        sim::controller::ControllerConfig config;
        config.variant = variant;
        return config;
    }

    void connect()
    {
        ByteArray response;
        ASSERT_TRUE(ConnectToController(TestLink(), response));
        // Drops the requests logged while connecting, so requestsWithCode finds only those the
        // test itself causes.
        model().clearRequests();
    }
    void logout()
    {
        ByteArray response;
        EXPECT_TRUE(LogoutFromController(TestLink(), response));
    }

    sim::controller::ControllerModel& model() { return m_sim->model(); }
    // Copies the logged requests whose first byte is the code, in log order; empty ones are
    // skipped before that byte is read.
    std::vector<ByteArray> requestsWithCode(std::uint8_t code)
    {
        std::vector<ByteArray> found;
        for (const sim::controller::LoggedRequest& r : model().requests())
            if (!r.bytes.empty() && r.bytes[0] == code)
                found.emplace_back(r.bytes.begin(), r.bytes.end());
        return found;
    }
    // Memory the model cannot read comes back as an empty array, so a comparison with expected
    // bytes fails instead of crashing.
    ByteArray simMemory(sim::controller::AreaCode area, std::uint32_t address, std::size_t count)
    {
        const auto bytes = model().readMemory(area, address, count);
        return bytes ? ByteArray(bytes->begin(), bytes->end()) : ByteArray();
    }

    // Its constructor installs it as the program's serial ports, which the window's idle check
    // reads as well.
    TestSerialPorts ports;
    RealTimeWindow window;
    std::unique_ptr<sim::controller::ControllerSim> m_sim;
    std::optional<UsbDeviceList> m_usb;
};

} // namespace plclink::test
