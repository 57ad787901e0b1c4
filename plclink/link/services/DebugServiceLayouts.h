// The requests of the debugging services: a function-block call typed in as text and encoded by its
// arguments' types, the code-coverage command, and the two memory cells a breakpoint is set in.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

// As many of the opening as of the closing character.
bool BracketsBalanced(const std::string& text, char open, char close);

// One TYPE:value argument (BOOL, BYTE, WORD, INT, DWORD, DINT, REAL, TIME, STRING(n), ARRAY[a..b]OF T)
// as the block reads it; alignment: where in the argument area it starts (1, 2 or 4). Empty when
// the type is unknown or the value does not fit it.
ByteArray EncodeFunctionBlockArgument(const std::string& text, int& alignment);
// The ';'-separated arguments, each aligned; empty when one of them is invalid.
ByteArray EncodeFunctionBlockArguments(const std::string& list);

// The name field: the block's name padded with 0 bytes to this size.
inline constexpr std::size_t kFunctionBlockNameSize = 32;
// The request for a call text NAME(ARG;...); upper-cases the caller's text and removes its blanks.
// None when the text is not a call, an argument is invalid or the arguments are missing, and when
// the name does not fit its field: sent unpadded it would shift every argument.
std::optional<ByteArray> FunctionBlockRequest(ProtocolVariant variant, std::string& text);

// The command and the address range of the recording, 14 bytes in all.
ByteArray CodeCoverageRequest(ProtocolVariant variant, std::uint16_t command, Address low, Address high);

// In the run-time system's RAM: the address of the breakpoint, and the byte whose value makes the
// controller take it.
inline constexpr Address kBreakpointSlotAddress = 0x82DAC0;
inline constexpr Address kBreakpointTriggerAddress = 0xF194;
inline constexpr std::uint8_t kBreakpointTrigger = 0xF9;

} // namespace plclink
