// The controller on a real pseudo-terminal, driven by a scripted PC side.
#include "sim/controller/serial/PtyLink.h"
#include "sim/controller/serial/SerialSide.h"
#include "sim/controller/testing/PcSerialPort.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace sim::controller {
namespace {

using testing::pcAck;
using testing::pcExchange;
using testing::pcFrame;
using testing::PcSerialPort;
using namespace std::chrono;

ControllerConfig configOf(int variant, std::uint32_t baud = 115200)
{
    ControllerConfig c;
    c.variant = variant;
    c.baud = baud;
    return c;
}

struct SerialFixture {
    // A missing pseudo-terminal ends the test with an exception here, before a null serial can be
    // used.
    explicit SerialFixture(ControllerConfig config) : model(std::move(config)), serial(SerialSide::start(model))
    {
        if (!serial)
            throw std::runtime_error("no pseudo-terminal");
    }
    const std::string& slavePath() const { return serial->slavePath(); }
    // Declared before serial, so it is built first and destroyed last: the serving thread, which
    // works on the model, has been joined by then.
    ControllerModel model;
    std::unique_ptr<SerialSide> serial;
};

TEST(SerialLinkTest, LoginExchangeByteForByte)
{
    SerialFixture f(configOf(1));
    PcSerialPort pc(f.slavePath(), 115200);
    // Written out by hand to pin the format: two start bytes, length 1 and block number 1 with the
    // low byte first, checksum, last-block flag, then the payload. The checksum is the low byte of
    // the sum of the other eight bytes: 0xAA + 0xAA + 1 + 1 + 1 + 1 = 0x158, hence 0x58.
    pc.write(Bytes{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x58, 0x01, 0x01});
    EXPECT_EQ(pc.read(6), pcAck(1));
    // Acknowledge 0 closes the request, and the response comes after it. The same pattern runs the
    // other way below: the PC acknowledges block 1 and the controller closes with 0.
    pc.write(pcAck(0));
    const Bytes frame = pc.readFrame();
    ASSERT_EQ(frame.size(), 8u + 17u);
    // Byte 6, the checksum, is compared with itself here and tested on the next line by framing
    // the received payload afresh.
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), (Bytes{0xAA, 0xAA, 17, 0, 1, 0, frame[6], 1}));
    EXPECT_EQ(frame[6], pcFrame(1, true, Bytes(frame.begin() + 8, frame.end()))[6]);
    pc.write(pcAck(1));
    EXPECT_EQ(pc.read(6), pcAck(0));
    const auto log = f.model.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, Bytes{1});
    EXPECT_EQ(f.model.counters().finalAcksReceived, 1u);
}

TEST(SerialLinkTest, AnswersOnlyAtItsOwnRate)
{
    SerialFixture f(configOf(2, 57600));
    PcSerialPort pc(f.slavePath(), 38400);
    pc.write(pcFrame(1, true, {1}));
    EXPECT_TRUE(pc.read(1, 400).empty());
    // The 9 bytes are the whole frame, 8 of header and 1 of payload. They count as garbled and
    // never become a request.
    EXPECT_EQ(f.model.counters().garbledBytes, 9u);
    EXPECT_TRUE(f.model.requests().empty());
    pc.setRate(57600);
    // The same line and controller answer once the rates agree, so the earlier garbage leaves
    // nothing behind that spoils the exchange.
    EXPECT_EQ(pcExchange(pc, {1}).size(), 154u);
    // What reached the line at which rate: the frame at 38400, then frame and two acknowledges.
    EXPECT_EQ(f.model.serialInputRates(), (std::vector<RateRun>{{38400, 9}, {57600, 9 + 6 + 6}}));
}

TEST(SerialLinkTest, RatesWithoutATermiosConstantWorkToo)
{
    // 28800 is missing from the usual set of termios speed constants, so this rate has to be set
    // and read back by other means.
    SerialFixture f(configOf(2, 28800));
    PcSerialPort pc(f.slavePath(), 38400);
    pc.write(pcFrame(1, true, {1}));
    EXPECT_TRUE(pc.read(1, 300).empty());
    pc.setRate(28800);
    EXPECT_EQ(pcExchange(pc, {1}).size(), 154u);
    // The last run is the one to look at, since the attempt at 38400 comes before it.
    EXPECT_EQ(f.model.serialInputRates().back().rate, 28800u);
}

