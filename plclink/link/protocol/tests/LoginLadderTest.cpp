// The login and its retries on the serial links, on the driven clock: the answers that make a
// login, the variant-3 mark, and the ladder of rates and protocols when no controller answers.
#include "DrivenSerialFixture.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestSerialPorts.h"
#include "plclink/testing/UsbDeviceList.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"

#include <array>
#include <functional>
#include <string>
#include <tuple>

namespace plclink {
namespace {

using namespace test;

// Nine bytes, the count the scripted controller awaits before it acknowledges.
const Bytes kLoginFrame = {0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58, 0x01, 0x01};

// What the login shows and where it stands, sampled every millisecond of the driven clock.
struct Moment {
    std::string status;
    int variant;
    std::string rate;
    // Compares all three fields: the recorder uses it to drop repeats, and the cancel test to
    // recognise its moment.
    friend bool operator==(const Moment&, const Moment&) = default;
};

// Lets a failed comparison print the moments in readable form.
std::ostream& operator<<(std::ostream& out, const Moment& m)
{
    return out << "{\"" << m.status << "\", " << m.variant << ", " << m.rate << "}";
}

class LadderRecorder {
public:
    // The first sample is taken before onSample can be set, so the callback does not see the
    // starting state.
    explicit LadderRecorder(test::FakeMainWindow& window) : m_window(window) { sample(); }
    // Runs at every sample, to act at a moment of the login (a press of Cancel).
    std::function<void(const Moment&)> onSample;

    // The moments the tries began: the plain login and every retry (a rate put back while the
    // last status still shows begins none).
    std::vector<Moment> tries() const
    {
        std::vector<Moment> out;
        for (const Moment& m : m_moments) {
            const bool isTry = m.status == "Login" || m.status.rfind("Retry", 0) == 0;
            // The comparison is with the last try kept, and leaves the rate out. The variant has
            // to be in it, because the two tries with the other protocol show the same status and
            // differ only there.
            const bool sameTry = !out.empty() && out.back().status == m.status && out.back().variant == m.variant;
            if (isTry && !sameTry)
                out.push_back(m);
        }
        return out;
    }

private:
    void sample()
    {
        const Moment now{m_window.statusText, gProtocolVariant, GetSerialBaudRate(ProgramSerialPorts())};
        // A moment is stored, and the callback run, only when something changed. Storing comes
        // first, so a try that the callback cancels is already in the list.
        if (m_moments.empty() || !(m_moments.back() == now)) {
            m_moments.push_back(now);
            if (onSample)
                onSample(now);
        }
        m_window.at(m_window.manualClock.nowMs() + 1, [this] { sample(); });
    }

