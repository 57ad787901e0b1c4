/*
 * Checks the frame builders against fixed bytes and the parser against split reads, noise, damage
 * and pauses. The parser tests share a pattern: feed something harmful, then a good frame, and
 * require that the good one comes out. Time is passed in as plain numbers, so the pause rules are
 * tested without waiting.
 */
#include "sim/controller/block/BlockFrame.h"

#include <gtest/gtest.h>

#include <random>

namespace sim::controller {
namespace {

TEST(BlockFrameTest, FramesAndAcknowledgesMatchTheWireVectors)
{
    EXPECT_EQ(makeFrame(1, true, Bytes{0x10}), (Bytes{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x67, 0x01, 0x10}));
    // The sum is 0x154 for the two AA bytes plus 3 + 2 + 1 + 2 + 3 = 0x0B, together 0x15F, hence
    // the checksum 0x5F.
    EXPECT_EQ(makeFrame(2, false, Bytes{0x01, 0x02, 0x03}),
              (Bytes{0xAA, 0xAA, 0x03, 0x00, 0x02, 0x00, 0x5F, 0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(makeAck(2), (Bytes{0x55, 0x55, 0x0A, 0x00, 0x02, 0x00}));
    EXPECT_EQ(makeAck(0), (Bytes{0x55, 0x55, 0x0A, 0x00, 0x00, 0x00}));
}

// Feeds the stream in pieces, 0 meaning all at once, and drains the parser after each piece. The
// time stays 0 and expire is not called, so the units must come out by resyncing alone.
std::vector<WireUnit> parseAll(const Bytes& stream, std::size_t piece = 0)
{
    FrameParser parser;
    std::vector<WireUnit> units;
    const std::size_t step = piece == 0 ? stream.size() : piece;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        parser.feed(std::span(stream).subspan(at, std::min(step, stream.size() - at)), 0);
        while (auto unit = parser.next())
            units.push_back(*unit);
    }
    return units;
}

Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(FrameParserTest, FindsFramesAndAcknowledgesWhateverTheReadsLookLike)
{
    // The last payload is full of AA pairs, each of which looks like a frame start; it survives
    // because the parser takes a frame by its length and does not search inside it.
    const Bytes stream =
        joined({makeFrame(1, false, Bytes{1, 2, 3}), makeAck(7), makeFrame(2, true, Bytes(300, 0xAA))});
    for (const std::size_t piece : {std::size_t(0), std::size_t(1), std::size_t(5)}) {
        SCOPED_TRACE(piece);
        const auto units = parseAll(stream, piece);
        ASSERT_EQ(units.size(), 3u);
        EXPECT_EQ(units[0].kind, WireUnit::Kind::Frame);
        EXPECT_EQ(units[0].payload, (Bytes{1, 2, 3}));
        EXPECT_FALSE(units[0].last);
        EXPECT_EQ(units[1].kind, WireUnit::Kind::Ack);
        EXPECT_EQ(units[1].block, 7);
        EXPECT_EQ(units[2].block, 2);
        EXPECT_TRUE(units[2].last);
        EXPECT_EQ(units[2].payload, Bytes(300, 0xAA));
    }
}

TEST(FrameParserTest, ResyncsOnTheNextFrameStartAfterGarbage)
{
    struct Case {
        const char* name;
        Bytes garbage;
    };
    Bytes badChecksum = makeFrame(1, true, Bytes{9, 9});
    badChecksum[6] ^= 0x01;
    // Claims 65535 bytes, above the 32767 that the parser accepts, so it is refused at once.
    Bytes falseLength{0xAA, 0xAA, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01};
    // In the first case neither AA nor 55 is followed by its like, so no start is seen. The last
    // case has just four of an acknowledge's six bytes: dropping all six would take the good
    // frame's AA AA with them.
    const Case cases[] = {
        {"stray bytes", Bytes{0x00, 0x12, 0xAA, 0x55, 0x13}},
        {"zeros of a wake-up", Bytes(129, 0x00)},
        {"damaged frame", badChecksum},
        {"length beyond the buffer", falseLength},
        {"acknowledge start without its tail", Bytes{0x55, 0x55, 0x0B, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto units = parseAll(joined({c.garbage, makeFrame(1, true, Bytes{0x10})}));
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0].payload, Bytes{0x10});
    }
}

TEST(FrameParserTest, RandomNoiseNeverHidesTheNextFrame)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes noise(random() % 64);
        for (std::uint8_t& b : noise) // rich in frame starts
            b = random() % 3 == 0 ? 0xAA : random() % 3 == 0 ? 0x55 : static_cast<std::uint8_t>(random());
        FrameParser parser;
        parser.feed(noise, 0);
        while (parser.next()) {
        }
        parser.expire(1000, 200); // a claimed long frame is given up after the pause
        // Each call drops one byte, since the steps of 300 exceed the gap of 200. The noise has at
        // most 63 bytes, so 64 steps are enough to empty the buffer.
        for (std::uint32_t t = 2000; parser.hasPartial() && t < 2000 + 64 * 300; t += 300)
            parser.expire(t, 200);
        parser.feed(makeFrame(1, true, Bytes{0x10}), 30000);
        std::optional<WireUnit> unit;
        while ((unit = parser.next()) && unit->payload != Bytes{0x10}) {
        }
        ASSERT_TRUE(unit) << round;
    }
}

TEST(FrameParserTest, CountsWhatItDropped)
{
    FrameParser parser;
    Bytes bad = makeFrame(1, true, Bytes{1});
    bad[6] ^= 0xFF;
    parser.feed(bad, 0);
    EXPECT_FALSE(parser.next());
    EXPECT_EQ(parser.stats().checksumErrors, 1u);
    // Only the first byte falls to the checksum error; the other eight are skipped because no pair
    // of start bytes is left among them.
    EXPECT_EQ(parser.stats().discardedBytes, bad.size());
}

TEST(FrameParserTest, GivesUpAPartialFrameAfterAnInputGap)
{
    FrameParser parser;
    // A cut-off frame claiming 16 bytes, then a whole frame after a pause.
    parser.feed(Bytes{0xAA, 0xAA, 0x10, 0x00, 0x01, 0x00, 0x00, 0x01, 0x05}, 1000);
    EXPECT_FALSE(parser.next());
    // Just 100 ms have passed since the last byte, so nothing is dropped yet.
    parser.expire(1100, 200);
    EXPECT_TRUE(parser.hasPartial());
    // After 250 ms one byte goes. Otherwise the parser would wait for 24 bytes, and the 9 of the
    // cut-off frame plus the 9 of the good one would not complete it.
    parser.expire(1250, 200);
    parser.feed(makeFrame(1, true, Bytes{0x10}), 1300);
    const auto unit = parser.next();
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->payload, Bytes{0x10});
    EXPECT_EQ(parser.stats().staleResyncs, 1u);
}

} // namespace
} // namespace sim::controller
