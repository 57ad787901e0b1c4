#include "server/Cc_srv.h"
#include "server/ExchangeTables.h"
#include "server/Qel_srv.h"
#include "server/ServerEngine.h"

#include "platform/can/CanBus.h"
#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using server::qel_msg_map;

// The main form's part in a hand-over, on the test's thread.
class TestOwner : public server::TQelSrvOwner {
public:
    void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData) override
    {
        tables.ExchangeWithService(serviceNo, cycleData);
        ++handOvers;
    }
    platform::Synchronizer& MainThread() override { return sync; }
    server::ExchangeTables tables;
    platform::Synchronizer sync;
    std::atomic<int> handOvers{0};
};

// A service whose open waits until released, whose cycle delivers its values and keeps the writes.
class GatedService : public server::TQelSrv {
public:
    GatedService() : TQelSrv(platform::systemClock()) {}
    ~GatedService() override = default;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes()
    {
        std::lock_guard lock(m_mutex);
        return received;
    }
    std::shared_future<void> gate;
    qel_msg_map values;
    std::atomic<bool> closedOnOwnThread{false};

protected:
    bool OpenDevice() override
    {
        gate.wait();
        return true;
    }
    bool ReceiveFrames() override { return true; }
    void DecodeFrames() override { CycleData = values; }
    bool SendWrites() override
    {
        std::lock_guard lock(m_mutex);
        for (const auto& kv : CycleData)
            received.push_back(kv);
        return true;
    }
    void CloseDevice() override { closedOnOwnThread = std::this_thread::get_id() != m_owner; }

private:
    const std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> received;
};

std::vector<std::uint8_t> record(std::uint32_t key, std::uint32_t value)
{
    std::vector<std::uint8_t> b;
    qel::appendQelMsg(b, {key, value});
    return b;
}

class NullSocket : public server::ClientSocket {
public:
    void sendBlock(std::span<const std::uint8_t>) override {}
};

TEST(HandOver, WritesQueuedDuringALongStepArriveAtTheNextHandOver)
{
    TestOwner owner;
    NullSocket client;
    owner.tables.ServerClientConnect(&client);
    std::promise<void> release;
    GatedService service;
    service.gate = release.get_future().share();
    service.Configure("x", 1, &owner);
    service.Start();

    owner.tables.ServerClientRead(&client, record(0x00640A10u, 1));
    owner.tables.ServerClientRead(&client, record(0x00640A10u, 7)); // the later value wins
    owner.tables.ServerClientRead(&client, record(0x00640A20u, 2)); // for service 2
    release.set_value();
    owner.sync.waitUntil([&] { return !service.writes().empty(); });
    EXPECT_EQ(service.writes(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x00640A10u, 7}}));
    service.terminate();
    service.waitFor(owner.sync);
}

TEST(HandOver, StoppingWhileServicesAreBlockedInTheirHandOverEnds)
{
    TestOwner owner;
    std::promise<void> open;
    open.set_value();
    const std::shared_future<void> opened = open.get_future().share();
    std::vector<std::unique_ptr<GatedService>> services;
    for (std::uint32_t n = 1; n <= 3; ++n) {
        auto s = std::make_unique<GatedService>();
        s->gate = opened;
        s->values = {{qel::makeDataKey(0, n, 1, 1), n}};
        s->Configure("x", n, &owner);
        services.push_back(std::move(s));
    }
    for (auto& s : services)
        s->Start();
    // Nobody serves the hand-overs yet: one service waits inside it, the others for the section.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(owner.handOvers.load(), 0);
    for (auto& s : services) {
        s->terminate();
        s->waitFor(owner.sync);
        EXPECT_TRUE(s->finished());
        EXPECT_TRUE(s->closedOnOwnThread) << "the subclass closes its device when its loop ends";
    }
    // Each service put its own number into its keys, so the three values stand side by side.
    EXPECT_EQ(owner.tables.PdoData().size(), 3u);
}

