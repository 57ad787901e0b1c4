// The drivers' receive paths on the serial links, fed by a fake port: any bytes from the controller,
// cut into reads anyhow, end every receive without a fault or a hang, and what a receive accepts is
// what it promises: a block frame of its length or an acknowledge, a response within the array limit.
#include "fuzz/plclink/FakeSerialLine.h"
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/link/protocol/CodesysDriver.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/testing/TestLink.h"

#include <cstdint>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 2048;

// ReceiveSerialFrame checks the start bytes only when a read leaves exactly one or two bytes, so a
// frame it accepts is whole by its length alone.
bool isWholeFrameOrAcknowledge(const ByteArray& frame)
{
    if (frame.size() == 6 && frame[0] == 0x55 && frame[1] == 0x55 && frame[2] == 0x0A)
        return true;
    return frame.size() >= 9 && frame.size() >= static_cast<std::size_t>(frame[2] | (frame[3] << 8)) + 8;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto path = input.take<std::uint8_t>();
    const auto chunks = input.take<std::uint8_t>();
    const auto variant = input.take<std::uint8_t>();
    fuzz::FakeSerialLine line(input.rest(), chunks);
    fuzz::pickProtocolVariant(variant);
    const SendOptions options{.wait = (path & 0x10) != 0 ? ReplyWait::Long : ReplyWait::Short,
                              .fromBootloader = (path & 0x20) != 0};
    LinkContext& link = TestLink();

    ByteArray received;
    switch (path % 4) {
    case 0:
        if (ReceiveSerialFrame(link, received, 1000))
            fuzz::expect(isWholeFrameOrAcknowledge(received), "a received frame is whole");
        break;
    case 1:
        if (Drv1ReceiveResponse(link, received))
            fuzz::expect(received.size() <= kMaxByteArrayLength, "a response fits a byte array");
        break;
    case 2:
        if (Drv2ReceiveResponse(link, received, options))
            fuzz::expect(received.size() <= kMaxByteArrayLength, "a response fits a byte array");
        break;
    default: {
        std::uint16_t block = 0;
        std::uint8_t last = 0;
        Drv2SerialReceiveBlock(link, block, received, last, options);
        break;
    }
    }
    return 0;
}
