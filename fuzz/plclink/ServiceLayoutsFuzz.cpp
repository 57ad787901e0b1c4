// The service layouts with any response and any arguments, in every protocol variant: the readers
// of controller and memory responses (the memory map among them) and the request builders and
// routes never fault, and what they build fits a byte array.
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/ServiceMessages.h"

#include <cstdint>
#include <string>

using namespace plclink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    ResetGlobalState();
    fuzz::pickProtocolVariant(input.take<std::uint8_t>());
    const auto flags = input.take<std::uint8_t>();
    const Address address = input.take<std::uint32_t>();
    const auto area = input.take<std::int16_t>();
    const auto length = input.take<std::int16_t>();
    const std::string text = input.takeText();
    ByteArray response = input.restBytes();
    if (response.size() > kMaxByteArrayLength)
        response.resize(kMaxByteArrayLength);

    // Readers of responses.
    PlcStatusText(gProtocolVariant, response);
    ProgramIdOf(response);
    CycleTimeText(response);
    std::string first, second;
    IdentityTextsOf(response, first, second);
    CrcSumText(response);
    UserIdentityText(response);
    DownloadIdOf(gProtocolVariant, response);
    IsDownloadIdConfirmation(response);
    StatusWordOf(response);
    IsDoneResponse(response);
    ResponseData(response);
    DWordFieldAt(response, static_cast<std::size_t>(length < 0 ? -(length + 1) : length));
    ApplyMemoryMap(gProtocolVariant, response, (flags & 1) != 0);

    // Texts and requests.
    LeadingNumber(text);
    GetIdentityKey(gProtocolVariant, text);
    FormatIdentityText(gProtocolVariant, text, first, second);
    gPassword = text;
    for (const ByteArray& request : {PasswordRequest(gProtocolVariant, text), CommandTextRequest(text),
                                     ResetRequest(flags), BankAddressSelectRequest(gProtocolVariant, area, address),
                                     BuildCrcSumRequest(gProtocolVariant, address, static_cast<std::uint16_t>(length)),
                                     MemoryBlockHeader(address, length, area)})
        fuzz::expect(request.size() <= kMaxByteArrayLength, "a request fits a byte array");
    // Every 16-bit value is one of the enum's, also those the routes refuse as no area.
    const auto memoryArea = static_cast<MemoryArea>(area);
    Variant2AreaCode(memoryArea);

    // Routes of memory reads and writes.
    const MemoryReadRoute read = RouteMemoryRead(gProtocolVariant, address, memoryArea, length);
    fuzz::expect(read.kind != MemoryReadRoute::Kind::Refused || read.request.empty(), "a refused read sends nothing");
    const MemoryWriteRoute write =
        RouteMemoryWrite(gProtocolVariant, address, memoryArea, response, length, (flags & 2) != 0);
    if (write.kind == MemoryWriteRoute::Kind::Refused || write.kind == MemoryWriteRoute::Kind::NotOffered)
        fuzz::expect(write.requests.empty(), "a write not sent has no requests");
    return 0;
}
