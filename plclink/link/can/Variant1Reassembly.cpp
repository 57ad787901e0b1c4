/*
 * Appends a message's bytes to the reply and then judges the whole reply afresh from its first
 * bytes. No state is kept between calls except the reply itself, so the caller must begin each new
 * reply with an empty array.
 */
#include "plclink/link/can/Variant1Reassembly.h"

namespace plclink {

namespace {

constexpr std::size_t kAcknowledgeLength = 6;
constexpr std::size_t kFrameHeader = 8;

Variant1Reply standing(ByteView reply)
{
    if (reply.size() < 2)
        return Variant1Reply::Collecting;
    if (reply[0] == 0x55 && reply[1] == 0x55)
        return reply.size() == kAcknowledgeLength ? Variant1Reply::Complete : Variant1Reply::Collecting;
    if (reply[0] == 0xAA && reply[1] == 0xAA) {
        // The first test guards the read of bytes 2 and 3, the length word with its low byte
        // first. A length of 3 makes a frame of 3 + 8 = 11 bytes.
        const bool whole = reply.size() > kAcknowledgeLength &&
                           reply.size() >= static_cast<std::size_t>(reply[2] | (reply[3] << 8)) + kFrameHeader;
        return whole ? Variant1Reply::Complete : Variant1Reply::Collecting;
    }
    return Variant1Reply::BadStart;
}

} // namespace

Variant1Reply AddVariant1Message(ByteArray& reply, ByteView message)
{
    if (message.size() < 2)
        return Variant1Reply::NoFrameBytes;
    reply.insert(reply.end(), message.begin() + 1, message.end());
    return standing(reply);
}

} // namespace plclink
