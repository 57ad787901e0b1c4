// The SDO server on the virtual bus, driven by a scripted client with the command bytes of the
// PC's side of the protocol.
#include "sim/controller/can/CanSide.h"
#include "sim/controller/testing/CanClient.h"

#include <gtest/gtest.h>

#include <random>

namespace sim::controller {
namespace {

using testing::CanClient;

// Plays the PC side of the SDO protocol against the real server: raw eight-byte messages go out,
// answers are compared byte by byte, and model.requests() then shows what got through to the
// model. An exchange runs in two halves, a download that puts a request into one object and an
// upload that fetches its answer from another, so the upload has to come second. The fixture ties
// model, CAN side and client together, while three helpers carry out whole transfers where a test
// is not about the single messages. Every fixture has a node number of its own, which keeps the
// CAN ids of different tests apart.
struct SdoFixture {
    // The adjust function runs last and so can override the variant. The client's ids come from
    // the node argument, however, so changing nodeId there would leave client and server on
    // different ids.
    SdoFixture(std::uint16_t node, int variant = 2, std::function<void(ControllerConfig&)> adjust = {})
        : model([&] {
              ControllerConfig c;
              c.variant = variant;
              c.nodeId = node;
              if (adjust)
                  adjust(c);
              return c;
          }()),
          can(CanSide::start(model, testsupport::processBusName())),
          client(0x600u + node, 0x580u + node)
    {
        // A failed start leaves a null pointer. Throwing makes the test fail here instead of
        // running into client timeouts.
        if (!can)
            throw std::runtime_error("no bus");
    }
    // The order of the members matters: the CAN side is started with the model, so the model is
    // built before it and destroyed after it.
    ControllerModel model;
    std::unique_ptr<CanSide> can;
    CanClient client;
};

// Fills up to the eight bytes of a CAN frame with zeros, so a test writes only the bytes that
// matter; a longer list would be cut.
Bytes msg(std::initializer_list<std::uint8_t> bytes)
{
    Bytes m(bytes);
    m.resize(8, 0);
    return m;
}

// Request (0x1025/1), response (0x1025/3) and bulk (0x1F50/1) multiplexers.
constexpr std::uint8_t kReq[] = {0x25, 0x10, 0x01};
// Index low byte first, then the sub-index: 0x1025/3 becomes 25 10 03.
constexpr std::uint8_t kResp[] = {0x25, 0x10, 0x03};

// Command in byte 0, object in bytes 1 to 3, data from byte 4. For example 0x21, kReq and {0x0A,
// 0, 0, 0} give 21 25 10 01 0A 00 00 00, which announces ten bytes.
Bytes initiate(std::uint8_t command, const std::uint8_t (&mux)[3], std::initializer_list<std::uint8_t> data = {})
{
    Bytes m{command, mux[0], mux[1], mux[2]};
    m.insert(m.end(), data.begin(), data.end());
    m.resize(8, 0);
    return m;
}

// Limited to the message's length, so an empty answer after a timeout compares as unequal instead
// of being read past its end.
Bytes prefix(const Bytes& m, std::size_t n)
{
    return Bytes(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(std::min(n, m.size())));
}

// A whole segmented upload of the response, checking toggles; empty on any fault.
Bytes segmentedUpload(CanClient& client)
{
    const Bytes first = client.ask(initiate(0x40, kResp));
    // 0x41 announces a segmented upload with its size in bytes 4 to 7. An answer of up to four
    // bytes comes expedited with another command byte, so this helper returns empty for it.
    if (prefix(first, 4) != (Bytes{0x41, 0x25, 0x10, 0x03}))
        return {};
    const std::uint32_t size = le32At(first, 4);
    Bytes data;
    for (int toggle = 0;; toggle ^= 1) {
        // Asks with 0x60 and 0x70 in turn. Only the command byte counts in a segment request; the
        // object's bytes are mere filling.
        const Bytes segment = client.ask(initiate(static_cast<std::uint8_t>(0x60 | (toggle << 4)), kResp));
        // The size is checked first because a timeout gives an empty answer, which must not be
        // indexed.
        if (segment.size() != 8 || ((segment[0] >> 4) & 1) != toggle)
            return {};
        // Bits 1 to 3 count the unused bytes at the end of the segment: a command byte of 0x09
        // gives 4, leaving three data bytes.
        const std::size_t unused = (segment[0] >> 1) & 7;
        data.insert(data.end(), segment.begin() + 1, segment.end() - static_cast<std::ptrdiff_t>(unused));
        if (segment[0] & 1)
            break;
    }
    return data.size() == size ? data : Bytes{};
}

TEST(SdoServerTest, ExpeditedDownloadAndUpload)
{
    SdoFixture f(11, 3);
    // Read PLC Status as the one-byte request 0x10, expedited.
    EXPECT_EQ(prefix(f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10})), 4), (Bytes{0x60, 0x25, 0x10, 0x01}));
    // Three answer bytes: 0x43 + 4 * (4 - 3).
    EXPECT_EQ(f.client.ask(initiate(0x40, kResp)), msg({0x47, 0x25, 0x10, 0x03, 0x00, 0x00, 0x05}));
    // The log shows that just the one byte marked as used by 0x2F reached the model, without the
    // padding of the frame.
    const auto log = f.model.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, Bytes{0x10});
    EXPECT_EQ(log[0].channel, Channel::SdoRequest);
}

