// The controller and memory services against the controller simulator, over a pseudo-terminal and
// over the virtual CAN bus, checked against the simulator's memory and its log of requests.
#include "plclink/testing/ServicesOnSim.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"

#include "testsupport/EventWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using sim::controller::ControllerConfig;
using test::Link;
using test::linkName;
using test::randomBytes;
using test::ServicesOnSim;

// What every interface carries, the USB virtual COM port included.
class EveryInterface : public ServicesOnSim {};

TEST_P(EveryInterface, StatusTextsPerVariant)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        // Each start() begins with an empty controller and log, so the status goes through all
        // three texts in every round and the request count at the end is 3 per variant, not a
        // running total.
        start(variantConfig(variant));
        connect();
        std::string status = "unchanged";
        EXPECT_TRUE(ReadPlcStatus(TestLink(), status));
        EXPECT_EQ(status, "No Application");
        model().loadApplication(randomBytes(64, 1));
        EXPECT_TRUE(ReadPlcStatus(TestLink(), status));
        EXPECT_EQ(status, "Not Running");
        EXPECT_TRUE(StartPlc(TestLink()).done());
        EXPECT_TRUE(ReadPlcStatus(TestLink(), status));
        EXPECT_EQ(status, "Running");
        EXPECT_TRUE(StopPlc(TestLink()).done());
        EXPECT_FALSE(model().isRunning());
        EXPECT_EQ(ReadProgramId(TestLink()), 0x4711);
        logout();
        EXPECT_EQ(requestsWithCode(ssReadPlcStatus).size(), 3u);
    }
}

TEST_P(ServicesOnSim, IdentityStatusAndCycleText)
{
    start(variantConfig(2));
    model().loadApplication(randomBytes(64, 2));
    model().setRunning(true);
    std::string identity, status, cycle;
    // Called without connect(), since this service logs in by itself; besides its three outputs it
    // sets the shared gUserIdentity.
    ASSERT_TRUE(ReadIdentityAndStatus(TestLink(), identity, status, cycle));
    EXPECT_EQ(status, "Running");
    EXPECT_EQ(cycle, "4.0ms (max. 4.5ms)");
    EXPECT_EQ(gUserIdentity, "SimApplication V1.0");
    EXPECT_EQ(FormatIdentityText(gProtocolVariant, identity, status, cycle),
              "SIM167 C167 Sim\r\nV2.3.9.1\r\nQelvard\r\nSimApplication V1.0\r\n\r\nStatus: Running\r\n"
              "Cycletime: 4.0ms (max. 4.5ms)");

    model().setRunning(false);
    // The first call logged a cycle time request, so the log is emptied before checking that a
    // stopped controller is asked for none and that the old cycle text is cleared.
    model().clearRequests();
    ASSERT_TRUE(ReadIdentityAndStatus(TestLink(), identity, status, cycle));
    EXPECT_EQ(status, "Not Running");
    EXPECT_EQ(cycle, "");
    EXPECT_TRUE(requestsWithCode(msGetCycleTime).empty());
}

