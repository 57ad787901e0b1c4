// The serial measuring device service: its decoding against the device's figures, and the service
// stepped by hand on a pseudo-terminal that the test answers.
#include "BusServiceOwner.h"

#include "platform/comm/CommControl.h"
#include "server/Jom2780srv.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <bit>
#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using server::qel_msg_map;
using server::TJom2780Srv;
using State = server::TJom2780Srv::State;
using Bytes = std::vector<std::uint8_t>;

// Decoded values travel as 32-bit words holding the pattern of a single, so the tests compare
// patterns: 256.0f is 0x43800000. A result off by the last bit fails, which a comparison with a
// tolerance would let through.
std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Gives a reply of full length that is zero except for the given bytes from offset at. The copy
// checks no bounds, so at plus the number of bytes must stay within kJom2780ReplySize.
Bytes replyWith(std::size_t at, const Bytes& bytes)
{
    Bytes reply(server::kJom2780ReplySize, 0);
    std::copy(bytes.begin(), bytes.end(), reply.begin() + static_cast<std::ptrdiff_t>(at));
    return reply;
}

// The server part is 0 and the device 0xAA. Service 3 with parameter 100 gives 0x0064AA30.
qel::DataKey deviceKey(std::uint32_t serviceNo, std::uint32_t parameter)
{
    return qel::makeDataKey(0, serviceNo, 0xAA, parameter);
}