TEST(SdoServerTest, SegmentedDownloadOfTenBytes)
{
    SdoFixture f(12);
    const std::uint32_t ram = f.model.memoryLayout().ram.base;
    // Download Data with no data bytes: 10 bytes of request.
    Bytes request{209, 0};
    putLe32(request, ram);
    putLe16(request, 0);
    putLe16(request, 5);
    // 0x21 opens a segmented download with its size given. The ten bytes then go as seven in the
    // first segment and three in the second, and the answers 0x20 and 0x30 repeat the toggle of
    // the segment they confirm.
    EXPECT_EQ(prefix(f.client.ask(initiate(0x21, kReq, {0x0A, 0, 0, 0})), 4), (Bytes{0x60, 0x25, 0x10, 0x01}));
    Bytes segment{0x00};
    segment.insert(segment.end(), request.begin(), request.begin() + 7);
    EXPECT_EQ(f.client.ask(segment)[0], 0x20);
    // Toggle 1, 4 bytes without data, last: 0x10 + 2 * 4 + 1.
    EXPECT_EQ(f.client.ask(msg({0x19, request[7], request[8], request[9]}))[0], 0x30);
    ASSERT_EQ(f.model.requests().size(), 1u);
    EXPECT_EQ(f.model.requests()[0].bytes, request);
    // 0x4B is 0x43 + 4 * 2, an expedited answer of two bytes, both zero here.
    EXPECT_EQ(f.client.ask(initiate(0x40, kResp)), msg({0x4B, 0x25, 0x10, 0x03, 0x00, 0x00}));
}

TEST(SdoServerTest, SegmentedUploadOfTheLoginAnswer)
{
    SdoFixture f(13);
    f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x01}));
    const Bytes login = segmentedUpload(f.client);
    // 154 bytes are exactly 22 segments of seven, so the last segment has no unused bytes.
    ASSERT_EQ(login.size(), 154u);
    EXPECT_EQ(login[56], 2);
}

