// The controller-selection sequences of the two-board controller: four zero bytes and a 128-byte
// block that the controller recognises. The blocks come from a data file the program ships.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

inline constexpr std::size_t kSelectionBlockLength = 128;
inline constexpr int kSelectionSequences = 4;
using SelectionBlocks = std::array<ByteArray, kSelectionSequences>;

// The file of the four blocks (gControllerSelectFile), looked up as named and then in the program
// folder, is the image layer's shared state.

// Four lines of 256 hex digits (blanks allowed, "#" starts a comment, empty lines skipped), in
// the order of the sequence numbers; nullopt for any other content.
std::optional<SelectionBlocks> ParseSelectionBlocks(const std::string& text);
// The 132 bytes of sequence 1 to 4.
ByteArray SelectionSequence(const SelectionBlocks& blocks, int kind);

// Sends sequence kind (1 to 4) at 9600 baud, then restores the settings and leaves the port closed.
// Without a usable blocks file it warns and sends nothing.
void SendControllerSelect(LinkContext& link, std::uint8_t kind);

} // namespace plclink
