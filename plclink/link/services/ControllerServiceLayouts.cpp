/*
 * Builds the bytes of service requests and turns response bytes into texts and numbers, without
 * sending anything itself. A request starts with its service code, and its values are appended
 * behind it. The readers expect the status word in bytes 0 and 1, so data starts at byte 2, and
 * they check the length before they reach into a response. FormatIdentityText also reads
 * gUserIdentity, which has to be set for the same controller beforehand.
 */
#include "plclink/link/services/ControllerServiceLayouts.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace plclink {
namespace {

const std::string kCrLf = "\r\n";

std::string textOfBytes(ByteView bytes, bool stopAtNul)
{
    ByteArray copy(bytes.begin(), bytes.end());
    return BytesToString(copy, stopAtNul);
}

// Clamps the range to the response: with 20 bytes, asking for 32 from byte 2 gives 18, and a start
// at or past the end gives an empty text. The check comes first because subspan needs an offset
// within the view and the subtraction would wrap below zero.
std::string textAt(ByteView response, std::size_t from, std::size_t count, bool stopAtNul)
{
    if (from >= response.size())
        return {};
    return textOfBytes(response.subspan(from, std::min(count, response.size() - from)), stopAtNul);
}

// At least one integer digit and exactly one decimal; halves round away from zero (31.25 gives 31.3),
// as the tool's other number texts do, where printf alone rounds them to even.
std::string oneDecimal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", std::round(value * 10) / 10);
    return text;
}

} // namespace

ByteArray ResetRequest(std::uint8_t mode)
{
    if (mode == 0)
        return {ssReset};
    return {ssReset, mode};
}

ByteArray CheckTargetIdRequest()
{
    ByteArray request{ssCheckTargetId};
    // CheckTargetId calls TargetIdChallenge again to transform the answer, so both calls must
    // yield the same bytes.
    const ByteArray challenge = TargetIdChallenge();
    request.insert(request.end(), challenge.begin(), challenge.end());
    AppendDWord(request, 2);
    return request;
}

ByteArray UploadProgramRequest(ProtocolVariant variant, Address offset)
{
    ByteArray request = MakerCodeWord(variant, msUploadProgram);
    AppendDWord(request, offset);
    return request;
}

ByteArray PasswordRequest(ProtocolVariant variant, const std::string& password)
{
    ByteArray request = MakerCodeWord(variant, msPassword);
    if (variant == pvVorplex) {
        // The number is cut to 16 bits: "70000" goes out as 4464, and a text without leading
        // digits as 0.
        AppendWord(request, static_cast<std::uint16_t>(LeadingNumber(password)));
        return request;
    }
    ByteArray padded = StringToBytes(password);
    const std::size_t wordSize = CrcWordSizeOf(variant);
    while (padded.size() % wordSize != 0)
        padded.push_back(0xFF);
    // The length counts the signature and the padded bytes but not itself. Five password bytes are
    // padded to 8 with a word size of 4, which gives 12, and to 6 with a word size of 2, which
    // gives 8. The signature covers the padding, so the padding must come first.
    const auto length = static_cast<std::uint32_t>(wordSize + padded.size());
    const std::int32_t signature = SignatureOfBytes(padded, wordSize);
    if (wordSize == 4) {
        AppendDWord(request, length);
        AppendDWord(request, static_cast<std::uint32_t>(signature));
    } else {
        AppendWord(request, static_cast<std::uint16_t>(length));
        AppendWord(request, static_cast<std::uint16_t>(signature));
    }
    request.insert(request.end(), padded.begin(), padded.end());
    return request;
}

ByteArray ClearStatisticRequest(ProtocolVariant variant, std::uint8_t selector)
{
    ByteArray request = MakerCodeWord(variant, msClearStatistic);
    request.push_back(selector);
    return request;
}

ByteArray SetRs232BaudrateRequest(ProtocolVariant variant, std::uint8_t code)
{
    ByteArray request = MakerCodeWord(variant, msSetRs232Baudrate);
    request.push_back(code);
    return request;
}

ByteArray SetCanBaudrateRequest(ProtocolVariant variant, std::uint16_t kbits)
{
    ByteArray request = MakerCodeWord(variant, msSetCanBaudrate);
    AppendWord(request, kbits);
    return request;
}

ByteArray BankAddressSelectRequest(ProtocolVariant variant, std::int16_t bankSwitch, std::uint32_t bank)
{
    ByteArray request = MakerCodeWord(variant, msBankAddressSelect);
    AppendWord(request, static_cast<std::uint16_t>(bankSwitch));
    AppendDWord(request, bank);
    return request;
}

ByteArray BuildCrcSumRequest(ProtocolVariant variant, Address start, std::uint32_t size)
{
    ByteArray request = MakerCodeWord(variant, msBuildCrcSum);
    AppendDWord(request, start);
    AppendDWord(request, size);
    return request;
}

// Only the low byte of the identifier is sent, so 0x123 goes out as 0x23.
ByteArray AssignModulIdentifierRequest(ProtocolVariant variant, std::int16_t idToPlc)
{
    ByteArray request = MakerCodeByte(variant, msAssignModulIdentifier);
    request.push_back(static_cast<std::uint8_t>(idToPlc & 0xFF));
    return request;
}

ByteArray CommandTextRequest(const std::string& text)
{
    ByteArray request{ssCommandText, 0, 0, 0, 0};
    const ByteArray bytes = StringToBytes(text);
    request.insert(request.end(), bytes.begin(), bytes.end());
    request.push_back(0);
    return request;
}