TEST(SdoServerTest, BlockDownloadWithBlockSizeTwo)
{
    SdoFixture f(14, 2, [](ControllerConfig& c) { c.sdoBlockSize = 2; });
    const std::uint32_t ram = f.model.memoryLayout().ram.base;
    Bytes request{209, 0};
    putLe32(request, ram);
    putLe16(request, 10);
    putLe16(request, 5);
    for (std::uint8_t i = 1; i <= 10; ++i)
        request.push_back(i);
    ASSERT_EQ(request.size(), 20u);
    // Twenty bytes need three segments of 7, 7 and 6 bytes. With two segments to a block, the
    // first block is full after s2, and s3 forms a second block alone.
    const Bytes answer = f.client.ask(initiate(0xC0, kReq, {20, 0, 0, 0}));
    EXPECT_EQ(prefix(answer, 5), (Bytes{0xA0, 0x25, 0x10, 0x01, 2}));
    const auto part = [&](std::size_t from) {
        Bytes p(request.begin() + static_cast<std::ptrdiff_t>(from),
                request.begin() + static_cast<std::ptrdiff_t>(std::min(request.size(), from + 7)));
        // The last part has only six bytes and gets one zero, which the end message below declares
        // as unused.
        p.resize(7, 0);
        return p;
    };
    Bytes s1{0x01}, s2{0x02}, s3{0x81}; // the second block numbers from 1 again
    for (auto [s, from] : {std::pair{&s1, 0}, std::pair{&s2, 7}, std::pair{&s3, 14}}) {
        const Bytes p = part(static_cast<std::size_t>(from));
        s->insert(s->end(), p.begin(), p.end());
    }
    f.client.send(s1);
    EXPECT_FALSE(f.client.receive(200)) << "no acknowledge inside a block";
    // The acknowledge carries the last sequence number received and the size of the next block, so
    // s2 gives 2, 2 and s3 gives 1, 2.
    EXPECT_EQ(prefix(f.client.ask(s2), 3), (Bytes{0xA2, 0x02, 0x02}));
    EXPECT_EQ(prefix(f.client.ask(s3), 3), (Bytes{0xA2, 0x01, 0x02}));
    EXPECT_EQ(f.client.ask(msg({0xC1 + 4 * 1}))[0], 0xA1);
    ASSERT_EQ(f.model.requests().size(), 1u);
    EXPECT_EQ(f.model.requests()[0].bytes, request);
    // Looks past the protocol: the request's data must have been written to the controller's
    // memory too.
    EXPECT_EQ(f.model.readMemory(AreaCode::RamData, ram, 3), (Bytes{1, 2, 3}));
}

TEST(SdoServerTest, BlockDownloadOfFourteenBulkBytes)
{
    SdoFixture f(15);
    Bytes bulk(14);
    for (std::size_t i = 0; i < bulk.size(); ++i)
        bulk[i] = static_cast<std::uint8_t>(0x40 + i);
    constexpr std::uint8_t kBulk[] = {0x50, 0x1F, 0x01};
    // Without an adjusted configuration the server offers blocks of 127, so both segments fit in
    // one block and only the last, marked by 0x80, is acknowledged.
    EXPECT_EQ(prefix(f.client.ask(initiate(0xC0, kBulk, {14, 0, 0, 0})), 5), (Bytes{0xA0, 0x50, 0x1F, 0x01, 127}));
    Bytes s1{0x01}, s2{0x82};
    s1.insert(s1.end(), bulk.begin(), bulk.begin() + 7);
    s2.insert(s2.end(), bulk.begin() + 7, bulk.end());
    f.client.send(s1);
    EXPECT_EQ(prefix(f.client.ask(s2), 3), (Bytes{0xA2, 0x02, 127}));
    // Fourteen bytes fill two segments exactly, so the end message counts no unused bytes and
    // stays 0xC1.
    EXPECT_EQ(f.client.ask(msg({0xC1}))[0], 0xA1);
    ASSERT_EQ(f.model.requests().size(), 1u);
    EXPECT_EQ(f.model.requests()[0].channel, Channel::SdoBulk);
    EXPECT_EQ(f.model.requests()[0].bytes, bulk);
}

// The acknowledged list has one number for each block. When a segment fails to arrive, data holds
// what came so far, so a caller must check its size before using it.
struct BlockUploadResult {
    Bytes data;
    std::vector<int> acknowledged;
};