// The server's own stop, with services made from the INI file that are all stuck in their
// hand-over because the main thread has been busy: it serves them while it waits, and ends.
TEST(HandOver, ServerStopEndsWhileItsServicesWaitInTheirHandOver)
{
    const testsupport::TempDir dir("qelserver-stop");
    const std::string ini =
        dir.write("QelServer.ini", "[SERVER]\nPORT=" + std::to_string(testsupport::freePort()) +
                                       "\n[SERVICE_1]\nDRIVER=CC_QEL\nPORT=a\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=b\n");
    std::promise<void> open;
    open.set_value();
    const std::shared_future<void> opened = open.get_future().share();
    std::uint32_t made = 0;
    server::ServerEngine engine(ini, [&](server::ServiceKind) {
        auto s = std::make_unique<GatedService>();
        s->gate = opened;
        s->values = {{0x10u + made++, 1}};
        return s;
    });
    engine.StartServer();
    ASSERT_EQ(engine.Services().size(), 2u);
    EXPECT_EQ(engine.Services()[1]->GetServiceNo(), 2u);
    EXPECT_EQ(engine.Services()[1]->GetPortName(), "b");
    std::this_thread::sleep_for(std::chrono::milliseconds(30)); // no events run: both are stuck
    engine.StopServer();
    EXPECT_TRUE(engine.Services().empty());
    EXPECT_FALSE(engine.Running());
}

TEST(CanMessages, KeysAndWritesAsTheDevicesUseThem)
{
    const CanMessage fromDevice{0x05A, {0x64, 0x00, 0x78, 0x56, 0x34, 0x12, 0, 0}};
    const qel::DataKey key = server::DeviceMessageKey(2, fromDevice);
    EXPECT_EQ(qel::encodeQelMsg({key, 0})[0], 0x20);
    EXPECT_EQ(key, 0x00645A20u) << "bytes lowest first 20 5A 64 00";
    EXPECT_EQ(server::DeviceMessageValue(fromDevice), 0x12345678u);

    const CanMessage write = server::DeviceWriteMessage(0x00640A10u, 1);
    EXPECT_EQ(write.Id, 0x40Au);
    EXPECT_EQ(std::vector<std::uint8_t>(write.Data, write.Data + 6),
              (std::vector<std::uint8_t>{0x64, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(server::DeviceWriteMessage(0xABCDFF3Fu, 0x01020304u).Id, 0x4FFu)
        << "server and service fields stay off the bus";

    const std::vector<CanMessage> received{
        {0x05, {0x01, 0x00, 0x0A, 0, 0, 0, 0, 0}},
        {0x05, {0x01, 0x00, 0x0B, 0, 0, 0, 0, 0}},
        {0x105, {0x02, 0x00, 0x0C, 0, 0, 0, 0, 0}},
    };
    qel_msg_map decoded;
    server::DecodeDeviceMessages(received, 1, decoded);
    EXPECT_EQ(decoded, (qel_msg_map{{0x00010510u, 0x0B}, {0x00020510u, 0x0C}}));
}

// A clock that moves on a millisecond each time it is read, starting just before the wrap.
class SteppingClock : public platform::Clock {
public:
    explicit SteppingClock(std::uint32_t start) : m_now(start) {}
    std::uint32_t nowMs() const override { return m_now.fetch_add(1); }

private:
    mutable std::atomic<std::uint32_t> m_now;
};

// The network service driven step by step on a bus this test hosts.
class NetworkService : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_device.open(testsupport::busName(testsupport::processHubPort()), testsupport::virtualBus(true)));
    }
    void stepTo(server::TCCSrv& s, server::TCCSrv::State state)
    {
        for (int i = 0; i < 10 && s.CurrentState() != state; ++i)
            s.Step();
        ASSERT_EQ(s.CurrentState(), state);
    }
    platform::can::CanBus m_device;
};

