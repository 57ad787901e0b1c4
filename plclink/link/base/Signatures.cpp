/*
 * Computes running signatures over words of 2 or 4 bytes and derives the target id from a
 * controller's answer. step16 and step32 hold the arithmetic; the public functions differ in how
 * the data arrive: a word at a time, byte by byte through s_accumulator, or as a whole span. Each
 * step needs the signature the previous one returned, so words must be fed in order. The
 * accumulator and the Target-Id key are shared by all callers.
 */
#include "plclink/link/base/Signatures.h"

#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"

#include <bit>
#include <stdexcept>

namespace plclink {

namespace {

constexpr std::uint32_t kFeedback16 = 0x1021;
constexpr std::uint32_t kTaps32 = 0xEDB88320;

// count is the number of bytes taken since the last whole word; it also counts bytes beyond the
// four that fit.
struct WordAccumulator {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 4> bytes{};
};
WordAccumulator s_accumulator;
TargetIdKey s_targetIdKey = kDefaultTargetIdKey;

// A reset drops a half-gathered word and any key set with SetTargetIdKey, so a site's own key has
// to be set again afterwards.
const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   s_accumulator = {};
                                   s_targetIdKey = kDefaultTargetIdKey;
                               }};

// Longer views pass, and the steps then use only the leading bytes.
void requireWord(ByteView word, std::size_t size)
{
    if (word.size() < size)
        throw std::out_of_range("signature step: word too short");
}

std::uint32_t unsignedWord(ByteView word) { return static_cast<std::uint32_t>(ReadDWordLE(word)); }

std::uint32_t step32(std::uint32_t signature, std::uint32_t word)
{
    // The new low bit is 1 when an odd number of tapped bits is set: with word 0, signature 0x20
    // has one and gives 0x41, while 0x300 has two and gives 0x600.
    const std::uint32_t parity = static_cast<std::uint32_t>(std::popcount(signature & kTaps32) & 1);
    return ((signature << 1) | parity) ^ word;
}

std::uint32_t step16(std::uint32_t signature, std::uint32_t word)
{
    // The bit about to be shifted out selects the feedback: 0x8001 with word 5 gives 0x0002 ^
    // 0x1021 ^ 5 = 0x1026. Signature bits above bit 15 are ignored.
    const std::uint32_t feedback = (signature & 0x8000u) ? kFeedback16 : 0;
    return (((signature & 0x7FFFu) << 1) ^ feedback ^ word) & 0xFFFFu;
}

} // namespace

std::int32_t SignatureStep16(std::int32_t signature, ByteView word)
{
    requireWord(word, 2);
    return static_cast<std::int32_t>(
        step16(static_cast<std::uint32_t>(signature), word[0] | (std::uint32_t{word[1]} << 8u)));
}

std::int32_t SignatureStep32(std::int32_t signature, ByteView word)
{
    requireWord(word, 4);
    return static_cast<std::int32_t>(step32(static_cast<std::uint32_t>(signature), unsignedWord(word)));
}

std::int32_t CrcAddWord(std::int32_t signature, ByteView word, std::size_t wordSize)
{
    switch (wordSize) {
    case 2: return SignatureStep16(signature, word);
    case 4: return SignatureStep32(signature, word);
    // The signature so far is discarded, not passed through.
    default: return 0;
    }
}

// With word size 2, starting from 0, the byte 0x34 returns 0 and then 0x12 returns 0x1234. Bytes
// of an unfinished word are not in the returned signature, so a run has to end on a word boundary
// for all of them to count.
std::int32_t CrcAddByte(std::int32_t signature, std::uint8_t value, bool first, std::size_t wordSize)
{
    // Bytes left over from an unfinished run would otherwise shift every word of this one.
    if (first)
        s_accumulator.count = 0;
    if (s_accumulator.count < s_accumulator.bytes.size())
        s_accumulator.bytes[s_accumulator.count] = value;
    ++s_accumulator.count;
    if (s_accumulator.count < wordSize)
        return signature;
    const std::uint8_t size = s_accumulator.count;
    // Emptied before the step, so the next byte begins a new word without first being set.
    s_accumulator.count = 0;
    return CrcAddWord(signature, ByteView(s_accumulator.bytes.data(), std::min<std::size_t>(size, 4)), wordSize);
}

std::int32_t SignatureOfBytes(ByteView bytes, std::size_t wordSize)
{
    std::uint32_t signature = 0;
    if (wordSize == 2) {
        // The bound i + 2 <= size leaves out an odd last byte and also holds for empty input,
        // which gives 0.
        for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2)
            signature = step16(signature, bytes[i] | (std::uint32_t{bytes[i + 1]} << 8u));
    } else if (wordSize == 4) {
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
            signature = step32(signature, unsignedWord(bytes.subspan(i)));
    }
    return static_cast<std::int32_t>(signature);
}

// With word size 4, a count of 5 gives 8 and 8 stays 8. The 64-bit sum keeps counts near 2^32 from
// wrapping to 0.
std::uint64_t AlignToWordSize(std::uint64_t count, std::size_t wordSize)
{
    if (wordSize == 0)
        return count;
    const std::uint64_t word = wordSize;
    return (count + word - 1) / word * word;
}

void SetTargetIdKey(const TargetIdKey& key) { s_targetIdKey = key; }
// The reference shows the live key, so a later SetTargetIdKey or reset changes what its holder
// sees.
const TargetIdKey& CurrentTargetIdKey() { return s_targetIdKey; }

ByteArray TargetIdChallenge()
{
    const auto& c = s_targetIdKey.challenge;
    return ByteArray(c.begin(), c.end());
}

ByteArray TransformTargetId(ByteView answer, ByteView challenge)
{
    // Working copies, since they are cut and reordered; of longer input only the first 4 bytes
    // count.
    ByteArray a(answer.begin(), answer.end());
    ByteArray c(challenge.begin(), challenge.end());
    if (a.size() < 4 || c.size() < 4)
        throw std::out_of_range("TransformTargetId: 4 bytes needed");
    a.resize(4);
    c.resize(4);
    if (!gMotorolaByteOrder) {
        a = ReverseDWordBytes(a);
        c = ReverseDWordBytes(c);
    }
    // Each answer byte is combined with the challenge byte two places away, so bytes 0 and 2 swap
    // partners, as do 1 and 3.
    const std::uint8_t mixed[4] = {static_cast<std::uint8_t>(a[0] ^ c[2]), static_cast<std::uint8_t>(a[1] ^ c[3]),
                                   static_cast<std::uint8_t>(a[2] ^ c[0]), static_cast<std::uint8_t>(a[3] ^ c[1])};
    // Each challenge byte meets an intermediate byte that holds another one, so all four reach the id.
    const std::uint8_t folded[4] = {
        static_cast<std::uint8_t>(c[0] ^ mixed[3]), static_cast<std::uint8_t>(c[3] ^ mixed[2]),
        static_cast<std::uint8_t>(c[2] ^ mixed[1]), static_cast<std::uint8_t>(c[1] ^ mixed[0])};
    const auto& k = s_targetIdKey.constants;
    ByteArray id(4);
    // The constants are applied in the order of folded, not of the id, so the index pairs must
    // stay together: id[2] is c[0] ^ a[3] ^ c[1] ^ k[0].
    id[2] = folded[0] ^ k[0];
    id[0] = folded[1] ^ k[1];
    id[3] = folded[2] ^ k[2];
    id[1] = folded[3] ^ k[3];
    // This reversal applies in both byte orders, unlike the one on the inputs.
    return ReverseDWordBytes(id);
}

} // namespace plclink
