// The PCANBasic service against the stand-in library, with a peer on the channel's bus.
#include "BusServiceOwner.h"
#include "testsupport/EventWait.h"
#include "testsupport/TestPorts.h"

#include "platform/pcanbasic/StandInControl.h"
#include "server/Pcan_srv.h"
#include "server/ServerEngine.h"
#include "testsupport/CanTestPeer.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using server::qel_msg_map;
using server::TPCANSrv;
using State = server::TPCANSrv::State;

TEST(PcanChannel, PortTextGivesTheChannelInEightBits)
{
    // Numbers are cut to eight bits: 337 - 256 = 81 and -1 becomes 255. Text that is not entirely
    // a number, or a number too large to read, gives 81 instead, so "82a" is not taken as 82.
    const std::pair<const char*, int> cases[] = {
        {"81", 81}, {"82", 82},  {"337", 81}, {"0", 0},    {"-1", 255},  {"+83", 83},
        {"", 81},   {"abc", 81}, {"82a", 81}, {" 82", 81}, {"0x52", 81}, {"99999999999", 81},
    };
    for (const auto& [port, channel] : cases)
        EXPECT_EQ(server::PcanChannelOfPort(port), channel) << '"' << port << '"';
}

TEST(PcanRecords, OnlySixByteMessagesGiveValuesUnderTheLowIdentifierByte)
{
    // Bytes 0 and 1 hold the parameter and bytes 2 to 5 the value, both lowest byte first: 64 00
    // is 100 and 78 56 34 12 is 0x12345678. With device 0x23 and service 2 the key is 0x00642320.
    // The last two messages share a key, so 0x44 replaces 0x33.
    const std::vector<TPCANMsg> received{
        {0x123, PCAN_MESSAGE_STANDARD, 6, {0x64, 0x00, 0x78, 0x56, 0x34, 0x12}},
        {0x05, PCAN_MESSAGE_STANDARD, 8, {0x01, 0x00, 0x11, 0, 0, 0, 0, 0}},
        {0x05, PCAN_MESSAGE_STANDARD, 5, {0x01, 0x00, 0x22, 0, 0}},
        {0x05, PCAN_MESSAGE_EXTENDED, 6, {0x02, 0x00, 0x33, 0, 0, 0}},
        {0x05, PCAN_MESSAGE_STANDARD, 6, {0x02, 0x00, 0x44, 0, 0, 0}},
    };
    qel_msg_map decoded;
    server::DecodePcanMessages(received, 2, decoded);
    EXPECT_EQ(decoded, (qel_msg_map{{0x00642320u, 0x12345678u}, {0x00020520u, 0x44}}))
        << "0x123 is device 0x23; lengths 8 and 5 give nothing; the type is not looked at; the later value wins";
}

// Differs from 81, the channel that unreadable port text falls back to, so a port text that was
// not parsed would show.
constexpr TPCANHandle kChannel = 83;

// The service stepped by hand, its pauses recorded instead of slept.
class PcanService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are cleared before and after each test, so a forced condition or bus error
        // cannot reach the next one. The channel is then put on the bus that the peer has joined.
        control.clearSettings();
        control.setChannelBus(kChannel, testsupport::processBusName());
    }
    void TearDown() override { control.clearSettings(); }

    std::unique_ptr<TPCANSrv> makeService(const std::string& library = PCANBASIC_STANDIN_PATH)
    {
        // The pause function keeps a pointer to the fixture, so the service must not outlive it.
        // The tests hold the service in a local variable, which is gone before the fixture is.
        auto service = std::make_unique<TPCANSrv>(library, [this](std::uint32_t ms) { pauses.push_back(ms); });
        service->Configure(std::to_string(kChannel), 4, &owner);
        return service;
    }
    void stepTo(TPCANSrv& service, State state)
    {
        for (int i = 0; i < 20 && service.CurrentState() != state; ++i)
            service.Step();
        ASSERT_EQ(service.CurrentState(), state);
    }
    // Whole cycles, from receive to receive, until the hand-over has delivered key.
    bool cycleUntilDelivered(TPCANSrv& service, std::uint32_t key)
    {
        // The service has to be in Receive when this is called, since five steps lead from there
        // back to the same state. A frame needs time to reach the library's queue, so a single
        // cycle may find nothing; after 40 the wait is given up.
        for (int cycle = 0; cycle < 40; ++cycle) {
            for (int step = 0; step < 5; ++step)
                service.Step();
            if (owner.tables.PdoData().count(key))
                return true;
        }
        return false;
    }

    pcanbasic::StandInControl control{PCANBASIC_STANDIN_PATH};
    testsupport::CanTestPeer peer{testsupport::processBusName(), true};
    servertest::BusServiceOwner owner;
    std::vector<std::uint32_t> pauses;
};

