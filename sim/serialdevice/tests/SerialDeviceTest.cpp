// The device's replies against the reply layout's own figures, and the device on its line.
#include "sim/serialdevice/DeviceReply.h"
#include "sim/serialdevice/SerialDeviceSim.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace {

using sim::serialdevice::buildReply;
using Bytes = std::vector<std::uint8_t>;

// The range from + count must lie within b; the tests assert the reply's length before they slice
// it.
Bytes slice(const Bytes& b, std::size_t from, std::size_t count)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + count));
}

TEST(DeviceReply, FieldsSitWhereTheReplyLayoutPutsThem)
{
    struct Case {
        const char* name;
        std::uint16_t parameter;
        std::int64_t number;
        std::size_t firstByte;
        Bytes bytes;
    };
    // Fields are big-endian and negative numbers two's complement: 500 is 0x01F4, padded to four
    // bytes, and -50 in 16 bits is 0x10000 - 50 = 0xFFCE.
    const Case cases[] = {
        {"24-bit count after 12 unused bytes", 100, 256, 12, {0x00, 0x01, 0x00}},
        {"first 32-bit total", 133, 500, 15, {0x00, 0x00, 0x01, 0xF4}},
        {"first 16-bit reading, negative", 101, -50, 31, {0xFF, 0xCE}},
        {"last field ends the reply", 116, 0x1234, 61, {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes reply = buildReply({{c.parameter, c.number}});
        ASSERT_EQ(reply.size(), 63u);
        EXPECT_EQ(slice(reply, c.firstByte, c.bytes.size()), c.bytes);
        // Only one parameter is set, so the non-zero bytes of the whole reply must be as many as
        // those expected in its field. A number that also spilled into a neighbouring field would
        // raise the count.
        const int setBytes =
            std::accumulate(reply.begin(), reply.end(), 0, [](int n, std::uint8_t b) { return n + (b != 0); });
        EXPECT_EQ(setBytes, static_cast<int>(
                                std::count_if(c.bytes.begin(), c.bytes.end(), [](std::uint8_t b) { return b != 0; })))
            << "no other byte is touched";
    }
    // The channels' widths must fill what the 12 unused bytes leave: 504 bits in all, less 96, is
    // 408.
    unsigned bits = 0;
    for (const auto& channel : sim::serialdevice::deviceChannels())
        bits += channel.bits;
    EXPECT_EQ(12 * 8 + bits, 63u * 8);
}

// The device serving on its own thread, and the test as the program on the slave side.
class DeviceOnLine : public ::testing::Test {
protected:
    // The pipe and the device must exist before the thread starts, as serve() uses both. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void start(sim::serialdevice::DeviceOptions options = {})
    {
        ASSERT_EQ(::pipe(m_stop), 0);
        m_device = std::make_unique<sim::serialdevice::SerialDeviceSim>(std::move(options));
        m_serving = std::thread([this] { m_device->serve(m_stop[0]); });
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
        // O_NONBLOCK keeps a read without data from hanging.
        m_line = ::open(m_device->slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(m_line, 0);
    }
    // The byte makes the pipe readable, which ends serve(). The join has to come before the
    // descriptors close and before the members go, because the thread uses the device until then
    // and destroying a joinable thread ends the program.
    void TearDown() override
    {
        if (m_serving.joinable()) {
            [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
            m_serving.join();
        }
        for (const int fd : {m_line, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // Raw mode gives 8 data bits without parity and switches off echo and the translation of
    // bytes, which would otherwise alter a binary reply.
    void setLine(speed_t speed) const
    {
        termios tio{};
        tcgetattr(m_line, &tio);
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        tcsetattr(m_line, TCSANOW, &tio);
    }
    // The reply to one request: the bytes that come until the line has been quiet for quietMs.
    Bytes request(int quietMs = 300) const
    {
        const std::uint8_t byte = 0xAA;
        EXPECT_EQ(::write(m_line, &byte, 1), 1);
        Bytes got;
        // Each poll starts the quiet time anew, so it bounds the gap between chunks and not the
        // whole reply. A paced reply of 63 bytes takes 630 bits / 9600, about 66 ms, and the call
        // returns quietMs after the last chunk.
        for (pollfd p{m_line, POLLIN, 0}; ::poll(&p, 1, quietMs) > 0;) {
            std::uint8_t chunk[128];
            const ssize_t n = ::read(m_line, chunk, sizeof chunk);
            if (n <= 0)
                break;
            got.insert(got.end(), chunk, chunk + n);
        }
        return got;
    }

    std::unique_ptr<sim::serialdevice::SerialDeviceSim> m_device;
    std::thread m_serving;
    int m_stop[2] = {-1, -1};
    int m_line = -1;
};

TEST_F(DeviceOnLine, AnswersEachRequestWithItsNumbersAndCountsTheReplies)
{
    start({"", {{101, -50}}, 63, true});
    setLine(B9600);
    const Bytes first = request();
    ASSERT_EQ(first.size(), 63u);
    EXPECT_EQ(slice(first, 12, 3), (Bytes{0x00, 0x00, 0x01})) << "parameter 100 counts the replies";
    EXPECT_EQ(slice(first, 31, 2), (Bytes{0xFF, 0xCE}));
    const Bytes second = request();
    ASSERT_EQ(second.size(), 63u);
    EXPECT_EQ(slice(second, 12, 3), (Bytes{0x00, 0x00, 0x02}));
    EXPECT_EQ(m_device->replies(), 2u);
}

TEST_F(DeviceOnLine, IgnoresRequestsAtAnotherRate)
{
    start();
    setLine(B19200);
    // An empty result takes the full quiet time to establish; by then the device has had 300 ms to
    // count the byte as ignored.
    EXPECT_TRUE(request().empty());
    EXPECT_EQ(m_device->ignoredBytes(), 1u);
    EXPECT_EQ(m_device->replies(), 0u);
}

TEST_F(DeviceOnLine, FaultyDeviceSendsTheLengthItIsGiven)
{
    start({"", {}, 62, false});
    setLine(B9600);
    EXPECT_EQ(request().size(), 62u);
}

} // namespace
