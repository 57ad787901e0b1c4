// The bootstrap loader's timed reads of the RS232 port, fed by a fake port: any answer, cut into
// reads anyhow, ends the read without a fault or a hang; an answer taken ends with "#" and is the
// start of what came.
#include "fuzz/plclink/FakeSerialLine.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/link/serial/SerialReads.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

namespace {
constexpr std::size_t kMaxInput = 2048;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto chunks = input.take<std::uint8_t>();
    const auto timeoutMs = input.take<std::uint16_t>() % 20000u;
    const ByteArray answer = input.restBytes();
    fuzz::FakeSerialLine line(answer, chunks);

    ByteArray taken;
    if (ReadSerialUntilHash(TestLink(), taken, timeoutMs)) {
        fuzz::expect(!taken.empty() && taken.back() == '#', "an answer taken ends with #");
        fuzz::expect(taken.size() <= answer.size() && std::equal(taken.begin(), taken.end(), answer.begin()),
                     "an answer taken is the start of what came");
    }
    std::uint8_t value = 0;
    ReadSerialByte(TestLink(), value, timeoutMs);
    return 0;
}