TEST(SerialLinkTest, OutputIsGarbageWhenThePcSwitchedRateMeanwhile)
{
    ControllerConfig config = configOf(2, 57600);
    SerialFixture f(config);
    f.model.setFaults([] {
        Faults x;
        // The delay leaves time for the PC to change its rate after the request is closed but
        // before the answer is sent: the switch comes at about 50 ms, the answer at about 300 ms.
        x.responseDelayMs = 300;
        return x;
    }());
    PcSerialPort pc(f.slavePath(), 57600);
    pc.write(pcFrame(1, true, {16}));
    ASSERT_EQ(pc.read(6), pcAck(1));
    pc.write(pcAck(0));
    std::this_thread::sleep_for(milliseconds(50));
    pc.setRate(9600);
    // An intact answer would be 11 bytes, 8 of header and 3 of payload. How many arrive garbled is
    // left open.
    const Bytes got = pc.read(11, 1500);
    ASSERT_FALSE(got.empty());
    // An intact frame starts with 0xAA, so a different first byte shows that the data did not pass
    // unharmed.
    EXPECT_NE(got[0], 0xAA);
}

TEST(SerialLinkTest, PacesItsBytesToTheRate)
{
    ControllerConfig config = configOf(2, 9600);
    // Large enough for the 257-byte answer to travel as one block. More blocks would add headers
    // and acknowledges, and the byte count below would no longer hold.
    config.responseBlockSize = 2048;
    SerialFixture f(config);
    PcSerialPort pc(f.slavePath(), 9600);
    // Upload Data of 255 bytes: request 18 + ack 6 + final 6, response 265 + ack 6 + final 6 bytes.
    Bytes request{210, 0};
    putLe32(request, f.model.memoryLayout().ram.base);
    putLe16(request, 255);
    putLe16(request, 5);
    const auto start = steady_clock::now();
    EXPECT_EQ(pcExchange(pc, request).size(), 257u);
    // Ten bits go over the wire for each byte, counting start and stop bit: 307 bytes at 9600 baud
    // take about 0.32 s. The check allows 5 percent less, about 0.304 s, and sets no upper bound,
    // since a busy machine may be slower.
    const double wireSeconds = (18 + 6 + 6 + 265 + 6 + 6) * 10.0 / 9600;
    EXPECT_GE(duration<double>(steady_clock::now() - start).count(), wireSeconds * 0.95);
}

TEST(SerialLinkTest, ResyncsAfterGarbageBeforeTheFrame)
{
    SerialFixture f(configOf(3));
    PcSerialPort pc(f.slavePath(), 115200);
    pc.write(Bytes(129, 0x00));
    Bytes damaged = pcFrame(1, true, {1, 2});
    // Flips one bit of the checksum and leaves the rest of the frame whole, so that the checksum
    // alone gives it away.
    damaged[6] ^= 0x40;
    pc.write(damaged);
    EXPECT_EQ(pcExchange(pc, {16}), (Bytes{0, 0, 5}));
    const WireCounters c = f.model.counters();
    EXPECT_EQ(c.parser.checksumErrors, 1u);
    // The 129 zero bytes and the 10 bytes of the damaged frame add up to 139. The damaged frame is
    // dropped whole, and the good one after it is still found.
    EXPECT_EQ(c.parser.discardedBytes, 129u + damaged.size());
    // One request is logged, so the damaged frame never reached the model.
    ASSERT_EQ(f.model.requests().size(), 1u);
}