// A block upload as CiA 301 has it: acknowledge the last segment received in order.
BlockUploadResult blockUpload(CanClient& client, std::size_t dropSegmentOnce = 0)
{
    BlockUploadResult r;
    // Offers blocks of 127 segments and a switch threshold of 8, below which the server may answer
    // with an ordinary upload; that gives another command byte and an empty result here.
    const Bytes first = client.ask(initiate(0xA0, kResp, {127, 8}));
    if (prefix(first, 4) != (Bytes{0xC2, 0x25, 0x10, 0x03}))
        return r;
    const std::uint32_t size = le32At(first, 4);
    // Sent without waiting for one answer, since the server replies with a whole run of segments.
    client.send(msg({0xA3}));
    std::size_t received = 0;
    for (;;) {
        int inOrder = 0;
        bool last = false;
        for (;;) {
            const auto segment = client.receive(1000);
            if (!segment)
                return r;
            // Takes only the next number in order. To drop the fifth, segments 1 to 4 are kept, 5
            // is ignored, and 6 onwards no longer fit, so the block is acknowledged with 4. The
            // counter runs on across blocks, so the repeated segment is not dropped again.
            if (((*segment)[0] & 0x7F) == inOrder + 1 && !(dropSegmentOnce && ++received == dropSegmentOnce)) {
                ++inOrder;
                r.data.insert(r.data.end(), segment->begin() + 1, segment->end());
                // Set only from a segment that was kept. If the final segment arrives after a gap,
                // this stays false and another block is awaited.
                last = (*segment)[0] & 0x80;
            }
            // The block ends by the number or the last mark of the segment received, kept or not,
            // because the server then waits for the acknowledge.
            if (((*segment)[0] & 0x7F) == 127 || ((*segment)[0] & 0x80))
                break;
        }
        r.acknowledged.push_back(inOrder);
        client.send(msg({0xA2, static_cast<std::uint8_t>(inOrder), 127}));
        if (last)
            break;
    }
    const auto end = client.receive(1000);
    // The mask leaves out bits 2 to 4, which count the unused bytes of the last segment and are
    // taken off next.
    if (!end || ((*end)[0] & 0xE3) != 0xC1)
        return {};
    r.data.resize(r.data.size() - (((*end)[0] >> 2) & 7));
    client.send(msg({0xA1}));
    if (r.data.size() != size)
        r.data.clear();
    return r;
}

TEST(SdoServerTest, BlockUploadInBlocksOf127)
{
    SdoFixture f(16);
    // The length is set for service 16, the 0x10 requested below. 2000 bytes need 286 segments,
    // hence blocks of 127, 127 and 32, with two padding bytes to remove.
    f.model.setResponseLength(16, 2000);
    f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10}));
    const BlockUploadResult r = blockUpload(f.client);
    ASSERT_EQ(r.data.size(), 2000u);
    EXPECT_EQ(prefix(r.data, 3), (Bytes{0, 0, 5}));
    EXPECT_EQ(r.acknowledged, (std::vector<int>{127, 127, 32}));
}

TEST(SdoServerTest, ALostUploadSegmentIsSentAgainAfterTheAcknowledge)
{
    // The same gap arises twice, once because the server leaves out the fifth segment and once
    // because the client ignores it. Both must end in an acknowledge of 4 and a complete answer
    // without hole or repetition.
    for (const bool lostByServer : {true, false}) {
        SCOPED_TRACE(lostByServer);
        SdoFixture f(lostByServer ? 17 : 18);
        f.model.setResponseLength(16, 1000);
        if (lostByServer) {
            Faults faults;
            faults.loseSegment = 5;
            f.model.setFaults(faults);
        }
        f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10}));
        const BlockUploadResult r = blockUpload(f.client, lostByServer ? 0 : 5);
        ASSERT_EQ(r.data.size(), 1000u);
        EXPECT_EQ(prefix(r.data, 3), (Bytes{0, 0, 5}));
        EXPECT_EQ(r.acknowledged.front(), 4);
    }
}

TEST(SdoServerTest, ShortAnswerToABlockUploadSwitchesToTheOrdinaryUpload)
{
    SdoFixture f(19);
    f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10}));
    // The answer has three bytes, fewer than the threshold of 8, so it comes expedited in reply to
    // the block request.
    EXPECT_EQ(f.client.ask(initiate(0xA0, kResp, {127, 8})), msg({0x47, 0x25, 0x10, 0x03, 0x00, 0x00, 0x05}));
}

