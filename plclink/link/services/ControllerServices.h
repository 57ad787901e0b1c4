// One operation per controller service, and the session operations built from them. The single
// exchanges run inside a session the caller opened; the session operations open their own.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/services/ServiceMessages.h"

#include <cstdint>
#include <string>

namespace plclink {

// Single exchanges: true when the controller answered with status 0, unless noted. Those whose
// failure an operation tells give the reply itself, so that a refusal (and its status) shows apart
// from silence. Variant 1 on CAN sends the start's final acknowledge after a pause.
ServiceReply StartPlc(LinkContext& link);
ServiceReply StopPlc(LinkContext& link);
// The stop before a transfer of a safety controller: true when it stopped; a refused password is
// told (TellWrongPassword), the caller's own failure comes after it.
bool StopSafetyController(LinkContext& link);
// False, and the text as it was, for a short response or an unknown state; reply, when given, takes
// the exchange's reply, so that a refusal shows apart from silence.
bool ReadPlcStatus(LinkContext& link, std::string& status, ServiceReply* reply = nullptr);
// 0 when not done.
std::int32_t ReadProgramId(LinkContext& link);
// Mode 2 (hard reset, the controller erases its flash) waits with the long time-outs.
ServiceReply ResetPlc(LinkContext& link, std::uint8_t mode);
// The answer carries no status word: true when answered with at least the four bytes of a target id.
bool CheckTargetId(LinkContext& link, std::int32_t& targetId);
bool GetCycleTime(LinkContext& link, std::string& text);
bool GetIdentity(LinkContext& link, std::string& first, std::string& second);
bool GetCrcSum(LinkContext& link, std::string& text);
// The same exchange with what became of it.
ServiceReply GetCrcSumReply(LinkContext& link, std::string& text);
// Data empty when not done.
ServiceReply UploadProgram(LinkContext& link, Address offset, ByteArray& data);
// gPassword; false when not answered or refused (112), true also when not offered (50).
bool SendPassword(LinkContext& link);
ServiceReply ClearStatistic(LinkContext& link, std::uint8_t selector);
// Variant 3 has no banks: true at once, nothing sent.
bool SelectBankAddress(LinkContext& link, std::int16_t bankSwitch, std::uint32_t bank);
bool GetUserIdentity(LinkContext& link, std::string& identity);
// The caller reads the signature from response byte 2 and a status 50 (not offered) from the response.
bool BuildCrcSum(LinkContext& link, Address start, std::uint32_t size, ByteArray& response);

// Session operations.
// Code 0..5 for 9600..115200 baud. Not answered also when the login failed; without logout when not
// answered, a refusal is logged out.
ServiceReply SetRs232Baudrate(LinkContext& link, std::uint8_t code);
ServiceReply SetCanBaudrate(LinkContext& link, std::uint16_t kbits);

// Whether a launch did what it is for, and the switch's reply (not answered when the login failed).
struct LaunchResult {
    bool launched = false;
    ServiceReply reply;
};
// Launched when the logout after the switch succeeded; logs in to the bootloader then.
LaunchResult LaunchBootloader(LinkContext& link);
// Launched when the switch was taken.
LaunchResult LaunchBootstrapLoader(LinkContext& link);
// Launched when the switch was taken and the logout after it succeeded.
LaunchResult LaunchRuntimeSystem(LinkContext& link);
// Logs in to a bootloader that was launched and stays logged in; closes the interface when no one
// answers. Always true.
bool ReconnectToBootloader(LinkContext& link);
bool GetDownloadId(LinkContext& link, std::string& id);
bool SetDownloadId(LinkContext& link, const std::string& id);
// statusReply, when given, takes the reply of the status request (not answered when it was not made).
bool ReadIdentityAndStatus(LinkContext& link, std::string& identity, std::string& status, std::string& cycle,
                           ServiceReply* statusReply = nullptr);
// Refreshes gLzsIdentity and, for another controller than the last one or while the last map read
// failed, the memory map.
bool ReadIdentityAndMemoryMap(LinkContext& link);

} // namespace plclink
