// The requests of the controller services and what their responses mean, as pure functions of the
// bytes and of the protocol variant (given).
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// Reset: mode 0 (warm) sends the code alone, any other mode appends its byte (1 cold, 2 hard).
ByteArray ResetRequest(std::uint8_t mode);
// Check Target Id: the code, the challenge and the number 2 as a 32-bit word.
ByteArray CheckTargetIdRequest();
ByteArray UploadProgramRequest(ProtocolVariant variant, Address offset);
// The password of gPassword: variant 1 its leading number as a word; variants 2 and 3 its bytes padded
// with 0xFF to a whole signature word, preceded by their length and signature.
ByteArray PasswordRequest(ProtocolVariant variant, const std::string& password);
ByteArray ClearStatisticRequest(ProtocolVariant variant, std::uint8_t selector);
ByteArray SetRs232BaudrateRequest(ProtocolVariant variant, std::uint8_t code);
ByteArray SetCanBaudrateRequest(ProtocolVariant variant, std::uint16_t kbits);
ByteArray BankAddressSelectRequest(ProtocolVariant variant, std::int16_t bankSwitch, std::uint32_t bank);
ByteArray BuildCrcSumRequest(ProtocolVariant variant, Address start, std::uint32_t size);
// Variant 1: Assign Modul Identifier with the identifier the controller is to receive on.
ByteArray AssignModulIdentifierRequest(ProtocolVariant variant, std::int16_t idToPlc);
// The command-text service: word 146, three 0 bytes, the text and a 0 byte.
ByteArray CommandTextRequest(const std::string& text);

inline constexpr char kStatusRunning[] = "Running";
// kStatusRunning, "Not Running", "No Application" from byte 2; none for a short response or another value.
std::optional<std::string> PlcStatusText(ProtocolVariant variant, ByteView response);
// The unsigned 16-bit value of bytes 2-3; bytes the response lacks count 0.
std::int32_t ProgramIdOf(ByteView response);
// "125.0ms (max. 4.5ms)" from the cycle figure at bytes 6-7 and the worst cycle in microseconds at
// bytes 2-5; none on status 50 or 112 or when the response ends before byte 8.
std::optional<std::string> CycleTimeText(ByteView response);
// The two 32-character texts at bytes 2-33 and 34-65 (the second cut at its first 0 byte), trimmed.
void IdentityTextsOf(ByteView response, std::string& first, std::string& second);
// Two hex digits per data byte, in reply order: the callers read it as words of the variant's CRC word size,
// lowest byte first, as a file carries its CRC words.
std::string CrcSumText(ByteView response);
// The response as text from byte 2 on, NUL characters included.
std::string UserIdentityText(ByteView response);
// The node number of a GetDownloadId answer; none when the answer does not carry the variant's prefix.
std::optional<std::string> DownloadIdOf(ProtocolVariant variant, ByteView response);
// A SetDownloadId answer that confirms the node number.
bool IsDownloadIdConfirmation(ByteView response);
// The leading number of a text, as a command line or password field holds it: blanks, a sign, digits.
std::int32_t LeadingNumber(const std::string& text);

// The key by which a controller is recognised again: variant 1 the whole login text; variants 2
// and 3 six characters of the name and nine of the version (16 characters).
std::string GetIdentityKey(ProtocolVariant variant, const std::string& text);
// The text of the identity boxes; empty for a variant outside 1 to 3.
std::string FormatIdentityText(ProtocolVariant variant, const std::string& identity, const std::string& status,
                               const std::string& cycle);

} // namespace plclink
