// Code coverage: the test-point lines of a list file, the reading of their state from controller
// memory, and the controller's coverage commands.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

inline constexpr std::uint32_t kTestPointBase = 0xA1000000;
// What a patched test point that has not run yet holds.
inline constexpr std::uint32_t kPatchedTestPoint = 0x008040AD;

// The controller address of a test-point line: four fields after blanks are collapsed, the third
// "NOP", the first the code offset in hex (empty counts as 0).
std::optional<std::uint32_t> TestPointAddress(const std::string& line);

// Reads test points through one block of controller memory, so that neighbours cost one request.
// The block survives loads and refreshes; only a failed read empties it.
class TestPointReader {
public:
    static constexpr std::int16_t kBlockSize = 96;
    // True when the test point still holds the pattern; a failed read counts as not patched.
    // Holds gBusy while it reads.
    bool isPatched(LinkContext& link, std::uint32_t address);
    // Forgets the block (a new window starts afresh).
    void clear() { m_blockAddress = 0, m_block.clear(); }

private:
    std::uint32_t m_blockAddress = 0;
    ByteArray m_block;
};

struct CoverageReply {
    std::uint32_t count = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

enum class CoverageCommand : std::uint16_t { SetTestPoints = 0, ReportExecuted = 1 };

// The command with the range of the boxes' texts (an empty box sends FFFFFFFFh). Nothing when the
// command failed or its reply is too short for the count and the addresses.
std::optional<CoverageReply> RunCoverageCommand(LinkContext& link, CoverageCommand command,
                                                const std::string& firstText, const std::string& lastText);

} // namespace plclink