TEST(Jom2780Decode, FieldsOfTheDevicesFigures)
{
    struct Case {
        const char* name;
        std::size_t at;
        Bytes bytes;
        std::uint32_t parameter;
        float value;
    };
    // Fields are read with the highest byte first: FF CE is 65486, and as a signed 16-bit number
    // 65486 - 65536 = -50. The offsets are in bytes, so offset 12 is bit 96 of the field table.
    // The last case fills bytes 61 and 62, the end of the reply: 10 times 0.1 gives 1.
    const Case cases[] = {
        {"INT16 FF CE", 31, {0xFF, 0xCE}, 101, -50.0f},
        {"24-bit field 00 01 00", 12, {0x00, 0x01, 0x00}, 100, 256.0f},
        {"500 times the single nearest 0.1", 15, {0x00, 0x00, 0x01, 0xF4}, 133, 50.0f},
        {"INT32 all ones", 19, {0xFF, 0xFF, 0xFF, 0xFF}, 500, -0.1f},
        {"last field, scaled", 61, {0x00, 0x0A}, 116, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel_msg_map decoded;
        server::DecodeJom2780Reply(replyWith(c.at, c.bytes), 3, decoded);
        // Fields whose bytes are zero are delivered too. The equal sizes also need the keys in the
        // table to be distinct, as a duplicate would overwrite an entry and leave the map smaller.
        EXPECT_EQ(decoded.size(), server::Jom2780FieldTable.size());
        EXPECT_EQ(decoded.at(deviceKey(3, c.parameter)), bitsOf(c.value));
    }
    EXPECT_EQ(qel::encodeQelMsg({deviceKey(3, 100), 0})[0], 3 * 16);
    EXPECT_EQ(deviceKey(3, 100), 3u * 16 + 0xAAu * 256 + 100u * 65536) << "bytes lowest first 30 AA 64 00";

    // One byte too few and one too many go into the same map. The length has to be exactly 63, so
    // a check for a minimum alone would fail here.
    qel_msg_map decoded;
    server::DecodeJom2780Reply(Bytes(62, 0xFF), 3, decoded);
    server::DecodeJom2780Reply(Bytes(64, 0xFF), 3, decoded);
    EXPECT_TRUE(decoded.empty()) << "a reply of another length gives nothing";
}

TEST(Jom2780Decode, FieldsFollowEachOtherToTheLastBit)
{
    // The table starts after the first 12 bytes, 12 * 8 = 96, and has to end at 63 * 8 = 504. A
    // gap or an overlap shows at the row that follows it, because next carries the end of the row
    // before.
    std::uint32_t next = 96;
    for (const auto& field : server::Jom2780FieldTable) {
        EXPECT_EQ(field.BitStart, next) << "parameter " << qel::dataKeyPgn(field.Key);
        EXPECT_EQ(field.Key & 0xFFu, 0u) << "server and service are the service's to fill";
        EXPECT_EQ(qel::dataKeyDevice(field.Key), 0xAA);
        next = field.BitStart + field.BitCount;
    }
    EXPECT_EQ(next, 504u);
}

TEST(Jom2780Decode, ValueTypesCutAndExtendTheRawNumber)
{
    struct Case {
        qel::TValType type;
        std::uint32_t raw;
        float scale;
        float value;
    };
    // The raw numbers are wider than their types on purpose: 0x1FF keeps its low byte 0xFF, which
    // is -1 as vtInt8 and 255 as vtUInt8, and 0x18000 keeps 0x8000, which is -32768 as vtInt16.
    // For vtBool any non-zero raw number has to count as 1, hence the 5.
    const Case cases[] = {
        {qel::vtBool, 5, 1.0f, 1.0f},
        {qel::vtBool, 0, 1.0f, 0.0f},
        {qel::vtInt8, 0x1FF, 1.0f, -1.0f},
        {qel::vtUInt8, 0x1FF, 1.0f, 255.0f},
        {qel::vtInt16, 0x18000, 1.0f, -32768.0f},
        {qel::vtUInt16, 0x1FFFF, 1.0f, 65535.0f},
        {qel::vtInt32, 0xFFFFFFFF, 1.0f, -1.0f},
        {qel::vtUInt32, 0x80000000, 1.0f, -2147483648.0f},
        {qel::vtInt32, 3, 0.1f, 0.3f},
    };
    for (const Case& c : cases) {
        // The width stays at 32 bits in all rows, so the cut to 8 or 16 bits can only come from
        // the value type.
        const server::Jom2780Field field{0, 0, 32, c.scale, c.type};
        EXPECT_EQ(server::Jom2780FieldValue(field, c.raw), bitsOf(c.value)) << "type " << c.type << " raw " << c.raw;
    }
    const Bytes ones(server::kJom2780ReplySize, 0xFF);
    // With a reply of all ones, a single bit read by mistake would make the zero-width result
    // non-zero. The second call takes bits 500 to 503, the last four of the 504, and expects them
    // at the low end of the result.
    EXPECT_EQ(server::ReplyBits(std::span<const std::uint8_t, 63>(ones.data(), 63), 0, 0), 0u);
    EXPECT_EQ(server::ReplyBits(std::span<const std::uint8_t, 63>(ones.data(), 63), 500, 4), 0xFu);
}

TEST(SerialPortName, ComNamesFollowTheSerialControlsMapping)
{
    platform::setComPortPath(3, "/dev/pts/77");
    EXPECT_EQ(server::SerialDevicePath("COM3"), "/dev/pts/77");
    EXPECT_EQ(server::SerialDevicePath("com3"), "/dev/pts/77");
    EXPECT_EQ(server::SerialDevicePath("COM12"), platform::comPortPath(12));
    // The mapping belongs to the process, not to this test, so it is removed before other tests
    // can meet it. The names after it are not COM with a number from 1 up and have to come back
    // unchanged.
    platform::clearComPortPaths();
    EXPECT_EQ(server::SerialDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(server::SerialDevicePath("COM0"), "COM0");
    EXPECT_EQ(server::SerialDevicePath("COM3a"), "COM3a");
}

// The service on the slave side of a pseudo-terminal; the test answers as the device.
class Jom2780Service : public ::testing::Test {
protected:
    // Configuring does not open the port yet; the first step does. Tests can therefore change the
    // line settings or lock the port before they step the service.
    void SetUp() override { service.Configure(device.slavePath(), 3, &owner); }
    void stepTo(State state)
    {
        // The limit of ten steps turns a service that is stuck into a failure instead of an
        // endless loop. The assertion below leaves only this helper, so the calling test runs on
        // after a failure.
        for (int i = 0; i < 10 && service.CurrentState() != state; ++i)
            service.Step();
        ASSERT_EQ(service.CurrentState(), state);
    }
    // The slave's line settings, as the test sees them through a descriptor of its own.
    termios lineSettings() const
    {
        termios tio{};
        // Line settings belong to the terminal and not to a descriptor, so this second one shows
        // what the service has set. O_NOCTTY keeps the terminal from becoming the controlling one
        // of the test process.
        const int fd = ::open(device.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        tcgetattr(fd, &tio);
        ::close(fd);
        return tio;
    }
    // One cycle: the request the service sends, the reply given to it, through the hand-over.
    void cycle(const Bytes& reply)
    {
        stepTo(State::Send);
        // The reply may be written only after this step: input that is waiting before the request
        // is discarded. Reaching Idle then means that the reply has been decoded and handed over.
        service.Step();
        EXPECT_EQ(device.read(1), Bytes{0xAA});
        device.write(reply);
        stepTo(State::Idle);
    }

    // The service is declared last and so destroyed first, while the terminal and the owner it was
    // given a pointer to still exist.
    testsupport::PseudoTerminal device;
    servertest::BusServiceOwner owner;
    TJom2780Srv service;
};

TEST_F(Jom2780Service, SetsTheLineKeepingItsSoftwareFlowControl)
{
    {
        const int fd = ::open(device.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        tcgetattr(fd, &tio);
        // The port starts with parity, two stop bits and software flow control, so the checks
        // below can tell what the service clears from what it leaves alone.
        tio.c_iflag |= IXON;
        tio.c_cflag |= PARENB | CSTOPB;
        tcsetattr(fd, TCSANOW, &tio);
        ::close(fd);
    }
    stepTo(State::Send);
    const termios tio = lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(cfgetispeed(&tio), B9600);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << "raw";
    EXPECT_TRUE(tio.c_iflag & IXON) << "XON/XOFF as the port had it";
}

TEST_F(Jom2780Service, DeliversEachReplyDropsWritesAndSkipsAShortReply)
{
    owner.queueWrite(deviceKey(3, 101), 1);
    cycle(replyWith(12, {0x00, 0x01, 0x00}));
    EXPECT_EQ(owner.tables.PdoData().at(deviceKey(3, 100)), bitsOf(256.0f));
    EXPECT_EQ(owner.tables.PdoData().size(), server::Jom2780FieldTable.size());
    EXPECT_EQ(owner.tables.SdoData().count(deviceKey(3, 101)), 1u) << "the write is shown";
    service.Step(); // the empty step; the request drops the writes
    EXPECT_EQ(service.CurrentState(), State::Send);

    // The field now holds 512. Finding the 256 of the first cycle afterwards proves that the short
    // reply changed nothing.
    Bytes shortReply = replyWith(12, {0x00, 0x02, 0x00});
    shortReply.pop_back();
    cycle(shortReply);
    EXPECT_EQ(owner.tables.PdoData().at(deviceKey(3, 100)), bitsOf(256.0f)) << "62 bytes deliver nothing";
    EXPECT_EQ(service.Health().BadReplies, 1u) << "and are counted";

    cycle(replyWith(31, {0xFF, 0xCE}));
    EXPECT_EQ(owner.tables.PdoData().at(deviceKey(3, 101)), bitsOf(-50.0f));
    stepTo(State::Send);
    service.Step();
    // Two bytes are asked for and one comes, so the write queued at the start did not follow the
    // request onto the line.
    EXPECT_EQ(device.read(2, 300), Bytes{0xAA}) << "only requests ever reach the device";
}

// A stray byte in front of a whole reply would shift every field by eight bits: such a reply, of
// 64 bytes, gives nothing, and the next whole one its values.
TEST_F(Jom2780Service, ReplyLongerThanWholeGivesNothing)
{
    // The extra byte moves FF CE from offset 31 to 32, where the table would read it as parts of
    // other fields.
    Bytes longReply{0x00};
    const Bytes whole = replyWith(31, {0xFF, 0xCE});
    longReply.insert(longReply.end(), whole.begin(), whole.end());
    cycle(longReply);
    EXPECT_TRUE(owner.tables.PdoData().empty()) << "64 bytes deliver nothing";
    EXPECT_EQ(service.Health().BadReplies, 1u);

    cycle(whole);
    EXPECT_EQ(owner.tables.PdoData().at(deviceKey(3, 101)), bitsOf(-50.0f));
}

// A whole reply is taken once a 64th byte would have come on the line, not after the read's
// time-out: a byte that comes well after it belongs to no reply of this cycle.
TEST_F(Jom2780Service, WholeReplyIsTakenWithoutWaitingOutTheReadTimeOut)
{
    stepTo(State::Send);
    service.Step();
    EXPECT_EQ(device.read(1), Bytes{0xAA});
    device.write(replyWith(31, {0xFF, 0xCE}));
    // At 9600 baud a byte of ten bits takes about 1 ms, so 50 ms is far past the point where a
    // 64th byte could belong to the reply. A service still reading then would collect 64 bytes and
    // count a bad reply.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        device.write(Bytes{0x00});
    });
    stepTo(State::Idle);
    // The thread uses the fixture and has to be joined before the test ends; destroying a joinable
    // std::thread ends the process.
    late.join();
    EXPECT_EQ(owner.tables.PdoData().count(deviceKey(3, 101)), 1u) << "taken as 63 bytes";
    EXPECT_EQ(service.Health().BadReplies, 0u);
}

TEST_F(Jom2780Service, TailOfALateReplyArrivingInThePauseDoesNotShiftTheNextReply)
{
    stepTo(State::Send);
    // The byte comes while the service pauses before its request, after the first discard.
    std::thread late([this] {
        // The 30 ms have to fall inside the pause of the sending step. If that pause is shortened,
        // this delay must shrink with it, or the byte comes after the second discard and makes the
        // reply 64 bytes long.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        device.write(Bytes{0xFF});
    });
    service.Step();
    late.join();
    EXPECT_EQ(device.read(1), Bytes{0xAA});
    device.write(replyWith(31, {0xFF, 0xCE}));
    stepTo(State::Idle);
    EXPECT_EQ(owner.tables.PdoData().at(deviceKey(3, 101)), bitsOf(-50.0f));
}

TEST_F(Jom2780Service, MissingOrBusyPortIsRetried)
{
    // A flock belongs to the open file description, so this descriptor shuts out the service's own
    // although both are in one process.
    const int holder = ::open(device.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    service.Step();
    EXPECT_EQ(service.CurrentState(), State::Close) << "held by another user";
    service.Step();
    EXPECT_EQ(service.CurrentState(), State::Open);
    ::close(holder);
    // Closing the holder's only descriptor released its lock, so the same service opens the port
    // without being configured again.
    service.Step();
    EXPECT_EQ(service.CurrentState(), State::Send);

    TJom2780Srv missing;
    missing.Configure("/dev/nonexistent-serial", 1, &owner);
    missing.Step();
    EXPECT_EQ(missing.CurrentState(), State::Close);
}

} // namespace