TEST_P(ServicesOnSim, SingleExchanges)
{
    start(variantConfig(3));
    const auto layout = model().memoryLayout();
    model().loadApplication(randomBytes(64, 8));
    connect();
    std::string first, second;
    ASSERT_TRUE(GetIdentity(TestLink(), first, second));
    EXPECT_EQ(first, "SIMTC3 Tricore Sim");
    EXPECT_EQ(second, "V2.3.9.1 Qelvard");

    // The controller answers the challenge it receives, so its id comes out under any challenge.
    std::int32_t targetId = 0;
    ASSERT_TRUE(CheckTargetId(TestLink(), targetId));
    EXPECT_EQ(targetId, 0x12345678);
    EXPECT_EQ(requestsWithCode(ssCheckTargetId).at(0).size(), 9u);
    // The four challenge bytes are all that differs from the default key, and the next request
    // shows them right after the code.
    TargetIdKey otherChallenge = kDefaultTargetIdKey;
    otherChallenge.challenge = {1, 2, 3, 4};
    SetTargetIdKey(otherChallenge);
    targetId = 0;
    ASSERT_TRUE(CheckTargetId(TestLink(), targetId));
    EXPECT_EQ(targetId, 0x12345678);
    EXPECT_EQ(requestsWithCode(ssCheckTargetId).at(1), (ByteArray{ssCheckTargetId, 1, 2, 3, 4, 2, 0, 0, 0}));

    ByteArray data;
    // The upload gives a 4-byte length, lowest byte first, ahead of the program: 4 + 64 = 68
    // bytes.
    ASSERT_TRUE(UploadProgram(TestLink(), 0, data).done());
    ASSERT_EQ(data.size(), 68u);
    EXPECT_EQ(ReadDWordLEUnsigned(data), 64);

    ByteArray crc;
    EXPECT_TRUE(BuildCrcSum(TestLink(), layout.boot.base, layout.boot.size - 4, crc));
    EXPECT_EQ(crc.size(), 6u);
    EXPECT_FALSE(BuildCrcSum(TestLink(), 0x10, 4, crc)); // outside the map: not offered
    EXPECT_TRUE(ClearStatistic(TestLink(), 1).done());
    // Bank selection succeeds in variant 3 without a request. The log is searched at the code plus
    // 30 because that is how this variant numbers such services; variant 2 below does send the
    // bank, 1, and the address 0x20000, lowest byte first.
    EXPECT_TRUE(SelectBankAddress(TestLink(), 1, 0x20000));
    EXPECT_TRUE(requestsWithCode(msBankAddressSelect + 30).empty());

    // A hard reset waits with the long time-outs and shows the erase.
    EXPECT_TRUE(ResetPlc(TestLink(), 2).done());
    // busyPointer must be down again once the reset is over, while the text has to have appeared
    // at some time on the way, so the whole history is searched and not its last entry.
    EXPECT_FALSE(window.busyPointer);
    EXPECT_NE(std::find(window.statusTexts.begin(), window.statusTexts.end(), "Erasing Flash Memory"),
              window.statusTexts.end());
    // The hard reset erases the application loaded at the start of the test. The reset with 0
    // sends the code alone, without a second byte.
    std::string status;
    EXPECT_TRUE(ReadPlcStatus(TestLink(), status));
    EXPECT_EQ(status, "No Application");
    EXPECT_TRUE(ResetPlc(TestLink(), 0).done());
    EXPECT_EQ(requestsWithCode(ssReset), (std::vector<ByteArray>{{19, 2}, {19}}));
    logout();

    start(variantConfig(2));
    connect();
    EXPECT_TRUE(SelectBankAddress(TestLink(), 1, 0x20000));
    EXPECT_EQ(requestsWithCode(msBankAddressSelect), (std::vector<ByteArray>{{216, 0, 1, 0, 0, 0, 2, 0}}));
    logout();
}

TEST_P(ServicesOnSim, SessionOperations)
{
    start(variantConfig(2));
    EXPECT_TRUE(SetCanBaudrate(TestLink(), 250).done());
    EXPECT_EQ(requestsWithCode(msSetCanBaudrate), (std::vector<ByteArray>{{215, 0, 250, 0}}));
    // 4 is a code for a rate, here 57600 baud, and not the rate itself.
    EXPECT_TRUE(SetRs232Baudrate(TestLink(), 4).done());
    // Taken over after the logout, once the simulator's thread has ended that exchange.
    EXPECT_TRUE(testsupport::waitFor([this] { return model().baud() == 57600u; }, 2000)) << model().baud();

    start(variantConfig(2));
    // The launches form a chain: each begins in the mode that the one before left, so the steps
    // cannot be reordered.
    ASSERT_TRUE(LaunchBootloader(TestLink()).launched);
    EXPECT_EQ(model().mode(), sim::controller::ControllerMode::Bootloader);
    EXPECT_NE(std::find(window.statusTexts.begin(), window.statusTexts.end(), "Launching Bootloader"),
              window.statusTexts.end());
    EXPECT_EQ(window.statusTexts.back(), "");
    // Reconnecting leaves a session open, which is closed here because LaunchRuntimeSystem logs in
    // by itself.
    ASSERT_TRUE(ReconnectToBootloader(TestLink()));
    ByteArray response;
    EXPECT_TRUE(LogoutFromController(TestLink(), response));
    EXPECT_TRUE(LaunchRuntimeSystem(TestLink()).launched);
    EXPECT_EQ(model().mode(), sim::controller::ControllerMode::RuntimeSystem);

    // The bootstrap loader takes over at once: the logout goes unanswered, the launch still counts.
    EXPECT_TRUE(LaunchBootstrapLoader(TestLink()).launched);
    EXPECT_EQ(model().mode(), sim::controller::ControllerMode::BootstrapLoader);
}