TEST(SdoServerTest, RefusesTheBlockProbeWhenItOffersNoBlockTransfers)
{
    SdoFixture f(20, 2, [](ControllerConfig& c) { c.blockTransfers = false; });
    // The abort names the object and carries its code low byte first: 01 00 04 05 is 0x05040001,
    // the command not being known.
    EXPECT_EQ(f.client.ask(initiate(0xC0, kReq, {1, 0, 0, 0})), msg({0x80, 0x25, 0x10, 0x01, 0x01, 0x00, 0x04, 0x05}));
    EXPECT_EQ(f.client.ask(initiate(0xA0, kResp, {127, 8}))[0], 0x80);
    EXPECT_TRUE(f.model.requests().empty());
    // The ordinary transfers still work.
    EXPECT_EQ(f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x01}))[0], 0x60);
    EXPECT_EQ(segmentedUpload(f.client).size(), 154u);
}

TEST(SdoServerTest, RefusalsOfTheObjectDictionary)
{
    SdoFixture f(21);
    struct Case {
        Bytes request;
        std::uint32_t abortCode;
    };
    // The cases share one server, and the last needs it to have no answer ready. It holds only
    // because every case before it is refused; a new case with a valid request would have to go
    // after it.
    const Case cases[] = {
        {msg({0x2F, 0x00, 0x20, 0x00, 1}), 0x06020000}, // no such object
        {msg({0x2F, 0x25, 0x10, 0x02, 1}), 0x06090011}, // no such sub-index
        {msg({0x2F, 0x25, 0x10, 0x03, 1}), 0x06010002}, // the response cannot be written
        {initiate(0x40, kReq), 0x06010001},             // nor the request read
        {initiate(0x40, kResp), 0x08000024},            // nothing to answer yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abortCode);
        const Bytes answer = f.client.ask(c.request);
        ASSERT_EQ(answer.size(), 8u);
        EXPECT_EQ(answer[0], 0x80);
        EXPECT_EQ(le32At(answer, 4), c.abortCode);
    }
}

TEST(SdoServerTest, ClientToggleErrorAborts)
{
    SdoFixture f(22);
    f.client.ask(initiate(0x21, kReq, {10, 0, 0, 0}));
    // The first segment of a transfer must have toggle 0; 0x10 sends 1.
    const Bytes answer = f.client.ask(msg({0x10, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(answer[0], 0x80);
    EXPECT_EQ(le32At(answer, 4), 0x05030000u);
}

TEST(SdoServerTest, InjectedFaults)
{
    {
        SdoFixture f(23);
        Faults faults;
        faults.wrongToggleAt = 2;
        f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x01}));
        // Set after the request has gone in, so that the fault meets the upload and not the
        // download before it.
        f.model.setFaults(faults);
        EXPECT_EQ(f.client.ask(initiate(0x40, kResp))[0], 0x41);
        EXPECT_EQ(f.client.ask(initiate(0x60, kResp))[0] & 0x10, 0);
        EXPECT_EQ(f.client.ask(initiate(0x70, kResp))[0] & 0x10, 0) << "the second segment carries toggle 0";
    }
    {
        SdoFixture f(24);
        Faults faults;
        faults.abortAtMessage = 2;
        f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x01}));
        f.model.setFaults(faults);
        // The initiate counts as message 1 and is answered normally; the first segment is message
        // 2 and meets the abort.
        EXPECT_EQ(f.client.ask(initiate(0x40, kResp))[0], 0x41);
        const Bytes abort = f.client.ask(initiate(0x60, kResp));
        EXPECT_EQ(abort[0], 0x80);
        EXPECT_EQ(Bytes(abort.begin() + 1, abort.begin() + 4), Bytes(std::begin(kResp), std::end(kResp)))
            << "a mid-transfer abort names the transfer's object";
        EXPECT_EQ(le32At(abort, 4), 0x08000000u);
        EXPECT_EQ(segmentedUpload(f.client).size(), 154u) << "the next transfer is whole again";
    }
    {
        SdoFixture f(25);
        Faults faults;
        faults.cutSdoAtMessage = 1;
        f.model.setFaults(faults);
        // The cut comes after message 1: the initiate is still confirmed, and the segment that
        // follows gets no answer.
        EXPECT_EQ(f.client.ask(initiate(0x21, kReq, {10, 0, 0, 0}))[0], 0x60);
        EXPECT_TRUE(f.client.ask(msg({0x00, 1, 2, 3, 4, 5, 6, 7}), 300).empty());
    }
    {
        // The slow answer waits for the bulk object: a request's transfer goes by on time.
        SdoFixture f(31);
        Faults faults;
        faults.slowBulkAnswerAt = 2;
        faults.slowBulkAnswerMs = 500;
        f.model.setFaults(faults);
        EXPECT_EQ(f.client.ask(initiate(0x21, kReq, {7, 0, 0, 0}))[0], 0x60);
        EXPECT_EQ(f.client.ask(msg({0x01, 1, 2, 3, 4, 5, 6, 7}))[0], 0x20);
        constexpr std::uint8_t kBulk[] = {0x50, 0x1F, 0x01};
        EXPECT_EQ(f.client.ask(initiate(0x21, kBulk, {14, 0, 0, 0}))[0], 0x60);
        // The 200 ms wait ends well before the 500 ms delay, so the first look finds nothing. The
        // late answer must then be fetched before the next segment is sent, or it would be taken
        // for that segment's answer.
        EXPECT_TRUE(f.client.ask(msg({0x00, 1, 2, 3, 4, 5, 6, 7}), 200).empty()) << "the segment's answer is late";
        EXPECT_EQ(f.client.receive().value_or(Bytes{}), msg({0x20})) << "and comes";
        EXPECT_EQ(f.client.ask(msg({0x11, 1, 2, 3, 4, 5, 6, 7}))[0], 0x30) << "the next one on time";
    }
    {
        SdoFixture f(26);
        Faults faults;
        faults.silent = true;
        f.model.setFaults(faults);
        EXPECT_TRUE(f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x01}), 300).empty());
    }
    {
        SdoFixture f(30);
        // The transfer is opened before the fault is set, so the silence falls between two
        // messages of it.
        EXPECT_EQ(f.client.ask(initiate(0x21, kReq, {10, 0, 0, 0}))[0], 0x60);
        Faults faults;
        faults.silent = true;
        f.model.setFaults(faults);
        EXPECT_TRUE(f.client.ask(msg({0x00, 1, 2, 3, 4, 5, 6, 7}), 300).empty())
            << "a controller falling silent in the middle of a transfer answers none of it";
    }
}

