// What every controller service shares: the service codes, the code byte and code word of the maker's
// services, the status word at the start of a response and the data that follows it.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// The standard services carry their code as it is.
enum StandardService : std::uint8_t {
    ssStart = 3,
    ssStop = 4,
    ssReadPlcStatus = 16,
    ssReadProgramId = 17,
    ssReset = 19,
    ssCheckTargetId = 66,
    ssCommandText = 146,
};

// The maker's services: the base code; the wire carries base + the variant's offset (ServiceOffsetOf).
enum MakerService : std::uint8_t {
    msGetCycleTime = 200,
    msGetIdentity = 201,
    msAssignModulIdentifier = 202,
    msDump = 203,
    msModify = 204,
    msToBootloader = 205,
    msToBootstraploader = 206,
    msGetCrcSum = 207,
    msUploadProgram = 208,
    msDownloadData = 209,
    msUploadData = 210,
    msMemoryMap = 211,
    msPassword = 212,
    msClearStatistic = 213,
    msSetRs232Baudrate = 214,
    msSetCanBaudrate = 215,
    msBankAddressSelect = 216,
    msGetUserIdentity = 217,
    msBuildCrcSum = 218,
    msToRuntimeSystem = 219,
    msFunctionBlock = 220,
    msCodeCoverage = 221,
};

enum ResponseStatus : std::int16_t {
    rsDone = 0,
    rsNoService = 50, // the controller does not offer the service
    rsWrongPassword = 112,
};

// The request of a maker service that begins with its code as one byte.
ByteArray MakerCodeByte(ProtocolVariant variant, MakerService service);
// ... with its code as a 16-bit word, low byte first (the code, then 0).
ByteArray MakerCodeWord(ProtocolVariant variant, MakerService service);

// The status word of bytes 0-1; none for a response too short to hold one.
std::optional<std::int16_t> StatusWordOf(ByteView response);
// The controller did the service: the response carries the status word 0.
bool IsDoneResponse(ByteView response);

// What became of one request: whether a response came and the status word it carried (none when it
// was too short to carry one). Only status 0 means the controller did the service.
// The status word of a controller that refused the session's password.
inline bool IsWrongPassword(std::optional<std::int16_t> status)
{
    return status == std::optional<std::int16_t>(rsWrongPassword);
}

struct ServiceReply {
    bool answered = false;
    std::optional<std::int16_t> status;
    // The link acknowledged the request, as it did for every answered one; one it did not take has
    // no answer to wait for.
    bool acknowledged = false;

    bool done() const { return answered && status == std::optional<std::int16_t>(rsDone); }
    // Answered, but not with status 0.
    bool refused() const { return answered && !done(); }
    bool wrongPassword() const { return IsWrongPassword(status); }
    friend bool operator==(const ServiceReply&, const ServiceReply&) = default;
};
// A status word that tells the service was not done, in words for a message.
std::string RefusalText(std::int16_t status);

inline constexpr char kCommunicationErrorText[] = "Communication Error";
inline constexpr char kWrongPasswordText[] = "Wrong password";
// The warning of a service the controller did not do: a refused password by its name; any other
// status, an answer too short for one, or none at all as the link's failure.
const char* ServiceFailureText(const ServiceReply& reply);
// The response from byte 2 on, at most 255 bytes.
ByteArray ResponseData(ByteView response);

// The unsigned 32-bit field at the byte offset; 0 when it lies partly or wholly past the end.
std::uint32_t DWordFieldAt(ByteView bytes, std::size_t offset);

// Appends the value as 2 or 4 bytes, low byte first.
void AppendWord(ByteArray& bytes, std::uint16_t value);
void AppendDWord(ByteArray& bytes, std::uint32_t value);

} // namespace plclink