// Watches the test's main window: the end of a login (its status text cleared) arms the simulator
// so that the next request goes unanswered.
class UnansweredAfterLogin {
public:
    // Both references must outlive this object: the callback keeps the model, and the window is
    // touched again in the destructor.
    UnansweredAfterLogin(test::RealTimeWindow& window, sim::controller::ControllerModel& model) : m_window(window)
    {
        // An empty text alone is not enough, since other texts are cleared too; it counts only
        // straight after "Login". For "Login" and then "" the fault is set at the second call, and
        // m_armed keeps a later login from setting it again.
        m_window.onStatusText = [this, &model](const std::string& text) {
            if (!m_armed && text.empty() && m_lastText == "Login") {
                sim::controller::Faults faults;
                faults.ignoreRequests = 1;
                model.setFaults(faults);
                m_armed = true;
            }
            m_lastText = text;
        };
    }
    // The callback holds this object's address, so it must be gone before the object is; the
    // window lives on into the next round of the loop that uses it.
    ~UnansweredAfterLogin() { m_window.onStatusText = nullptr; }
    // A copy would leave the callback pointing at the first object, and the copy's destructor
    // would take that callback away.
    UnansweredAfterLogin(const UnansweredAfterLogin&) = delete;
    UnansweredAfterLogin& operator=(const UnansweredAfterLogin&) = delete;

private:
    test::RealTimeWindow& m_window;
    std::string m_lastText;
    bool m_armed = false;
};