// A whole block download of the request, in blocks of the server's size.
bool blockDownload(CanClient& client, const Bytes& request)
{
    Bytes init = initiate(0xC0, kReq);
    const Bytes size = [&] {
        Bytes b;
        putLe32(b, static_cast<std::uint32_t>(request.size()));
        return b;
    }();
    std::copy(size.begin(), size.end(), init.begin() + 4);
    const Bytes answer = client.ask(init);
    if (prefix(answer, 4) != (Bytes{0xA0, 0x25, 0x10, 0x01}))
        return false;
    int blockSize = answer[4];
    // Rounded up: a request of 262 bytes takes 38 segments, whose 266 bytes leave 4 unused, and
    // the end message becomes 0xD1.
    const std::size_t segments = (request.size() + 6) / 7;
    int sequence = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        const bool last = i + 1 == segments;
        Bytes segment{static_cast<std::uint8_t>(++sequence | (last ? 0x80 : 0))};
        for (std::size_t k = i * 7; k < i * 7 + 7; ++k)
            segment.push_back(k < request.size() ? request[k] : 0);
        client.send(segment);
        if (sequence == blockSize || last) {
            const auto ack = client.receive();
            // An acknowledge below the number sent means a lost segment. This helper does not
            // repeat any and gives up.
            if (!ack || (*ack)[0] != 0xA2 || (*ack)[1] != sequence)
                return false;
            // Each acknowledge sets the size of the next block, which may differ from the one
            // before.
            blockSize = (*ack)[2];
            sequence = 0;
        }
    }
    const std::size_t unused = segments * 7 - request.size();
    return client.ask(msg({static_cast<std::uint8_t>(0xC1 | (unused << 2))}))[0] == 0xA1;
}