TEST_F(PcanService, InitialisesStepByStepThenReceivesAndWrites)
{
    // Logging starts before the first step, so the log holds the whole initialisation, which is
    // done in one step.
    control.logCalls(true);
    auto service = makeService();
    EXPECT_EQ(service->GetChannel(), kChannel);
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Receive);
    EXPECT_EQ(control.takeCallLog(), "CAN_Initialize 83 0x11C 0 0 0\n"
                                     "CAN_GetStatus 83\n"
                                     "CAN_SetValue 83 7 1\n"
                                     "CAN_SetValue 83 4 0\n"
                                     "CAN_FilterMessages 83 0 255 0\n"
                                     "CAN_Reset 83\n"
                                     "CAN_GetValue 83 13\n"
                                     "CAN_GetValue 83 3\n")
        << "the receive event is the library's descriptor, read instead of set";
    // Eight calls are logged but only seven pauses, one fewer than the calls. Slept for real they
    // would take 7 * 300 ms = 2.1 s.
    EXPECT_EQ(pauses, std::vector<std::uint32_t>(7, 300)) << "no pause before the channel condition";
    EXPECT_EQ(service->Health().Fault, "");
    control.logCalls(false);

    // Sent before the frame that counts: once parameter 2 has been delivered, this one has passed
    // through as well, and comparing the whole map shows that parameter 1 was left out.
    ASSERT_TRUE(peer.send(0x05, {0x01, 0x00, 0x11, 0x00, 0x00, 0x00, 0xEE, 0xEE})); // 8 bytes: ignored
    ASSERT_TRUE(peer.send(0x05, {0x02, 0x00, 0x22, 0x00, 0x00, 0x00}));
    ASSERT_TRUE(cycleUntilDelivered(*service, qel::makeDataKey(0, 4, 5, 2)));
    EXPECT_EQ(owner.tables.PdoData(), (qel_msg_map{{qel::makeDataKey(0, 4, 5, 2), 0x22}}));

    owner.queueWrite(qel::makeDataKey(0, 4, 10, 100), 1);
    // The five steps are one cycle, which takes the queued write through the hand-over to the
    // send. Device 10 is addressed as 0x40A, and the six bytes carry parameter 100 and value 1 in
    // the layout used for receiving.
    const auto written = [&] {
        for (int step = 0; step < 5; ++step)
            service->Step();
        return peer.receiveFrom(0x40A);
    }();
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (std::vector<std::uint8_t>{0x64, 0x00, 0x01, 0x00, 0x00, 0x00}));
}

TEST_F(PcanService, ChannelConditionOtherThanOccupiedLeadsToReset)
{
    control.setCondition(kChannel, PCAN_CHANNEL_AVAILABLE);
    auto service = makeService();
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Close);
    control.logCalls(true);
    // Drops the pauses of the initialisation, so that the two expected below belong to the closing
    // step alone.
    pauses.clear();
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Open);
    EXPECT_EQ(control.takeCallLog(), "CAN_Uninitialize 83\n");
    EXPECT_EQ(pauses, (std::vector<std::uint32_t>{300, 300}));
    // Takes the forced condition back, after which the next attempt gets through to Receive.
    control.setCondition(kChannel, -1);
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Receive);
}

TEST_F(PcanService, BusErrorReinitialisesAndTheWritesHandedOverAreLost)
{
    auto service = makeService();
    stepTo(*service, State::Receive);

    // Before a receive.
    control.setBusError(kChannel, PCAN_ERROR_BUSOFF);
    // The bus state is looked at before anything is read, so this step already leads to Close.
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Close);
    control.setBusError(kChannel, 0);
    stepTo(*service, State::Receive);

    // Before a send, with a write handed over.
    owner.queueWrite(qel::makeDataKey(0, 4, 10, 100), 7);
    // In Send the service has taken the write over from the owner. An error set earlier would be
    // met by the receive instead and would not test the loss of the write.
    stepTo(*service, State::Send);
    control.setBusError(kChannel, PCAN_ERROR_BUSOFF);
    control.logCalls(true);
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Close);
    control.setBusError(kChannel, 0);
    stepTo(*service, State::Receive);
    EXPECT_NE(control.takeCallLog().find("CAN_Initialize 83"), std::string::npos) << "a complete new initialisation";
    // A second pass through Send is needed: a write kept across the new initialisation would go
    // out here and reach the peer.
    stepTo(*service, State::Send);
    service->Step();
    EXPECT_FALSE(peer.receiveFrom(0x40A, 300)) << "the write handed over during the bus error is gone";
    EXPECT_EQ(service->Health().RefusedWrites, 1u) << "and counted";
}