TEST_P(ServicesOnSim, AFailedExchangeLeavesTheSessionOpen)
{
    struct Case {
        const char* name;
        // Each operation logs in by itself, so the fault hits the first request after that login,
        // the operation's own, and not the login.
        std::function<bool()> operation;
    };
    const Case cases[] = {
        {"SetRs232Baudrate", [] { return SetRs232Baudrate(TestLink(), 4).done(); }},
        {"SetCanBaudrate", [] { return SetCanBaudrate(TestLink(), 250).done(); }},
        {"LaunchBootloader", [] { return LaunchBootloader(TestLink()).launched; }},
        {"GetDownloadId",
         [] {
             std::string id;
             return GetDownloadId(TestLink(), id);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(variantConfig(2));
        // The first case waits out its time-out on the wall, so the real timers stay covered on every link.
        if (&c == &cases[0])
            window.runAheadWhile(nullptr);
        // Created after start() so that the fault goes to this round's controller, and destroyed
        // at the end of the round.
        UnansweredAfterLogin watched(window, model());
        EXPECT_FALSE(c.operation());
        EXPECT_TRUE(requestsWithCode(2).empty()); // no logout
        // This matters for LaunchBootloader: a launch whose exchange failed must not have moved
        // the controller to another mode.
        EXPECT_EQ(model().mode(), sim::controller::ControllerMode::RuntimeSystem);
    }
}

TEST_P(ServicesOnSim, CycleTimeNeedsTheWholeAnswer)
{
    start(variantConfig(3));
    // The answer needs 8 bytes. With 7 the call fails and leaves the caller's text alone instead
    // of clearing it.
    model().setResponseLength(msGetCycleTime + 30, 7);
    connect();
    std::string cycle = "unchanged";
    EXPECT_FALSE(GetCycleTime(TestLink(), cycle));
    EXPECT_EQ(cycle, "unchanged");
    model().setResponseLength(msGetCycleTime + 30, 8);
    EXPECT_TRUE(GetCycleTime(TestLink(), cycle));
    EXPECT_EQ(cycle, "4.0ms (max. 4.5ms)");
    // A program-id answer cut after byte 2 reads the missing byte as 0.
    model().loadApplication(randomBytes(16, 3));
    // Bytes 0 and 1 come before the value, so three bytes hold just its low half: 0x4711 shrinks
    // to 0x0011.
    model().setResponseLength(ssReadProgramId, 3);
    EXPECT_EQ(ReadProgramId(TestLink()), 0x11);
    logout();
}

TEST_P(ServicesOnSim, CrcTextHasTheWordsInReplyOrder)
{
    // Words: bootloader, run-time system, application (and in variant 3 the three CRC information
    // values), each lowest byte first, as a file carries its CRC text: word 3 compares with it.
    // Its first byte is the program stream's code, which the controller of variant 2 keeps there.
    ByteArray application = randomBytes(64, 9);
    application[0] = 100;
    start(variantConfig(3));
    model().loadApplication(application);
    connect();
    std::string crc;
    ASSERT_TRUE(GetCrcSum(TestLink(), crc));
    // Six words of 4 bytes make 48 hexadecimal digits. Digits 16 to 23 are the third word, the
    // application's, and the last 24 are the information values: "78563412" is 0x12345678 with its
    // lowest byte first.
    ASSERT_EQ(crc.size(), 48u);
    EXPECT_EQ(crc.substr(16, 8), BytesToHexString(DWordToBytes(SignatureOfBytes(application, 4))));
    EXPECT_EQ(crc.substr(24), "78563412F0DEBC9A3C2D1E0F");
    logout();

    start(variantConfig(2));
    model().loadApplication(application);
    connect();
    ASSERT_TRUE(GetCrcSum(TestLink(), crc));
    // Variant 2 has three words of 2 bytes, so 12 digits, with the application's at 8 to 11.
    ASSERT_EQ(crc.size(), 12u);
    EXPECT_EQ(crc.substr(8, 4), BytesToHexString(WordToBytes(SignatureOfBytes(application, 2))));
    logout();
}

TEST_P(ServicesOnSim, Variant3Password)
{
    ControllerConfig config = variantConfig(3);
    config.password = "abcde";
    start(config);
    connect();
    // Protected services are refused until the password came.
    ByteArray data = MemoryBlockHeader(0xD0000000, 4, maRamData);
    std::int16_t status = 0;
    EXPECT_FALSE(UploadData(TestLink(), data, status));
    EXPECT_EQ(status, rsWrongPassword);

    gPassword = "wrong";
    EXPECT_FALSE(SendPassword(TestLink()));
    gPassword = "abcde";
    EXPECT_TRUE(SendPassword(TestLink()));
    EXPECT_TRUE(model().passwordAccepted());
    const auto sent = requestsWithCode(msPassword + 30);
    // The refused attempt is in the log as well, so the accepted one is the second.
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(sent[1].size(), 18u);
    // Bytes 2 to 5 hold the length of what follows, 12: four bytes and then the password, filled
    // up with 0xFF to 8. "abcde" leaves three fill bytes, and the whole request is 2 + 4 + 12 =
    // 18.
    EXPECT_EQ(ByteArray(sent[1].begin() + 2, sent[1].begin() + 6), (ByteArray{12, 0, 0, 0}));
    EXPECT_EQ(ByteArray(sent[1].begin() + 10, sent[1].end()), (ByteArray{'a', 'b', 'c', 'd', 'e', 0xFF, 0xFF, 0xFF}));
    data = MemoryBlockHeader(0xD0000000, 4, maRamData);
    EXPECT_TRUE(UploadData(TestLink(), data, status));
    EXPECT_EQ(data.size(), 4u);
    logout();

    // A controller without a password does not offer the service: that counts as accepted.
    start(variantConfig(3));
    connect();
    EXPECT_TRUE(SendPassword(TestLink()));
    logout();
}

TEST_P(ServicesOnSim, DownloadIdReadAndSet)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        std::string id;
        ASSERT_TRUE(GetDownloadId(TestLink(), id));
        EXPECT_EQ(id, "32");
        ASSERT_TRUE(SetDownloadId(TestLink(), "12"));
        ASSERT_TRUE(GetDownloadId(TestLink(), id));
        EXPECT_EQ(id, "12");
        const auto sent = requestsWithCode(ssCommandText);
        // One request per call: read, set, read. The set request carries the new id inside the
        // command text, after a blank.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], CommandTextRequest("GetDownloadId"));
        EXPECT_EQ(sent[1], CommandTextRequest("SetDownloadId 12"));
    }
    start(variantConfig(1));
    // Variant 1 sends a service of its own here instead of the command text: a code and a single
    // byte.
    ASSERT_TRUE(SetDownloadId(TestLink(), "7"));
    EXPECT_EQ(requestsWithCode(msAssignModulIdentifier), (std::vector<ByteArray>{{202, 229}}));
}

