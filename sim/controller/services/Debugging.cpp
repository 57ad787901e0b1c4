/*
 * Answers debugging requests from three independent pieces of state: a table of callable blocks, a
 * list of test point addresses and a small block of cells. Accepted requests are logged even when
 * the block called is unknown, while malformed requests and refused cell writes leave no entry.
 * Test points are patched and checked in the MemoryModel passed in, but the breakpoint cells keep
 * their own bytes here.
 */
#include "sim/controller/services/Debugging.h"

#include <algorithm>

namespace sim::controller {
namespace {

constexpr std::size_t kCodeWord = 2;
// Comes to 36: the 2-byte code word, two 0 bytes and the 32-byte name field.
constexpr std::size_t kArgumentsAt = kCodeWord + 2 + FunctionBlockTable::kNameSize;
constexpr std::size_t kCoverageRequestSize = 14;
constexpr std::uint16_t kStatusDone = 0;
constexpr std::uint16_t kStatusMalformed = 50;
constexpr std::uint32_t kOpenEnd = 0xFFFFFFFF;

} // namespace

void FunctionBlockTable::add(const std::string& name, std::size_t argumentSize) { m_blocks[name] = argumentSize; }

Bytes FunctionBlockTable::call(const Bytes& request)
{
    if (request.size() < kArgumentsAt || request[2] != 0 || request[3] != 0)
        return status(kStatusMalformed);
    const auto nameFrom = request.begin() + kCodeWord + 2;
    // A name may fill all 32 bytes without a 0 byte; the search then stops at the end of the
    // field.
    const auto nameEnd = std::find(nameFrom, nameFrom + kNameSize, 0);
    FunctionBlockCall call{std::string(nameFrom, nameEnd), Bytes(request.begin() + kArgumentsAt, request.end())};
    const auto block = m_blocks.find(call.name);
    // Taken before the move below, after which the call's arguments can no longer be relied on.
    const std::size_t arguments = call.arguments.size();
    m_calls.push_back(std::move(call));
    if (block == m_blocks.end())
        return status(kStatusUnknownBlock);
    return status(block->second == arguments ? kStatusDone : kStatusWrongArguments);
}

Bytes TestPoints::command(const Bytes& request, MemoryModel& memory)
{
    if (request.size() != kCoverageRequestSize)
        return status(kStatusMalformed);
    const CoverageCommand command{le32At(request, 2), le32At(request, 6), le32At(request, 10)};
    m_commands.push_back(command);
    Bytes pattern;
    putLe32(pattern, kPatched);
    // FFFFFFFFh leaves that end of the range open.
    const std::uint32_t low = command.low == kOpenEnd ? 0 : command.low;
    // An open upper end needs no translation, since FFFFFFFFh is already the largest address.
    const std::uint32_t high = command.high;
    std::uint32_t count = 0, first = kOpenEnd, last = 0;
    for (const std::uint32_t address : m_addresses) {
        if (address < low || address > high)
            continue;
        // The reported ends cover every test point in the range, whether or not it is counted.
        first = std::min(first, address);
        last = std::max(last, address);
        if (command.command == kSetCommand)
            count += memory.write(AreaCode::RamData, address, pattern) ? 1u : 0u;
        else
            count += memory.read(AreaCode::RamData, address, 4) != pattern ? 1u : 0u;
    }
    Bytes out = status(kStatusDone);
    putLe32(out, count);
    putLe32(out, first == kOpenEnd ? 0 : first);
    putLe32(out, last);
    return out;
}

bool BreakpointCells::isCell(std::uint64_t address)
{
    return address == kTriggerAddress || address == kTriggerCompanion ||
           (address >= kSlotAddress && address < kSlotAddress + kBlockSize);
}

std::optional<Bytes> BreakpointCells::read(std::uint32_t address, std::size_t count) const
{
    if (address < kSlotAddress || std::uint64_t(address) + count > std::uint64_t(kSlotAddress) + kBlockSize)
        return std::nullopt;
    const auto from = m_block.begin() + (address - kSlotAddress);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(count));
}

bool BreakpointCells::write(std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    // Checking all bytes first makes a write all or nothing: one byte outside the cells refuses it
    // before anything is stored or logged.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!isCell(std::uint64_t(address) + i))
            return false;
    if (bytes.empty())
        return false;
    m_writes.push_back({address, Bytes(bytes.begin(), bytes.end())});
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint64_t at = std::uint64_t(address) + i;
        if (at == kTriggerAddress) {
            // The slot is read at this moment, so the address must be written before the trigger.
            // Triggering twice records it twice.
            if (bytes[i] == kTrigger)
                m_breakpoints.push_back(slot());
        } else if (at != kTriggerCompanion) {
            m_block[at - kSlotAddress] = bytes[i];
        }
    }
    return true;
}

std::uint32_t BreakpointCells::slot() const { return le32At(m_block, 0); }

} // namespace sim::controller