TEST_F(PcanService, ReadsFailingWithoutAnEmptyQueueEndTheDrain)
{
    auto service = makeService();
    stepTo(*service, State::Receive);
    // The error is not the one for an empty queue. A drain that stopped only on an empty queue
    // would go on reading without end.
    control.setReadFailure(kChannel, PCAN_ERROR_ILLPARAMVAL);
    control.logCalls(true);
    std::string receiveCalls;
    for (int cycle = 0; cycle < 40 && receiveCalls.find("CAN_Read") == std::string::npos; ++cycle) {
        // Sent again each cycle: a frame sent before the library's bus has joined the hub is lost.
        ASSERT_TRUE(peer.send(0x05, {0x01, 0x00, 0x11, 0x00, 0x00, 0x00}));
        // Does nothing in the first round, as the service is already in Receive; later it finishes
        // the cycle begun by the step below. The log is then emptied, so that receiveCalls holds
        // the calls of one receive step only.
        stepTo(*service, State::Receive);
        control.takeCallLog();
        service->Step(); // a failing library would keep this step for ever
        receiveCalls = control.takeCallLog();
    }
    EXPECT_EQ(receiveCalls, "CAN_GetStatus 83\nCAN_Read 83\n") << "one failed read ends the drain";
    EXPECT_EQ(service->CurrentState(), State::Decode);
}

// A library that cannot be used is the service's fault, naming the library and the system's
// reason or the entry points it lacks: the same at every attempt, so told once, and gone once the
// library loads.
TEST_F(PcanService, AnUnusableLibraryIsTheServicesFaultUntilItLoads)
{
    const std::string absent = "/nonexistent/libpcanbasic.so";
    struct Case {
        const char* name;
        std::string library;
        std::string fault;
    };
    // The texts are compared whole, including the reason given by the system's loader, so the
    // first case depends on its untranslated wording. The second library has CAN_Initialize only,
    // and the fault lists the other nine entry points.
    const Case cases[] = {
        {"missing", absent,
         "Не найден файл PCANBasic.dll! «" + absent + "» (QEL_PCANBASIC) не загружается: " + absent +
             ": cannot open shared object file: No such file or directory; попытки продолжаются"},
        {"without its entry points", PCANBASIC_PARTIAL_PATH,
         "Невозможно загрузить функции из DLL!\" В «" PCANBASIC_PARTIAL_PATH
         "» (QEL_PCANBASIC) нет CAN_Uninitialize, CAN_Reset, CAN_GetStatus, CAN_Read, CAN_Write, CAN_FilterMessages, "
         "CAN_GetValue, CAN_SetValue, CAN_GetErrorText; попытки продолжаются"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = makeService(c.library);
        service->Step();
        EXPECT_EQ(service->CurrentState(), State::Close) << "every call answers that the library is not loaded";
        EXPECT_EQ(service->Health().Fault, c.fault);
        // Two steps make one new attempt: from Close to Open, then from Open back to Close with
        // the load failing again.
        service->Step();
        service->Step();
        EXPECT_EQ(service->CurrentState(), State::Close) << "the next attempt fails the same way";
        EXPECT_EQ(service->Health().Fault, c.fault);
    }

    // The library put in place while the service tries.
    testsupport::TempDir dir("qelserver-pcan-later");
    const std::string later = dir.file("libpcanbasic.so");
    auto service = makeService(later);
    service->Step();
    EXPECT_NE(service->Health().Fault, "");
    // The link appears under the path the service already has, so success shows that the library
    // is looked for again at each attempt and not just once. The first step after it leads to
    // Open, the second loads the library and initialises the channel.
    std::filesystem::create_symlink(PCANBASIC_STANDIN_PATH, later);
    service->Step();
    service->Step();
    EXPECT_EQ(service->CurrentState(), State::Receive);
    EXPECT_EQ(service->Health().Fault, "") << "back in service";
}

} // namespace