TEST(SerialLinkTest, JoinsRequestBlocksAndSplitsTheResponseIntoBlocks)
{
    ControllerConfig config = configOf(2);
    config.responseBlockSize = 100;
    SerialFixture f(config);
    PcSerialPort pc(f.slavePath(), 115200);
    const std::uint32_t ram = f.model.memoryLayout().ram.base;
    // The write request has 10 bytes ahead of its data: code, a zero byte, a four-byte address, a
    // two-byte count and a two-byte area. With 250 bytes of data it is 260 long, which the cuts
    // below divide into 100, 100 and 60.
    Bytes write{209, 0};
    putLe32(write, ram);
    putLe16(write, 250);
    putLe16(write, 5);
    for (int i = 0; i < 250; ++i)
        write.push_back(static_cast<std::uint8_t>(i));
    // The request in three numbered blocks, the last one flagged.
    const std::size_t cuts[] = {0, 100, 200, write.size()};
    for (int b = 0; b < 3; ++b) {
        pc.write(pcFrame(static_cast<std::uint16_t>(b + 1), b == 2,
                         Bytes(write.begin() + static_cast<std::ptrdiff_t>(cuts[b]),
                               write.begin() + static_cast<std::ptrdiff_t>(cuts[b + 1]))));
        // Each block is acknowledged under its own number before the next one is sent.
        ASSERT_EQ(pc.read(6), pcAck(static_cast<std::uint16_t>(b + 1)));
    }
    pc.write(pcAck(0));
    const Bytes answer = pc.readFrame();
    // Eight bytes of header and a two-byte status, so the write needs a single block.
    ASSERT_EQ(answer.size(), 10u);
    pc.write(pcAck(1));
    ASSERT_EQ(pc.read(6), pcAck(0));

    Bytes read{210, 0};
    putLe32(read, ram);
    putLe16(read, 250);
    putLe16(read, 5);
    pc.write(pcFrame(1, true, read));
    ASSERT_EQ(pc.read(6), pcAck(1));
    pc.write(pcAck(0));
    Bytes joined;
    // The answer is a two-byte status and 250 bytes of data, 252 in all. At 100 bytes a block that
    // makes 100, 100 and 52, with the flag set on the third alone.
    for (std::uint16_t block = 1; block <= 3; ++block) {
        const Bytes frame = pc.readFrame();
        ASSERT_GE(frame.size(), 8u);
        EXPECT_EQ(le16At(frame, 4), block);
        EXPECT_EQ(frame[7], block == 3 ? 1 : 0);
        joined.insert(joined.end(), frame.begin() + 8, frame.end());
        // The next block is sent only after this acknowledge, so leaving it out would stall the
        // loop.
        pc.write(pcAck(block));
    }
    EXPECT_EQ(pc.read(6), pcAck(0));
    // Skips the status in the answer and the 10 leading bytes of the write request, which leaves
    // the 250 data bytes on both sides.
    EXPECT_EQ(Bytes(joined.begin() + 2, joined.end()), Bytes(write.begin() + 10, write.end()));
}

TEST(SerialLinkTest, AnAcknowledgeForAnotherBlockEndsTheResponse)
{
    ControllerConfig config = configOf(2);
    // Forces an answer of several blocks: the first frame is 8 + 50 = 58 bytes, with more of the
    // 154 bytes still to come.
    config.responseBlockSize = 50;
    SerialFixture f(config);
    PcSerialPort pc(f.slavePath(), 115200);
    pc.write(pcFrame(1, true, {1}));
    ASSERT_EQ(pc.read(6), pcAck(1));
    pc.write(pcAck(0));
    ASSERT_EQ(pc.readFrame().size(), 58u);
    // Names block 2 while block 1 is waiting for its acknowledge. The controller gives up the
    // answer and sends neither a repeat nor block 2.
    pc.write(pcAck(2));
    EXPECT_TRUE(pc.read(1, 300).empty());
    EXPECT_EQ(f.model.counters().abandonedResponses, 1u);
    EXPECT_EQ(pcExchange(pc, {16}).size(), 3u); // the next exchange works again
}

TEST(SerialLinkTest, IgnoresKeepAliveAcknowledgesWhileItWorks)
{
    SerialFixture f(configOf(3));
    f.model.setFaults([] {
        Faults x;
        x.responseDelayMs = 400;
        return x;
    }());
    PcSerialPort pc(f.slavePath(), 115200);
    pc.write(pcFrame(1, true, {16}));
    ASSERT_EQ(pc.read(6), pcAck(1));
    pc.write(pcAck(0));
    // The acknowledges go out at about 100, 200 and 300 ms, inside the 400 ms the controller waits
    // before it answers. They are counted as stray and must not be taken for the acknowledge of
    // block 1.
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(milliseconds(100));
        pc.write(pcAck(0));
    }
    const Bytes frame = pc.readFrame();
    ASSERT_EQ(frame.size(), 11u);
    pc.write(pcAck(1));
    EXPECT_EQ(pc.read(6), pcAck(0));
    EXPECT_EQ(f.model.counters().strayAcks, 3u);
}

// A controller falling silent in the middle of a request acknowledges none of its later blocks.
TEST(SerialLinkTest, SilenceHoldsFromTheMomentItFalls)
{
    SerialFixture f(configOf(2));
    PcSerialPort pc(f.slavePath(), 115200);
    // The flag is off, so the controller goes on waiting for block 2. Its acknowledge is read
    // before the fault is set, which makes sure the silence begins between the two blocks.
    pc.write(pcFrame(1, false, {16}));
    ASSERT_EQ(pc.read(6), pcAck(1));
    Faults silent;
    silent.silent = true;
    f.model.setFaults(silent);
    pc.write(pcFrame(2, true, {0}));
    EXPECT_TRUE(pc.read(1, 500).empty());
}