TEST(SdoServerTest, MemoryRoundTripsWithBlockTransfers)
{
    SdoFixture f(28, 3);
    const std::uint32_t ram = f.model.memoryLayout().ram.base;
    Bytes pattern(8 * 1024);
    // The pattern repeats every 256 bytes. Neither 252 nor 255 is a multiple of that, so a chunk
    // put in its neighbour's place shows up in the comparison.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (std::size_t at = 0; at < pattern.size(); at += 252) {
        const std::size_t count = std::min<std::size_t>(252, pattern.size() - at);
        Bytes write{239, 0}; // Download Data in variant 3
        putLe32(write, ram + static_cast<std::uint32_t>(at));
        putLe16(write, static_cast<std::uint32_t>(count));
        putLe16(write, 5);
        write.insert(write.end(), pattern.begin() + static_cast<std::ptrdiff_t>(at),
                     pattern.begin() + static_cast<std::ptrdiff_t>(at + count));
        ASSERT_TRUE(blockDownload(f.client, write)) << at;
        EXPECT_EQ(f.client.ask(initiate(0x40, kResp)), msg({0x4B, 0x25, 0x10, 0x03, 0, 0}));
    }
    Bytes back;
    for (std::size_t at = 0; at < pattern.size(); at += 255) {
        const std::size_t count = std::min<std::size_t>(255, pattern.size() - at);
        Bytes read{240, 0}; // Upload Data in variant 3
        putLe32(read, ram + static_cast<std::uint32_t>(at));
        putLe16(read, static_cast<std::uint32_t>(count));
        putLe16(read, 5);
        ASSERT_TRUE(blockDownload(f.client, read));
        const BlockUploadResult r = blockUpload(f.client);
        // Two bytes come before the data in the answer and are left out of the copy.
        ASSERT_EQ(r.data.size(), count + 2) << at;
        back.insert(back.end(), r.data.begin() + 2, r.data.end());
    }
    EXPECT_EQ(back, pattern);
    // Reads the memory directly as well, since equal mistakes in writing and reading would cancel
    // out in the round trip.
    EXPECT_EQ(f.model.readMemory(AreaCode::RamData, ram, pattern.size()), pattern);
}

TEST(SdoServerTest, RandomMessagesLeaveTheServerWorking)
{
    SdoFixture f(29, 2, [](ControllerConfig& c) { c.canBitrate = 0; });
    // A fixed seed makes a failing run repeatable.
    std::mt19937 random(1219);
    constexpr std::uint8_t kCommands[] = {0x00, 0x10, 0x21, 0x23, 0x2F, 0x40, 0x60,
                                          0x70, 0x80, 0xA0, 0xA2, 0xA3, 0xC0, 0xC1};
    for (int i = 0; i < 600; ++i) {
        Bytes m(8);
        for (std::uint8_t& b : m)
            b = static_cast<std::uint8_t>(random());
        // About three messages in four get a known command and one of the two objects, so that
        // they get further into the server than pure noise would.
        if (random() % 4 != 0) {
            m[0] = kCommands[random() % std::size(kCommands)];
            m[1] = 0x25;
            m[2] = 0x10;
            m[3] = random() % 2 ? 0x01 : 0x03;
        }
        f.client.send(m);
    }
    // Also empties the queue of answers; one left over would be taken for the answer to the next
    // request.
    while (f.client.receive(1500)) { // until every transfer the noise opened has timed out
    }
    EXPECT_EQ(f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10}), 4000)[0], 0x60);
    EXPECT_EQ(f.client.ask(initiate(0x40, kResp))[0], 0x47);
}

TEST(SdoServerTest, ANewInitiateReplacesAnOpenTransfer)
{
    SdoFixture f(27);
    // Opens a download of twenty bytes and sends none of them. The expedited request must be
    // accepted all the same, and the upload must give its three-byte answer.
    EXPECT_EQ(f.client.ask(initiate(0x21, kReq, {20, 0, 0, 0}))[0], 0x60);
    EXPECT_EQ(f.client.ask(msg({0x2F, 0x25, 0x10, 0x01, 0x10}))[0], 0x60);
    EXPECT_EQ(f.client.ask(initiate(0x40, kResp))[0], 0x47);
}

} // namespace
} // namespace sim::controller