TEST_F(NetworkService, CycleAcrossTheTickWrapDecodesEveryMessageAndSendsWrites)
{
    TestOwner owner;
    NullSocket client;
    owner.tables.ServerClientConnect(&client);
    owner.tables.ServerClientRead(&client, record(0x00640A10u, 1));

    SteppingClock clock(0xFFFFFFC0u); // the window's end lies past the wrap
    server::TCCSrv service(clock);
    service.Configure(testsupport::busName(testsupport::processHubPort()), 1, &owner);
    stepTo(service, server::TCCSrv::State::Receive);

    // Sent before the window opens: they wait in the network's queue.
    ASSERT_TRUE(m_device.send({0x05, false, false, 6, {0x01, 0x00, 0x11, 0x00, 0x00, 0x00}}));
    ASSERT_TRUE(m_device.send({0x05, false, false, 6, {0x01, 0x00, 0x22, 0x00, 0x00, 0x00}}));
    // Short messages: the bytes they lack count as zeros, not as what an earlier message left.
    ASSERT_TRUE(m_device.send({0x06, false, false, 2, {0x02, 0x00}}));
    ASSERT_TRUE(m_device.send({0x08, false, false, 4, {0x06, 0x00, 0x77, 0x66}}));
    ASSERT_TRUE(m_device.send({0x09, false, false, 1, {0x07}}));
    ASSERT_TRUE(m_device.send({0x07, false, false, 8, {0x03, 0x00, 0x33, 0, 0, 0, 0xEE, 0xEE}}));
    ASSERT_TRUE(m_device.send({0xFF, false, false, 6, {0x04, 0x00, 0x44, 0, 0, 0}}));  // not selected
    ASSERT_TRUE(m_device.send({0x105, false, false, 6, {0x05, 0x00, 0x55, 0, 0, 0}})); // not selected
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    service.Step(); // receive window
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Decode);
    service.Step(); // decode
    service.Step(); // hand-over, on this thread
    EXPECT_EQ(
        owner.tables.PdoData(),
        (qel_msg_map{
            {0x00010510u, 0x22}, {0x00020610u, 0}, {0x00030710u, 0x33}, {0x00060810u, 0x6677}, {0x00070910u, 0}}));
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Idle);
    service.Step(); // empty step
    service.Step(); // send
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Receive);
    platform::can::CanFrame f;
    ASSERT_TRUE(testsupport::receiveWithin(m_device, f));
    EXPECT_EQ(f, (platform::can::CanFrame{0x40A, false, false, 6, {0x64, 0x00, 0x01, 0x00, 0x00, 0x00}}));
}

// A missing network is tried again and again, and the service tells why it serves nothing.
TEST_F(NetworkService, MissingNetworkKeepsOpeningAndTellsWhy)
{
    TestOwner owner;
    server::TCCSrv service;
    const std::string bus = testsupport::busName(testsupport::freePort());
    service.Configure(bus, 1, &owner);
    EXPECT_EQ(service.Health(), server::ServiceHealth{});
    service.Step();
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Close);
    EXPECT_NE(service.Health().Fault.find("«" + bus + "» не открывается"), std::string::npos) << service.Health().Fault;
    service.Step();
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Open);
    service.Step();
    EXPECT_EQ(service.CurrentState(), server::TCCSrv::State::Close);
}

// The plugin is part of why: a missing interface of a plugin, or a plugin that does not exist.
TEST_F(NetworkService, FaultNamesThePlugin)
{
    struct Case {
        const char* plugin;
        const char* why;
    };
    const Case cases[] = {
        {"virtualcan", "нет такого интерфейса или шины у модуля CAN «virtualcan»"},
        {"nosuchplugin", "нет модуля CAN «nosuchplugin» (CANBUS_PLUGIN)"},
    };
    const std::string before = platform::can::CanBus::pluginFromEnvironment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        ::setenv("CANBUS_PLUGIN", c.plugin, 1);
        TestOwner owner;
        server::TCCSrv service;
        service.Configure(testsupport::busName(testsupport::freePort()), 1, &owner);
        service.Step();
        EXPECT_NE(service.Health().Fault.find(c.why), std::string::npos) << service.Health().Fault;
    }
    ::setenv("CANBUS_PLUGIN", before.c_str(), 1);
}

} // namespace