TEST(SerialLinkTest, FaultInjections)
{
    struct Case {
        const char* name;
        Faults faults;
        Bytes wantAfterFinalAck; // what follows the PC's acknowledge of the answer
        bool requestAcked = true;
    };
    Faults noFinal;
    noFinal.dropFinalAcks = 1;
    Faults ignore;
    ignore.ignoreRequests = 1;
    Faults silent;
    silent.silent = true;
    Faults wrongAck;
    wrongAck.wrongAckBlocks = 1;
    // Each case has a controller of its own, so a fault left over from one cannot reach the next.
    const Case cases[] = {
        {"missing final acknowledge", noFinal, {}},
        {"request ignored", ignore, {}, false},
        {"silent controller", silent, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialFixture f(configOf(2));
        f.model.setFaults(c.faults);
        PcSerialPort pc(f.slavePath(), 115200);
        pc.write(pcFrame(1, true, {16}));
        if (!c.requestAcked) {
            // With the request unacknowledged there is no answer to read, so the case ends here.
            EXPECT_TRUE(pc.read(1, 500).empty());
            continue;
        }
        ASSERT_EQ(pc.read(6), pcAck(1));
        pc.write(pcAck(0));
        ASSERT_EQ(pc.readFrame().size(), 11u);
        pc.write(pcAck(1));
        // An empty result means that the closing acknowledge did not come within 500 ms.
        EXPECT_EQ(pc.read(6, 500), c.wantAfterFinalAck);
        EXPECT_EQ(pcExchange(pc, {16}).size(), 3u); // one-shot: the next exchange is whole
    }
    // Tested apart from the table because the acknowledge itself is wrong: it names block 2 for
    // block 1, which the loop's check for block 1 would reject.
    SerialFixture f(configOf(2));
    f.model.setFaults(wrongAck);
    PcSerialPort pc(f.slavePath(), 115200);
    pc.write(pcFrame(1, true, {16}));
    EXPECT_EQ(pc.read(6), pcAck(2));
}

TEST(SerialLinkTest, ACutResponseStopsAtThatByte)
{
    // The cut counts through the 11-byte answer frame and on into the 6-byte closing acknowledge.
    // So 0 sends nothing, 10 lacks the last byte of the frame, 11 is the frame alone, 13 adds two
    // bytes of the acknowledge and 16 all but its last. The acknowledge of the request is not
    // counted.
    for (const std::size_t cut : {0u, 1u, 7u, 10u, 11u, 13u, 16u}) {
        SCOPED_TRACE(cut);
        SerialFixture f(configOf(2));
        Faults faults;
        faults.cutResponseAtByte = cut;
        f.model.setFaults(faults);
        PcSerialPort pc(f.slavePath(), 115200);
        pc.write(pcFrame(1, true, {16}));
        ASSERT_EQ(pc.read(6), pcAck(1));
        pc.write(pcAck(0));
        Bytes got = pc.read(std::min<std::size_t>(cut, 11), 1000);
        // The PC acknowledges only a frame that came whole, and without that acknowledge there
        // would be no closing one to cut.
        if (cut >= 11) {
            pc.write(pcAck(1));
            const Bytes tail = pc.read(6, 300);
            got.insert(got.end(), tail.begin(), tail.end());
        }
        EXPECT_EQ(got.size(), cut);
        EXPECT_TRUE(pc.read(1, 200).empty());
    }
}

TEST(SerialLinkTest, SplitWritesStillFormWholeFrames)
{
    SerialFixture f(configOf(1));
    Faults faults;
    faults.splitChunk = 3;
    faults.splitPauseMs = 20;
    f.model.setFaults(faults);
    PcSerialPort pc(f.slavePath(), 115200);
    const auto start = steady_clock::now();
    EXPECT_EQ(pcExchange(pc, {1}).size(), 17u);
    // 6 + 25 + 6 bytes written in pieces of 3 with 20 ms between them.
    EXPECT_GE(duration_cast<milliseconds>(steady_clock::now() - start).count(), 10 * 20);
}

TEST(SerialLinkTest, ASessionInEveryVariantRoundTripsMemory)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        ControllerConfig config = configOf(variant);
        config.password = "4711";
        SerialFixture f(config);
        PcSerialPort pc(f.slavePath(), 115200);
        // Variant 3 uses the same services with codes 30 higher: 239 to write, 240 to read and 242
        // for the password, against 209, 210 and 212.
        const std::uint8_t offset = variant == 3 ? 30 : 0;
        EXPECT_EQ(pcExchange(pc, {1}).size(), variant == 1 ? 17u : 154u);
        Bytes password{static_cast<std::uint8_t>(212 + offset), 0};
        // Variant 1 takes the password as a two-byte number. The others take a length, one word
        // and the text, where the length covers word and text: 2 + 4 = 6, or 4 + 4 = 8 in variant
        // 3.
        if (variant == 1) {
            putLe16(password, 4711);
        } else {
            // "4711" is a whole number of words in either size: no padding.
            const std::uint32_t w = variant == 3 ? 4 : 2;
            (w == 2 ? putLe16 : putLe32)(password, w + 4);
            (w == 2 ? putLe16 : putLe32)(password, w == 2 ? 0x5F59u : 0x31313734u);
            putText(password, "4711");
        }
        EXPECT_EQ(pcExchange(pc, password), (Bytes{0, 0}));
        const std::uint32_t ram = f.model.memoryLayout().ram.base;
        Bytes pattern;
        // 13 is odd, so 256 bytes in a row all differ and data put at a wrong offset shows up.
        // Adding the variant gives each round its own pattern.
        for (int i = 0; i < 1024; ++i)
            pattern.push_back(static_cast<std::uint8_t>(i * 13 + variant));
        // Written in five pieces of 200 bytes and one of 24, but read back in four of 255 and one
        // of 4, so that the two sets of borders do not coincide.
        for (std::size_t at = 0; at < pattern.size(); at += 200) {
            const std::size_t count = std::min<std::size_t>(200, pattern.size() - at);
            Bytes write{static_cast<std::uint8_t>(209 + offset), 0};
            putLe32(write, ram + static_cast<std::uint32_t>(at));
            putLe16(write, static_cast<std::uint32_t>(count));
            putLe16(write, 5);
            write.insert(write.end(), pattern.begin() + static_cast<std::ptrdiff_t>(at),
                         pattern.begin() + static_cast<std::ptrdiff_t>(at + count));
            ASSERT_EQ(pcExchange(pc, write), (Bytes{0, 0}));
        }
        Bytes back;
        for (std::size_t at = 0; at < pattern.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, pattern.size() - at);
            Bytes read{static_cast<std::uint8_t>(210 + offset), 0};
            putLe32(read, ram + static_cast<std::uint32_t>(at));
            putLe16(read, static_cast<std::uint32_t>(count));
            putLe16(read, 5);
            const Bytes answer = pcExchange(pc, read);
            ASSERT_EQ(answer.size(), count + 2);
            back.insert(back.end(), answer.begin() + 2, answer.end());
        }
        EXPECT_EQ(back, pattern);
        // Looks into the model directly as well, since a write and a read that were wrong in the
        // same way would still agree over the line.
        EXPECT_EQ(f.model.readMemory(AreaCode::RamData, ram, pattern.size()), pattern);
        EXPECT_EQ(pcExchange(pc, {2}), (Bytes{0, 0}));
    }
}

