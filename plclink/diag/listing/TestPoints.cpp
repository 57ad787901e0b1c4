/*
 * Recognises test-point lines in a list file, tells from controller memory whether a test point is
 * still patched, and sends the coverage commands. TestPointAddress() turns a line into the address
 * that isPatched() expects. The reader keeps the last block it fetched, so its answers can be as
 * old as that block until clear() or a read elsewhere replaces it.
 */
#include "plclink/diag/listing/TestPoints.h"

#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/services/DebugServices.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

namespace {
constexpr std::size_t kCoverageReplySize = 14;

// An empty box goes as FFFFFFFFh.
Address boxAddress(const std::string& text)
{
    if (text.empty())
        return 0xFFFFFFFF;
    std::string hex = text;
    return HexToDWord(hex);
}
} // namespace

std::optional<std::uint32_t> TestPointAddress(const std::string& line)
{
    const std::vector<std::string> fields = BlankFields(CollapseBlanks(line));
    // For example, "1A 0000 NOP x" has offset 1Ah and gives address A100001Ah.
    if (fields.size() != 4 || fields[2] != "NOP" || !IsHexString(fields[0]))
        return std::nullopt;
    std::string offset = fields[0];
    return static_cast<std::uint32_t>(HexToDWord(offset)) + kTestPointBase;
}

bool TestPointReader::isPatched(LinkContext& link, std::uint32_t address)
{
    // All four bytes must lie in the block: a full one read at A1000000h serves addresses up to
    // A100005Ch. The sums are 64-bit so that they cannot wrap near FFFFFFFFh.
    const bool inBlock = m_blockAddress != 0 && address >= m_blockAddress &&
                         std::uint64_t(address) + 4 <= std::uint64_t(m_blockAddress) + m_block.size();
    if (!inBlock) {
        std::int16_t status = 0;
        // The lambda's scope ends the busy hold right after the read. Fewer than four bytes count
        // as a failure, as the word below could not be taken from them.
        const bool read = [&] {
            const BusyHold busy;
            return DumpMemory(link, address, maRamData, m_block, kBlockSize, status) && m_block.size() >= 4;
        }();
        m_blockAddress = read ? address : 0;
        if (!read) {
            m_block.clear();
            return false;
        }
    }
    const std::size_t at = address - m_blockAddress;
    return static_cast<std::uint32_t>(ReadDWordLEUnsigned(ByteView(m_block).subspan(at, 4))) == kPatchedTestPoint;
}

std::optional<CoverageReply> RunCoverageCommand(LinkContext& link, CoverageCommand command,
                                                const std::string& firstText, const std::string& lastText)
{
    ByteArray reply;
    if (!SendCodeCoverageCommand(link, static_cast<std::uint16_t>(command), boxAddress(firstText), boxAddress(lastText),
                                 reply) ||
        reply.size() < kCoverageReplySize)
        return std::nullopt;
    // The three words start at bytes 2, 6 and 10, so the last ends at byte 14, the size checked
    // above.
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(ReadDWordLEUnsigned(ByteView(reply).subspan(at, 4)));
    };
    return CoverageReply{word(2), word(6), word(10)};
}

} // namespace plclink
