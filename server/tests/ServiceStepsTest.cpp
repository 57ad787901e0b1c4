// The three bus services side by side: the same step and the same fault lead each to the same next
// step, and a stop right after a hand-over treats the writes handed over alike.
#include "BusServiceOwner.h"

#include "platform/pcanbasic/StandInControl.h"
#include "server/Cc_srv.h"
#include "server/Jom2780srv.h"
#include "server/Pcan_srv.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using server::TCCSrv;
using server::TJom2780Srv;
using server::TPCANSrv;

std::string stateName(server::TQelSrv::State s)
{
    static const char* const names[] = {"Open", "Close", "Receive", "Decode", "HandOver", "Idle", "Send"};
    return names[static_cast<int>(s)];
}

constexpr TPCANHandle kChannel = 85;
constexpr std::uint32_t kServiceNo = 5;

// Stops the service it serves once the first hand-over has given it its writes.
class StoppingOwner : public servertest::BusServiceOwner {
public:
    void ExchangeWithService(std::uint32_t serviceNo, server::qel_msg_map& cycleData) override
    {
        BusServiceOwner::ExchangeWithService(serviceNo, cycleData);
        if (stopping)
            stopping->terminate();
    }
    server::TQelSrv* stopping = nullptr;
};

// One service of each kind on a device that works: the network on the process's hub, the channel
// of the stand-in library on it, the serial device on a pseudo-terminal that never answers.
class ServiceSteps : public ::testing::Test {
protected:
    struct Stepped {
        std::string kind;
        std::unique_ptr<server::TQelSrv> service;
        std::function<std::string()> state;
    };

    void SetUp() override
    {
        control.clearSettings();
        control.setChannelBus(kChannel, testsupport::processBusName());
    }
    void TearDown() override { control.clearSettings(); }

    template <typename Service>
    Stepped stepped(std::string kind, std::unique_ptr<Service> service, const std::string& port)
    {
        service->Configure(port, kServiceNo, &owner);
        Service* s = service.get();
        return {std::move(kind), std::move(service), [s] { return stateName(s->CurrentState()); }};
    }
    std::vector<Stepped> working()
    {
        std::vector<Stepped> services;
        services.push_back(stepped("network", std::make_unique<TCCSrv>(), testsupport::processBusName()));
        services.push_back(stepped("channel", pcan(PCANBASIC_STANDIN_PATH), std::to_string(kChannel)));
        services.push_back(stepped("serial", std::make_unique<TJom2780Srv>(), device->slavePath()));
        return services;
    }
    std::unique_ptr<TPCANSrv> pcan(const std::string& library)
    {
        return std::make_unique<TPCANSrv>(library, [](std::uint32_t) {});
    }
    // The state after each of count steps.
    static std::vector<std::string> walk(Stepped& s, int count)
    {
        std::vector<std::string> states;
        for (int i = 0; i < count; ++i) {
            s.service->Step();
            states.push_back(s.state());
        }
        return states;
    }

    pcanbasic::StandInControl control{PCANBASIC_STANDIN_PATH};
    std::unique_ptr<testsupport::PseudoTerminal> device = std::make_unique<testsupport::PseudoTerminal>();
    StoppingOwner owner;
};

using Steps = std::vector<std::string>;

TEST_F(ServiceSteps, OneCycleFromTheOpen)
{
    const Steps expected[] = {
        {"Receive", "Decode", "HandOver", "Idle", "Send", "Receive"},
        {"Receive", "Decode", "HandOver", "Idle", "Send", "Receive"},
        {"Send", "Receive", "Decode", "HandOver", "Idle", "Send"}, // asked first, with the request
    };
    auto services = working();
    for (std::size_t i = 0; i < services.size(); ++i)
        EXPECT_EQ(walk(services[i], 6), expected[i]) << services[i].kind;
}

TEST_F(ServiceSteps, AFailedOpenGoesThroughTheCloseStepToTheOpenAgain)
{
    std::vector<Stepped> services;
    services.push_back(stepped("network", std::make_unique<TCCSrv>(), testsupport::busName(testsupport::freePort())));
    services.push_back(stepped("channel", pcan("/nonexistent/libpcanbasic.so"), std::to_string(kChannel)));
    services.push_back(stepped("serial", std::make_unique<TJom2780Srv>(), "/dev/nonexistent-serial"));
    const Steps expected[] = {{"Close", "Open", "Close"}, {"Close", "Open", "Close"}, {"Close", "Open", "Close"}};
    for (std::size_t i = 0; i < services.size(); ++i)
        EXPECT_EQ(walk(services[i], 3), expected[i]) << services[i].kind;
}

// The device gone when the cycle's send comes: the channel's status, the serial line hung up.
TEST_F(ServiceSteps, ADeviceLostBeforeTheSendReopens)
{
    auto services = working();
    owner.queueWrite(qel::makeDataKey(0, kServiceNo, 10, 100), 7);
    EXPECT_EQ(walk(services[1], 4).back(), "Idle");
    control.setBusError(kChannel, PCAN_ERROR_BUSOFF);
    EXPECT_EQ(walk(services[1], 2), (Steps{"Send", "Close"}));
    EXPECT_EQ(services[1].service->Health().RefusedWrites, 1u) << "the write handed over is counted";

    EXPECT_EQ(walk(services[2], 5).back(), "Idle");
    device.reset();
    EXPECT_EQ(walk(services[2], 3), (Steps{"Send", "Close", "Open"}));
    EXPECT_EQ(services[2].service->Health().RefusedWrites, 0u) << "the device takes no writes";
}

// The service's own thread, stopped right after its first hand-over: the writes it was given
// will never go; the CAN services count them, the serial device, which takes none, does not.
TEST_F(ServiceSteps, AStopAfterTheHandOverCountsTheWritesThatWillNeverGo)
{
    const std::uint64_t expected[] = {1, 1, 0};
    auto services = working();
    for (std::size_t i = 0; i < services.size(); ++i) {
        SCOPED_TRACE(services[i].kind);
        owner.queueWrite(qel::makeDataKey(0, kServiceNo, 10, 100), 7);
        owner.stopping = services[i].service.get();
        services[i].service->Start();
        services[i].service->waitFor(owner.MainThread());
        EXPECT_EQ(services[i].state(), "Idle");
        EXPECT_EQ(services[i].service->Health().RefusedWrites, expected[i]);
    }
}

} // namespace
