// The block frames: any reply reads without a fault, a frame read gives no more payload than the
// reply holds, and a built frame reads back as its block, payload and last flag.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/link/protocol/BlockFrames.h"

#include <cstdint>

using namespace plclink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto block = input.take<std::uint16_t>();
    const auto last = input.take<std::uint8_t>();
    const ByteArray reply = input.restBytes();

    std::uint16_t readBlock = 0;
    ByteArray payload;
    std::uint8_t readLast = 0;
    if (ReadBlockFrame(reply, readBlock, payload, readLast))
        fuzz::expect(payload.size() + kBlockFrameHeader <= reply.size(), "a payload lies inside its reply");
    IsAcknowledgeOf(reply, block);
    fuzz::expect(IsAcknowledgeOf(BuildAcknowledge(block), block), "an acknowledge is the acknowledge of its block");

    if (reply.size() <= 0xFFFF) {
        const ByteArray frame = BuildBlockFrame(block, reply, last);
        unsigned sum = 0;
        for (std::size_t i = 0; i < frame.size(); ++i)
            sum += i == 6 ? 0u : frame[i];
        fuzz::expect(frame[6] == static_cast<std::uint8_t>(sum), "a frame carries its checksum");
        payload.clear();
        const bool read = ReadBlockFrame(frame, readBlock, payload, readLast);
        fuzz::expect(read == (frame.size() > kBlockFrameHeader), "a frame with a payload reads");
        fuzz::expect(!read || (readBlock == block && payload == reply && readLast == last), "a frame reads back");
    }
    return 0;
}