// A test's clock runs ahead while the controller has no input to deal with: bytes it has taken
// off the line count as input until it asks for more, or a request it is still reading would look
// like silence.
TEST(SerialLinkTest, InputTakenOffTheLineIsPendingUntilTheNextRead)
{
    PtyLink link;
    link.setRateSource([] { return 115200u; });
    PcSerialPort pc(link.slavePath(), 115200);
    EXPECT_FALSE(link.inputPending());
    pc.write(Bytes{7});
    EXPECT_EQ(link.read(steady_clock::now() + seconds(2)), Bytes{7});
    EXPECT_TRUE(link.inputPending()) << "handed on, not yet dealt with";
    // The second read brings nothing, yet asking again is what marks the earlier byte as dealt
    // with.
    EXPECT_TRUE(link.read(steady_clock::now() + milliseconds(20)).empty());
    EXPECT_FALSE(link.inputPending());
}

TEST(SerialLinkTest, LinkPathPointsAtTheLine)
{
    const testsupport::TempDir dir("controller_sim_link");
    const std::string link = dir.file("com1");
    {
        // The inner block ends the serial side before the path is looked at. The model is declared
        // first, so it outlives the thread that uses it.
        ControllerModel model(configOf(2));
        const auto serial = SerialSide::start(model, link);
        ASSERT_TRUE(serial);
        PcSerialPort pc(link, 115200);
        EXPECT_EQ(pcExchange(pc, {16}).size(), 3u);
    }
    EXPECT_NE(::access(link.c_str(), F_OK), 0);
}

} // namespace
} // namespace sim::controller
