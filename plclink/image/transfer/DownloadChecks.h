// What a download checks before and after it sends: that the file has something to send, that it
// suits the controller (its kind, its identity, a safety controller's consent), and the CRC sums the
// controller reads back.
#pragma once
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/Address.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <string>

namespace plclink {

inline constexpr char kDownloadFailed[] = "Download failed";

// An area shorter than its CRC word is empty: "File is empty" names the file and the area.
bool HoldsCrcWord(LinkContext& link, std::uint32_t length, const std::string& file, const char* label);

// A runtime system goes only to a bootloader, a program only to a runtime system.
bool FileSuitsWhatRuns(Feedback& feedback, const LoadedFile& file, const std::string& controllerName);
// A safety controller takes a download without CRC only when the user agrees (else the cancel request), and
// an application only stopped.
bool SafetyControllerReady(LinkContext& link, const LoadedFile& file, bool withCrc);
// The identity checks of "With CRC"; false after their warning.
bool IdentitiesAgree(LinkContext& link, const LoadedFile& file, bool safety);
// Up to 6 answers of Get CRC Sum, 500 ms apart, must give the file's CRC, and a safety controller
// of variant 3 its CRC information; the message names the first value that differs.
bool ReadBackAgrees(LinkContext& link, const LoadedFile& file, bool safety, std::string& message);
// Build CRC Sum over the range must give the CRC of the file's digits; only a controller without
// the service (status 50) leaves the range unchecked.
bool ControllerCrcAgrees(LinkContext& link, Address start, std::uint32_t count, const std::string& crcDigits);

} // namespace plclink