std::optional<std::string> PlcStatusText(ProtocolVariant variant, ByteView response)
{
    if (response.size() < 3)
        return std::nullopt;
    const int state = response[2];
    if (state == 0)
        return kStatusRunning;
    if (state == 1)
        return "Not Running";
    // The code for a missing application depends on the variant: 3 means it for pvVorplex, while
    // from pvTricore only 5 does and 3 gives no text.
    if ((state == 3 && variant == pvVorplex) || (state == 5 && (variant == pvC167 || variant == pvTricore)))
        return "No Application";
    return std::nullopt;
}

std::int32_t ProgramIdOf(ByteView response)
{
    // Bytes 0x34 and 0x12 at 2 and 3 give 0x1234; a response of three bytes gives byte 2 alone.
    const auto byteAt = [&](std::size_t i) -> std::int32_t { return i < response.size() ? response[i] : 0; };
    return byteAt(2) | (byteAt(3) << 8);
}

std::optional<std::string> CycleTimeText(ByteView response)
{
    const auto status = StatusWordOf(response);
    if (!status || *status == rsNoService || *status == rsWrongPassword || response.size() < 8)
        return std::nullopt;
    std::int32_t rate = ReadWordLE(response.subspan(6));
    // A rate of 0 would divide by zero below; with 1 the text reads 1000.0ms. A rate of 8 gives
    // 1000 / 8 = 125.0ms.
    if (rate == 0)
        rate = 1;
    std::int32_t worst = ReadDWordLE(response.subspan(2));
    if (worst < rate)
        worst = rate;
    return oneDecimal(1000.0 / rate) + "ms (max. " + oneDecimal(worst / 1000.0) + "ms)";
}

void IdentityTextsOf(ByteView response, std::string& first, std::string& second)
{
    first = TrimAndStripNuls(textAt(response, 2, 32, false));
    second = Trim(textAt(response, 34, 32, true));
}

std::string CrcSumText(ByteView response) { return BytesToHexString(ResponseData(response)); }

std::string UserIdentityText(ByteView response)
{
    return response.size() > 2 ? textOfBytes(response.subspan(2), false) : std::string();
}

std::optional<std::string> DownloadIdOf(ProtocolVariant variant, ByteView response)
{
    const bool tricore = variant == pvTricore;
    const std::string prefix = tricore ? "Actual Download-ID 1:" : "Actual Download-ID:";
    if (textAt(response, 7, prefix.size(), false) != prefix)
        return std::nullopt;
    // From byte 7 the prefixes of 21 and 19 characters reach through bytes 27 and 25. The byte
    // behind the prefix is skipped, so the number starts at 29 or 27.
    const std::size_t idAt = tricore ? 29 : 27;
    // A matching prefix with nothing behind it gives an empty number, which callers can tell from
    // the none of a wrong prefix.
    if (idAt >= response.size())
        return std::string();
    const ByteArray id =
        KeepAlphanumericBytes(response.subspan(idAt, std::min<std::size_t>(3, response.size() - idAt)));
    return Trim(textOfBytes(id, false));
}

bool IsDownloadIdConfirmation(ByteView response)
{
    // Stops before the point where the two prefixes in DownloadIdOf differ, so the answer of
    // either variant matches.
    const std::string prefix = "Actual Download-ID";
    return textAt(response, 7, prefix.size(), false) == prefix;
}

std::int32_t LeadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // The loop stops once value reaches 0x7FFFFFFF, so the 64-bit number cannot overflow however
    // many digits follow, and the clamp below limits it. "99999999999" gives 2147483647 and "
    // -42x" gives -42.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 0x7FFFFFFF; ++i)
        value = value * 10 + (text[i] - '0');
    value = std::min<std::int64_t>(value, 0x7FFFFFFF);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string GetIdentityKey(ProtocolVariant variant, const std::string& text)
{
    if (variant == pvVorplex)
        return text;
    const std::string name = GetIdentityName(variant, text);
    std::string version = GetIdentityVersion(variant, text);
    // A bootloader may carry its version in the name: "BOOTLD B1.2" without a version gives
    // "B1.2", from the eighth character on. The key is then "BOOTLD " followed by that version
    // padded to nine.
    if (version.empty() && name.rfind("BOOTLD B", 0) == 0)
        version = MidChars(name, 8, CharCount(name));
    return PadRightSpaces(MidChars(name, 1, 6), 7) + PadRightSpaces(MidChars(version, 1, 9), 9);
}

std::string FormatIdentityText(ProtocolVariant variant, const std::string& identity, const std::string& status,
                               const std::string& cycle)
{
    std::string tail = kCrLf + kCrLf + "Status: " + status;
    if (!cycle.empty())
        tail += kCrLf + "Cycletime: " + cycle;
    if (variant == pvVorplex)
        return "Identity: " + identity + tail;
    if (variant != pvC167 && variant != pvTricore)
        return {};
    const std::string name = GetIdentityName(variant, identity);
    std::string text =
        name + kCrLf + GetIdentityVersion(variant, identity) + kCrLf + GetIdentityVendor(variant, identity) + kCrLf;
    // A bootloader name suppresses the user identity, and kNoIdentity stands for a controller that
    // gave none.
    if (!name.starts_with(kBootloaderName) && gUserIdentity != kNoIdentity)
        text += gUserIdentity;
    return text + tail;
}

} // namespace plclink
