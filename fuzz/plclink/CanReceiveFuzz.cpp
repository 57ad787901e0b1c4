// CAN reassembly, fed by a fake port (the receive ring of the VCI wrapper path): any run of
// messages ends the receive without a fault or a hang, and a receive that succeeds gives what it
// promises: in variant 1 an acknowledge or a whole block frame, in variants 2 and 3 one 8-byte message.
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    ResetGlobalState();
    fuzz::pickProtocolVariant(input.take<std::uint8_t>());
    const auto timeoutChoice = input.take<std::uint8_t>();
    // Each message: a length byte (its low 4 bits, lengths above 8 kept as the driver gives them),
    // then up to 8 data bytes.
    while (!input.empty() && VciRxCount() < static_cast<int>(kVciRxRingSlots)) {
        VciRxMessage message;
        message.Length = static_cast<std::int16_t>(input.take<std::uint8_t>() & 0x0F);
        const auto bytes = input.takeBytes(8);
        std::copy(bytes.begin(), bytes.end(), message.Data.begin());
        PushVciRxMessage(message);
    }
    test::FakeMainWindow window;
    ByteArray received;
    if (ReceiveCanMessage(TestLink(), CanIdsOf(TestLink()).fromPlc, received, timeoutChoice % 2 == 0 ? 0 : 1000)) {
        if (gProtocolVariant == pvVorplex) {
            const bool acknowledge = received.size() == 6 && received[0] == 0x55 && received[1] == 0x55;
            const bool frame = received.size() >= 8 && received[0] == 0xAA && received[1] == 0xAA &&
                               received.size() >= static_cast<std::size_t>(received[2] | (received[3] << 8)) + 8;
            fuzz::expect(acknowledge || frame, "a variant-1 receive gives an acknowledge or a whole frame");
        } else {
            fuzz::expect(received.size() == 8, "a variant-2 or 3 receive gives one 8-byte message");
        }
    }
    ClearVciRxRing();
    return 0;
}
