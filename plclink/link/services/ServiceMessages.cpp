/*
 * Puts service codes and numbers into request bytes and takes status and data out of responses. A
 * request starts with the service's code shifted by the variant's offset; a response starts with a
 * two-byte status word, and its data follow. A response too short for what is asked gives an empty
 * result or a 0 instead of an error.
 */
#include "plclink/link/services/ServiceMessages.h"

#include "plclink/link/base/LinkState.h"

#include <algorithm>

namespace plclink {
namespace {

constexpr std::size_t kMaxResponseData = 255;

std::uint8_t codeOf(ProtocolVariant variant, MakerService service)
{
    return static_cast<std::uint8_t>(service + ServiceOffsetOf(variant));
}

} // namespace

ByteArray MakerCodeByte(ProtocolVariant variant, MakerService service) { return {codeOf(variant, service)}; }

ByteArray MakerCodeWord(ProtocolVariant variant, MakerService service) { return {codeOf(variant, service), 0}; }

std::optional<std::int16_t> StatusWordOf(ByteView response)
{
    if (response.size() < 2)
        return std::nullopt;
    return ReadWordLE(response);
}

// Comparing optionals makes a response without a status word unequal to rsDone, so a cut answer is
// not taken for success.
bool IsDoneResponse(ByteView response) { return StatusWordOf(response) == std::optional<std::int16_t>(rsDone); }

std::string RefusalText(std::int16_t status)
{
    switch (status) {
    case rsNoService: return "the controller does not offer the service";
    case rsWrongPassword: return "wrong password";
    default: return "status " + std::to_string(status);
    }
}

const char* ServiceFailureText(const ServiceReply& reply)
{
    return reply.wrongPassword() ? kWrongPasswordText : kCommunicationErrorText;
}

ByteArray ResponseData(ByteView response)
{
    if (response.size() <= 2)
        return {};
    // The two status bytes do not count towards the cap: a 300-byte response gives its bytes 2 to
    // 256.
    const std::size_t count = std::min(response.size() - 2, kMaxResponseData);
    return ByteArray(response.begin() + 2, response.begin() + 2 + static_cast<std::ptrdiff_t>(count));
}

std::uint32_t DWordFieldAt(ByteView bytes, std::size_t offset)
{
    if (offset >= bytes.size())
        return 0;
    return ReadDWordLEUnsigned(bytes.subspan(offset));
}

void AppendWord(ByteArray& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendDWord(ByteArray& bytes, std::uint32_t value)
{
    // 0x12345678 is appended as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace plclink