TEST_P(ServicesOnSim, SeventyByteMapInVariant2)
{
    start(variantConfig(2));
    const auto layout = model().memoryLayout();
    model().setMapResponseLength(70);
    // A response of 70 bytes carries neither the data flash nor the file flash range, so both must
    // keep the values saved here.
    const MemoryRange dataFlash = gDataFlashArea, fileFlash = gFileFlashArea;
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    EXPECT_TRUE(gMemoryMapValid);
    EXPECT_EQ(gBootArea.Base, layout.boot.base);
    EXPECT_EQ(gRamArea.Size, layout.ram.size);
    EXPECT_EQ(gVarRetainArea.Base, layout.varRetain.base);
    EXPECT_EQ(gVarRetainArea.Size, layout.varRetain.size);
    EXPECT_EQ(gMemoryRetainArea.Size, 0);
    // These two sizes are differences of neighbouring bases, since for these areas the response
    // gives just where they begin.
    EXPECT_EQ(gLzsArea.Size, layout.userProgram.base - layout.runtimeSystem.base);
    EXPECT_EQ(gUserProgramArea.Size, layout.userFlash.base - layout.userProgram.base);
    EXPECT_EQ(gDataFlashArea.Base, dataFlash.Base);
    EXPECT_EQ(gFileFlashArea.Base, fileFlash.Base);
}

TEST_P(ServicesOnSim, Variant3DerivedSizes)
{
    start(variantConfig(3));
    auto layout = model().memoryLayout();
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    EXPECT_EQ(gUserProgramArea.Size, layout.runtimeSystem.base - layout.userProgram.base);
    EXPECT_EQ(gLzsArea.Size, layout.runtimeSystem.size);
    EXPECT_EQ(gSystemLogAddress, layout.systemLogAddress);
    EXPECT_EQ(gEepromArea.Size, layout.eepromSize);
    EXPECT_EQ(gPlcParameterArea.Base, layout.plcParameter.base);

    // An application above the run-time system runs up to the RAM.
    std::swap(layout.userProgram.base, layout.runtimeSystem.base);
    model().setMemoryLayout(layout);
    connect();
    // Called directly, because ReadIdentityAndMemoryMap does not ask again once gMemoryMapValid is
    // set.
    ASSERT_TRUE(ReadMemoryMap(TestLink()));
    EXPECT_EQ(gUserProgramArea.Size, layout.ram.base - layout.userProgram.base);
    logout();
}

