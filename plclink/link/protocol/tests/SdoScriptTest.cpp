// The SDO client against a scripted server on the virtual CAN bus: the server's exact answers of
// the vectors, and answers a real server would not give (aborts, wrong end of a block upload).
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"

#include "platform/can/CanBus.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;
// With this node the client sends on 0x609 and listens on 0x589.
constexpr std::int16_t kNode = 9;

// Pads a message with zeros to the full 8 bytes, because the tests compare whole frames and the
// client's unused bytes are expected to be zero.
Bytes msg(std::initializer_list<std::uint8_t> bytes)
{
    Bytes m(bytes);
    m.resize(8, 0);
    return m;
}

// Plays the server from its own thread: for each step it takes one message of the client and
// sends the step's answers.
class ScriptedSdoServer {
public:
    // A step with no answers still takes one client message and stays silent, which is how a
    // script plays a missing reply or a message that needs none.
    struct Step {
        std::vector<Bytes> answers;
    };

    explicit ScriptedSdoServer(std::vector<Step> steps)
    {
        // The bus is opened before the thread starts, so the server is already attached when the
        // test's client sends its first message, and m_open is settled before isOpen() can be
        // called.
        m_open = m_bus.open(test::testBusName(), testsupport::virtualBus());
        m_thread = std::thread([this, steps = std::move(steps)] {
            for (const Step& step : steps) {
                const auto message = next();
                // A client message that stays away for 3 seconds ends the whole script: later
                // steps are not played and the 300 ms of listening afterwards is skipped.
                if (!message)
                    return;
                m_received.push_back(*message);
                for (const Bytes& answer : step.answers)
                    send(answer);
            }
            // Whatever the client sends after the script.
            while (const auto message = next(300))
                m_received.push_back(*message);
        });
    }
    // A std::thread destroyed while joinable terminates the program, so the join is needed also
    // when an assertion leaves the test early.
    ~ScriptedSdoServer() { join(); }