    test::FakeMainWindow& m_window;
    std::vector<Moment> m_moments;
};

class LoginLadderTest : public test::DrivenSerialTest {
protected:
    void SetUp() override
    {
        DrivenSerialTest::SetUp();
        gProtocolVariant = pvC167;
    }
    void startAt(const std::string& rate) { ASSERT_TRUE(ports.MSComm1().setSettings(rate + ",n,8,1")); }
};

// Variant 1 takes exactly 17 bytes and keeps 15. Variants 2 and 3 take 18 or more, and byte 56, if
// there is one, sets the variant: mark 5 gives 3 and mark 2 gives 2. The lengths 56 and 57 lie on
// either side of that byte's existence.
TEST_F(LoginLadderTest, AnswerLengthDecidesTheLogin)
{
    struct Case {
        const char* name;
        int variant;
        std::size_t length;
        std::uint8_t mark; // byte 56 of the answer, when it has one
        bool valid;
        std::size_t kept;
        int variantAfter;
    };
    const Case cases[] = {
        {"variant 1, 17 bytes", 1, 17, 0, true, 15, 1},
        {"variant 1, 16 bytes", 1, 16, 0, false, 0, 1},
        {"variant 1, 18 bytes", 1, 18, 0, false, 0, 1},
        {"variant 2, 17 bytes", 2, 17, 0, false, 0, 2},
        {"variant 2, 18 bytes without a mark", 2, 18, 0, true, 18, 2},
        {"variant 3, 56 bytes without a mark", 3, 56, 0, true, 56, 3},
        {"variant 2, mark 5", 2, 57, 5, true, 57, 3},
        {"variant 2, mark 2", 2, 154, 2, true, 154, 2},
        {"variant 3, mark 5", 3, 154, 5, true, 154, 3},
        {"variant 3, mark 2", 3, 57, 2, true, 57, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        Bytes answer(c.length, 0x20);
        answer[0] = answer[1] = 0;
        if (c.length > 56)
            answer[56] = c.mark;
        peer.play({{9, pcAck(1)}, {6, pcFrame(1, true, answer)}, {6, pcAck(0)}});
        // The old content shows that a refused login empties the response: the size expected is
        // then 0, not 1.
        ByteArray response{0x99};
        EXPECT_EQ(LoginToController(TestLink(), response, false, false), c.valid);
        EXPECT_EQ(response.size(), c.kept);
        if (c.variant == 1 && c.valid) {
            EXPECT_EQ(response, Bytes(answer.begin() + 2, answer.end())) << "the status word is removed";
        }
        EXPECT_EQ(gProtocolVariant, c.variantAfter);
        // The 21 bytes are the login frame (9), the final acknowledge of the request (6) and the
        // acknowledge of the answer's block (6). They are the same for a refused answer, so a
        // wrong length starts no second request.
        EXPECT_EQ(peer.received(21, 50), joined({kLoginFrame, pcAck(0), pcAck(1)})) << "one request, no retry";
        EXPECT_EQ(window.statusText, "");
        peer.drain();
    }
}

TEST_F(LoginLadderTest, RatesAreTriedInTheOrderOfTheCurrentRate)
{
    using List = std::array<std::string, 6>;
    struct Case {
        const char* current;
        List list;
    };
    const Case cases[] = {
        {"9600", {"9600", "57600", "115200", "19200", "28800", "38400"}},
        {"19200", {"19200", "57600", "9600", "115200", "28800", "38400"}},
        {"28800", {"28800", "57600", "9600", "115200", "19200", "38400"}},
        {"38400", {"38400", "57600", "9600", "115200", "19200", "28800"}},
        {"57600", {"57600", "115200", "9600", "19200", "28800", "38400"}},
        {"115200", {"115200", "57600", "9600", "19200", "28800", "38400"}},
        // A rate outside the table keeps the order of the scan before.
        {"4800", {"4800", "57600", "9600", "19200", "28800", "38400"}},
    };
    // The order of the cases matters. The 4800 case expects the list that the 115200 case left,
    // with only its first entry replaced; put after another case it would need a different list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        startAt(c.current);
        // Try 0 builds the list from the port's present rate, and later tries only step through
        // it.
        EXPECT_EQ(SelectLoginBaudRate(ProgramSerialPorts(), 0), c.current);
        EXPECT_EQ(gLoginBaudList, c.list);
        EXPECT_EQ(SelectLoginBaudRate(ProgramSerialPorts(), 1), c.list[1]);
        EXPECT_EQ(GetSerialBaudRate(ProgramSerialPorts()), c.list[1]) << "the port runs at the entry";
    }
}

TEST_F(LoginLadderTest, Rs232WithoutControllerClimbsTheWholeLadder)
{
    startAt("38400");
    LadderRecorder recorder(window);
    ByteArray response;
    EXPECT_FALSE(ConnectToController(TestLink(), response));

    // The scan starts again at the current rate and then follows the list for 38400. The other
    // protocol is tried at the starting rate, first with variant 1 and then with variant 2 again.
    const std::vector<Moment> expected = {
        {"Login", 2, "38400"},
        {"Retry Login with 38400 bps", 2, "38400"},
        {"Retry Login with 57600 bps", 2, "57600"},
        {"Retry Login with 9600 bps", 2, "9600"},
        {"Retry Login with 115200 bps", 2, "115200"},
        {"Retry Login with 19200 bps", 2, "19200"},
        {"Retry Login with 28800 bps", 2, "28800"},
        {"Retry Login with other Protocol", 1, "38400"},
        {"Retry Login with other Protocol", 2, "38400"},
    };
    EXPECT_EQ(recorder.tries(), expected);
    // A failed login must leave the rate and the variant as it found them, or the next one would
    // start from the last try's settings.
    EXPECT_EQ(GetSerialBaudRate(ProgramSerialPorts()), "38400");
    EXPECT_EQ(gProtocolVariant, pvC167);
    // Nine tries make nine login frames: the plain login, then 129 zero bytes once, then the eight
    // retries. That is 9 + 129 + 72 = 210 bytes.
    Bytes wire = kLoginFrame;
    wire.insert(wire.end(), 129, 0x00);
    for (int i = 0; i < 8; ++i)
        wire = joined({wire, kLoginFrame});
    EXPECT_EQ(peer.received(wire.size()), wire);
}

TEST_F(LoginLadderTest, CancelStopsAfterTheCurrentTryAndRestoresTheVariant)
{
    struct Case {
        const char* name;
        Moment cancelAt;
        std::size_t tries;
    };
    // From 57600 the scan runs 57600, 115200, 9600, so with the plain login the cancelled try is
    // the fourth. The whole scan makes seven tries, so the first with the other protocol is the
    // eighth, and the ninth must not follow.
    const Case cases[] = {
        {"during the rate scan", {"Retry Login with 9600 bps", 2, "9600"}, 4},
        {"during the other protocol", {"Retry Login with other Protocol", 1, "57600"}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAt("57600");
        gProtocolVariant = pvC167;
        // The request of the case before would otherwise stop this login too.
        ProgramCancelRequest().clear();
        LadderRecorder recorder(window);
        recorder.onSample = [&](const Moment& m) {
            if (m == c.cancelAt)
                ProgramCancelRequest().request();
        };
        ByteArray response;
        EXPECT_FALSE(ConnectToController(TestLink(), response));
        const std::vector<Moment> tries = recorder.tries();
        EXPECT_EQ(tries.size(), c.tries);
        // A failed size check does not end the test, and back() on an empty list is undefined.
        if (!tries.empty()) {
            EXPECT_EQ(tries.back(), c.cancelAt);
        }
        EXPECT_EQ(gProtocolVariant, pvC167);
        EXPECT_EQ(GetSerialBaudRate(ProgramSerialPorts()), "57600");
        // A later sample must not raise the cancel request again.
        recorder.onSample = {};
        peer.drain();
    }
}

// Runs the login over USB: the device list maps the port number to the pseudo-terminal, so the
// test reads at the far end what the login writes.
class UsbLoginLadderTest : public test::FreshStateTest {
protected:
    static constexpr int kUsbPort = 5;
    void SetUp() override
    {
        gProtocolVariant = pvC167;
        tree.addDevice(line.slavePath(), "GOX Z512 Controller", "usb-GOX_Z512_Controller_01-if00-port0", kUsbPort);
        ports.MSComm2().setCommPort(kUsbPort);
        gInterface = ifUsb;
    }
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    testsupport::PseudoTerminal line;
    test::TestSerialPorts ports;
    test::FakeMainWindow window;
    test::UsbDeviceList tree;
};

TEST_F(UsbLoginLadderTest, ScanMakesOneTry)
{
    ByteArray response;
    EXPECT_FALSE(ConnectToController(TestLink(), response));
    // The port was opened and stays ready; only the controller's answer is missing.
    EXPECT_TRUE(gInterfaceReady);
    Bytes wire = kLoginFrame;
    wire.insert(wire.end(), 129, 0x00);
    // Four login frames in all, against nine on RS232, because the scan makes one try instead of
    // six.
    for (int i = 0; i < 3; ++i)
        wire = joined({wire, kLoginFrame});
    Bytes got;
    // The bytes arrive in pieces, so they are gathered until the expected count is reached. If too
    // few come, the comparison below fails and shows what is missing.
    testsupport::waitUntil([&] {
        const Bytes more = line.readAvailable();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= wire.size();
    });
    EXPECT_EQ(got, wire) << "plain login, one scan try, two tries with the other protocol";
    EXPECT_EQ(gProtocolVariant, pvC167);
}

} // namespace
} // namespace plclink