TEST_P(ServicesOnSim, MemoryMapReadOncePerControllerAndAgainAfterAFailure)
{
    start(variantConfig(2));
    model().setMapResponseLength(1); // no status word: not an answer the map can come from
    // An unusable map answer does not fail the call, so whoever needs the ranges has to look at
    // gMemoryMapValid and not at this result.
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    EXPECT_FALSE(gMemoryMapValid);
    // Status 0, but cut before the ranges every map carries: no map either, and nothing taken from it.
    const MemoryRange userProgram = gUserProgramArea;
    model().setMapResponseLength(10);
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    EXPECT_FALSE(gMemoryMapValid);
    EXPECT_EQ(gUserProgramArea.Base, userProgram.Base);
    model().setMapResponseLength(130);
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    EXPECT_TRUE(gMemoryMapValid);
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    // Four calls but three requests: the answers of 1, 10 and 130 bytes cost one each, and the
    // fourth call finds the map valid.
    EXPECT_EQ(requestsWithCode(msMemoryMap).size(), 3u);
    EXPECT_EQ(gLzsIdentity, "SIM167 V2.3.9.1 ");
}

// The hard reset's answer may take a long operation's minute: a run without a display is told so
// before the request goes. Variant 1 has no long waits, nor the other resets.
TEST_P(ServicesOnSim, TheHardResetTellsItsMinuteBeforeItsRequest)
{
    const std::string told =
        "the controller's answer to the hard reset, once it acknowledged the request, may take up to 60 s";
    for (const int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        connect();
        // Emptied after connect() so that nothing but what the resets tell is checked.
        window.told.clear();
        EXPECT_TRUE(ResetPlc(TestLink(), 0).done());
        EXPECT_TRUE(window.told.empty());
        // 2 is the hard reset; in variant 2 its message must appear exactly once.
        EXPECT_TRUE(ResetPlc(TestLink(), 2).done());
        EXPECT_EQ(window.told, variant == 1 ? std::vector<std::string>{} : std::vector<std::string>{told});
        logout();
    }
}