    bool isOpen() const { return m_open; }
    // What the client sent, once the script has run.
    const std::vector<Bytes>& received()
    {
        // Joining first is what allows m_received to go without a lock: the thread has stopped
        // writing when the test reads. The call therefore lasts until the client has been quiet
        // for 300 ms.
        join();
        return m_received;
    }

private:
    std::optional<Bytes> next(int boundMs = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        // Receiving in slices of 10 ms keeps the bound true even when frames with other
        // identifiers keep arriving; those are dropped without using up a step.
        while (std::chrono::steady_clock::now() < end) {
            platform::can::CanFrame frame;
            if (m_bus.receive(frame, std::chrono::milliseconds(10)) == platform::can::CanBus::Receive::Frame &&
                frame.id == 0x600u + kNode)
                return Bytes(frame.data.begin(), frame.data.begin() + frame.len);
        }
        return std::nullopt;
    }
    void send(const Bytes& data)
    {
        platform::can::CanFrame frame;
        frame.id = 0x580u + kNode;
        frame.len = static_cast<std::uint8_t>(data.size());
        std::copy(data.begin(), data.end(), frame.data.begin());
        m_bus.send(frame);
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    platform::can::CanBus m_bus;
    bool m_open = false;
    std::vector<Bytes> m_received;
    std::thread m_thread;
};

class SdoScriptTest : public test::FreshStateTest {
protected:
    // Node and variant must be in place before OpenInterface. Whether block transfers are used is
    // left to each test.
    void SetUp() override
    {
        gInterface = ifCan;
        gProtocolVariant = pvC167;
        gCanBoard = 0;
        gVciVersion = 1;
        gDownloadId = kNode;
        FitCanSettingsToVariant(gProtocolVariant);
        OpenInterface(TestLink());
        ASSERT_TRUE(gInterfaceReady);
    }
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    test::RealTimeWindow window;
};

TEST_F(SdoScriptTest, UploadsTakeWhatTheServerAnswers)
{
    const Bytes response = msg({0xA1});
    struct Case {
        const char* name;
        bool blocks;
        std::vector<ScriptedSdoServer::Step> script;
        bool done;
        Bytes data;
    };
    // In the block upload the segments carry 7 bytes each, 14 in all. The end request 0xD1 holds
    // the number of unused bytes in bits 2 to 4, here 4, which leaves 10. The final empty step
    // takes the client's closing 0xA1. In the expedited answer 0x4B the same kind of count is 2,
    // so 2 of the 4 data bytes are valid.
    const Case cases[] = {
        {"expedited answer of 2 bytes", false, {{{msg({0x4B, 0x25, 0x10, 0x03, 0x05, 0x00})}}}, true, {0x05, 0x00}},
        {"block upload closed by its end request",
         true,
         {{{msg({0xC2, 0x25, 0x10, 0x03, 10})}},
          {{msg({0x01, 1, 2, 3, 4, 5, 6, 7}), msg({0x82, 8, 9, 10})}},
          {{msg({0xD1})}},
          {{}}},
         true,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"block upload answered by another segment instead of the end request",
         true,
         {{{msg({0xC2, 0x25, 0x10, 0x03, 10})}},
          {{msg({0x01, 1, 2, 3, 4, 5, 6, 7}), msg({0x82, 8, 9, 10})}},
          {{msg({0x83, 11, 12})}}},
         false,
         {}},
        {"block upload answered by an abort instead of the end request",
         true,
         {{{msg({0xC2, 0x25, 0x10, 0x03, 10})}},
          {{msg({0x01, 1, 2, 3, 4, 5, 6, 7}), msg({0x82, 8, 9, 10})}},
          {{msg({0x80, 0x25, 0x10, 0x03, 0x00, 0x00, 0x00, 0x08})}}},
         false,
         {}},
        {"abort to the upload initiate", false, {{{msg({0x80, 0x25, 0x10, 0x03, 0x00, 0x00, 0x00, 0x08})}}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSdoServer server(c.script);
        ASSERT_TRUE(server.isOpen());
        TestLink().canBlockActive = c.blocks;
        ByteArray data;
        EXPECT_EQ(SdoUpload(TestLink(), kSdoRequestIndex, kSdoResponseSubIndex, data), c.done);
        // After a failed upload the contents of data are left open; only the return value is
        // checked.
        if (c.done) {
            EXPECT_EQ(data, c.data);
        }
        const std::vector<Bytes> sent = server.received();
        ASSERT_FALSE(sent.empty());
        // The block initiate asks for blocks of 0x7F = 127 segments and gives 8 as the size up to
        // which the server may answer with an ordinary upload.
        EXPECT_EQ(sent[0], c.blocks ? msg({0xA0, 0x25, 0x10, 0x03, 0x7F, 0x08}) : msg({0x40, 0x25, 0x10, 0x03}));
        if (c.done && c.blocks) {
            EXPECT_EQ(sent.back(), response) << "the end answered";
        }
    }
}

TEST_F(SdoScriptTest, DownloadFailsOnAnAnswerThatDoesNotMatchTheStep)
{
    struct Case {
        const char* name;
        std::vector<ScriptedSdoServer::Step> script;
    };
    const Bytes abort = msg({0x80, 0x25, 0x10, 0x01, 0x00, 0x00, 0x00, 0x08});
    // Ten bytes need an initiate and two segments, so each script stops before the transfer could
    // finish. The second case names object 0x1F50, low byte first, where 0x1025 was asked. The
    // first segment has toggle 0 and would be confirmed by 0x20; 0x30 has the toggle bit set.
    const Case cases[] = {
        {"abort to the initiate", {{{abort}}}},
        {"answer for another object", {{{msg({0x60, 0x50, 0x1F, 0x01})}}}},
        {"segment answered with the wrong toggle", {{{msg({0x60, 0x25, 0x10, 0x01})}}, {{msg({0x30})}}}},
        {"abort to a segment", {{{msg({0x60, 0x25, 0x10, 0x01})}}, {{abort}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSdoServer server(c.script);
        ASSERT_TRUE(server.isOpen());
        SdoDownloadState state;
        EXPECT_FALSE(SdoDownload(TestLink(), state, kSdoRequestIndex, kSdoRequestSubIndex, 1, Bytes(10, 0x77), 1,
                                 {.transferSize = 10}));
        // The server listens for another 300 ms after its last step, so an equal count shows that
        // the client sent neither a further segment nor an abort in that time.
        EXPECT_EQ(server.received().size(), c.script.size()) << "nothing sent after the failed step, no abort";
    }
}

TEST_F(SdoScriptTest, BlockDownloadWaitsForEachAcknowledge)
{
    // Block size 2 and no acknowledge after the second segment: the client stops there.
    ScriptedSdoServer server({{{msg({0xA0, 0x25, 0x10, 0x01, 2})}}, {{}}, {{}}});
    ASSERT_TRUE(server.isOpen());
    SdoDownloadState state;
    EXPECT_FALSE(SdoBlockDownload(TestLink(), state, kSdoRequestIndex, kSdoRequestSubIndex, 1, Bytes(30, 0x42), 1,
                                  {.transferSize = 30}));
    const std::vector<Bytes> sent = server.received();
    // Thirty bytes would take five segments, but only the initiate and the two segments of the
    // first block may arrive: the third segment has to wait for the acknowledge.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1][0], 0x01);
    EXPECT_EQ(sent[2][0], 0x02);
    EXPECT_EQ(state.sequence, 0);
}

} // namespace
} // namespace plclink