TEST_P(ServicesOnSim, Variant2RemapsTheAreaCodes)
{
    start(variantConfig(2));
    const auto layout = model().memoryLayout();
    const ByteArray pattern = randomBytes(16, 4);
    ASSERT_TRUE(model().writeMemory(AreaCode::None, layout.varRetain.base, {pattern.begin(), pattern.end()}));
    connect();
    ByteArray data;
    std::int16_t status = -1;
    ASSERT_TRUE(DumpMemory(TestLink(), layout.varRetain.base, maVarRetain, data, 16, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(data, pattern);
    ASSERT_TRUE(DumpMemory(TestLink(), layout.boot.base, maBootloader, data, 16, status));

    // Passed by reference: ModifyMemory puts the area it sent into it, here maNone.
    MemoryArea area = maMemoryRetain;
    const ByteArray written = randomBytes(8, 5);
    ASSERT_TRUE(ModifyMemory(TestLink(), layout.varRetain.base + 0x20, area, written, 8, false, status));
    EXPECT_EQ(area, maNone);
    EXPECT_EQ(simMemory(AreaCode::None, layout.varRetain.base + 0x20, 8), written);
    logout();

    const auto uploads = requestsWithCode(msUploadData);
    ASSERT_EQ(uploads.size(), 2u);
    // The area code is byte 8, after the code and a zero (2 bytes), the address (4) and the count
    // (2).
    EXPECT_EQ(uploads[0][8], maNone);
    EXPECT_EQ(uploads[1][8], maRuntimeSystem);
    EXPECT_EQ(requestsWithCode(msDownloadData).at(0)[8], maNone);
}

TEST_P(ServicesOnSim, Variant1ModifyOfTwentyBytesSendsSixteen)
{
    start(variantConfig(1));
    const auto layout = model().memoryLayout();
    const std::uint32_t address = layout.ram.base + 0x100;
    const ByteArray before = simMemory(AreaCode::None, address, 20);
    const ByteArray data = randomBytes(20, 6);
    connect();
    MemoryArea area = maRamData;
    std::int16_t status = -1;
    ASSERT_TRUE(ModifyMemory(TestLink(), address, area, data, 20, true, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(requestsWithCode(msModify).size(), 16u);
    // Success covers the first 16 bytes; bytes 16 to 19 must still hold what was read before, so a
    // caller has to send longer blocks in parts.
    ByteArray expected(data.begin(), data.begin() + 16);
    expected.insert(expected.end(), before.begin() + 16, before.end());
    EXPECT_EQ(simMemory(AreaCode::None, address, 20), expected);

    ByteArray read;
    ASSERT_TRUE(DumpMemory(TestLink(), address, maRamData, read, 16, status));
    // A dump request in variant 1 carries no count, so the answer can be longer than the 16 bytes
    // asked for; 20 are compared here.
    EXPECT_EQ(ByteArray(read.begin(), read.begin() + 20), expected);
    logout();
}

TEST_P(ServicesOnSim, Variant1ModifyStopsAtTheFirstUnansweredByte)
{
    start(variantConfig(1));
    const std::uint32_t address = model().memoryLayout().ram.base + 0x200;
    const ByteArray before = simMemory(AreaCode::None, address, 4);
    connect();
    sim::controller::Faults faults;
    faults.ignoreRequests = 1;
    model().setFaults(faults);
    MemoryArea area = maRamData;
    std::int16_t status = -1;
    EXPECT_FALSE(ModifyMemory(TestLink(), address, area, randomBytes(4, 7), 4, true, status));
    // At most one, so the check does not depend on whether an ignored request is logged; a second
    // would mean that the write went on after the failure.
    EXPECT_LE(requestsWithCode(msModify).size(), 1u);
    EXPECT_EQ(simMemory(AreaCode::None, address, 4), before);
}

// A byte the controller refuses is not written: the write fails with the refusal's status.
TEST_P(ServicesOnSim, Variant1ModifyFailsOnARefusedByte)
{
    struct Case {
        const char* name;
        const char* password;
        bool insideMap;
        std::int16_t status;
    };
    const Case cases[] = {
        {"password not sent", "1234", true, rsWrongPassword},
        {"address outside the map", "", false, rsNoService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = variantConfig(1);
        config.password = c.password;
        start(config);
        const auto layout = model().memoryLayout();
        const std::uint32_t address = c.insideMap ? layout.ram.base + 0x300 : 0xFFFFFF00u;
        // RAM inside the map is compared even when the write aims outside it, since those bytes
        // can be read and must not change in either case.
        const ByteArray before = simMemory(AreaCode::None, layout.ram.base + 0x300, 4);
        connect();
        MemoryArea area = maRamData;
        std::int16_t status = -1;
        EXPECT_FALSE(ModifyMemory(TestLink(), address, area, randomBytes(4, 8), 4, true, status));
        EXPECT_EQ(status, c.status);
        // One request of four: the first refusal ends the write, and its status is handed to the
        // caller.
        EXPECT_EQ(requestsWithCode(msModify).size(), 1u);
        EXPECT_EQ(simMemory(AreaCode::None, layout.ram.base + 0x300, 4), before);
        logout();
    }
}

TEST_P(ServicesOnSim, FirstByteOfAFlashAreaGoesAlone)
{
    start(variantConfig(2));
    const auto flash = model().memoryLayout().dataFlash;
    const ByteArray data{0xA1, 0xA2, 0xA3, 0xA4};
    connect();
    MemoryArea area = maDataFlash;
    std::int16_t status = -1;
    // The map has to be read first: sending the first byte alone depends on the address being
    // equal to the base in gDataFlashArea.
    ASSERT_TRUE(ReadMemoryMap(TestLink()));
    ASSERT_TRUE(ModifyMemory(TestLink(), flash.base, area, data, 4, true, status));
    // After the first call the other three bytes read 0xFF; the second call, with false, adds them
    // from base + 1.
    EXPECT_EQ(simMemory(AreaCode::DataFlash, flash.base, 4), (ByteArray{0xA1, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(ModifyMemory(TestLink(), flash.base, area, data, 4, false, status));
    EXPECT_EQ(simMemory(AreaCode::DataFlash, flash.base, 4), data);
    logout();
    const auto downloads = requestsWithCode(msDownloadData);
    ASSERT_EQ(downloads.size(), 2u);
    // 2 bytes of code, 8 of block header and 1 of data. The second request starts at base + 1 and
    // has its count, 3, in byte 6.
    EXPECT_EQ(downloads[0].size(), 11u);
    EXPECT_EQ(ReadDWordLEUnsigned(ByteView(downloads[1]).subspan(2)), flash.base + 1);
    EXPECT_EQ(downloads[1][6], 3);
}

TEST_P(ServicesOnSim, FileFlashChain)
{
    struct Case {
        std::vector<std::uint32_t> chain;
        std::uint32_t used;
    };
    start(variantConfig(2));
    connect();
    ASSERT_TRUE(ReadMemoryMap(TestLink()));
    // The used size adds up the lengths in the chain: 100 + 50 = 150. A length of 0 adds nothing,
    // an odd length counts as the next even one, 101 as 102, and 0x50000 is not counted, so that
    // result stays 100.
    for (const Case& c : {Case{{100, 50}, 150}, Case{{100, 0}, 100}, Case{{101}, 102}, Case{{100, 0x50000}, 100}}) {
        SCOPED_TRACE(c.used);
        model().writeFileFlashChain(c.chain);
        model().clearRequests();
        EXPECT_EQ(GetFileFlashUsedSize(TestLink()), c.used);
        EXPECT_LE(requestsWithCode(msUploadData).size(), 3u);
    }
    logout();

    start(variantConfig(3));
    connect();
    // Variant 3 gives 0 without asking the controller.
    EXPECT_EQ(GetFileFlashUsedSize(TestLink()), 0);
    EXPECT_TRUE(requestsWithCode(msUploadData + 30).empty());
    logout();
}

TEST_P(EveryInterface, SixtyFourKilobytesRoundTrip)
{
    // The serial links frame both variants alike: one variant each keeps the paced run short.
    const std::vector<int> variants = GetParam() == Link::Rs232 ? std::vector{2}
                                      : GetParam() == Link::Usb ? std::vector{3}
                                                                : std::vector{2, 3};
    for (const int variant : variants) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        // Without debug mode variant 3 does not offer RAM writes, and the first chunk would fail.
        gDebugMode = true;
        const auto layout = model().memoryLayout();
        const std::uint32_t base = layout.ram.base;
        const ByteArray image = randomBytes(0x10000, static_cast<unsigned>(variant));
        // 65536 bytes make 273 chunks of 240 and a last one of 16, so a short final block is
        // covered too.
        constexpr std::size_t kChunk = 240;
        connect();
        std::int16_t status = -1;
        for (std::size_t at = 0; at < image.size(); at += kChunk) {
            const std::size_t count = std::min(kChunk, image.size() - at);
            // Set anew for each chunk, because ModifyMemory takes the area by reference and may
            // change it.
            MemoryArea area = maRamData;
            const ByteArray chunk(image.begin() + static_cast<std::ptrdiff_t>(at),
                                  image.begin() + static_cast<std::ptrdiff_t>(at + count));
            ASSERT_TRUE(ModifyMemory(TestLink(), static_cast<Address>(base + at), area, chunk,
                                     static_cast<std::int16_t>(count), false, status))
                << at;
        }
        // Checked in the simulator's memory before reading back, so that an error made alike in
        // both directions cannot cancel out.
        EXPECT_EQ(simMemory(AreaCode::RamData, base, image.size()), image);
        ByteArray read;
        for (std::size_t at = 0; at < image.size(); at += kChunk) {
            const std::size_t count = std::min(kChunk, image.size() - at);
            ByteArray data;
            ASSERT_TRUE(DumpMemory(TestLink(), static_cast<Address>(base + at), maRamData, data,
                                   static_cast<std::int16_t>(count), status))
                << at;
            read.insert(read.end(), data.begin(), data.end());
        }
        logout();
        EXPECT_EQ(read, image);
    }
}

// The tests of ServicesOnSim leave out USB. EveryInterface needs its own line, as its tests are a
// suite of their own, and runs on all three links.
INSTANTIATE_TEST_SUITE_P(Links, ServicesOnSim, testing::Values(Link::Rs232, Link::Can), linkName);
INSTANTIATE_TEST_SUITE_P(Links, EveryInterface, testing::Values(Link::Rs232, Link::Usb, Link::Can), linkName);

} // namespace
} // namespace plclink
