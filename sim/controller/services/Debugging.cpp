#include "sim/controller/services/Debugging.h"

#include <algorithm>

namespace sim::controller {
namespace {

constexpr std::size_t kCodeWord = 2;
constexpr std::size_t kArgumentsAt = kCodeWord + 2 + FunctionBlockTable::kNameSize;
constexpr std::size_t kCoverageRequestSize = 14;
constexpr std::uint16_t kStatusDone = 0;
constexpr std::uint16_t kStatusMalformed = 50;

} // namespace

void FunctionBlockTable::add(const std::string& name, std::size_t argumentSize) { m_blocks[name] = argumentSize; }

Bytes FunctionBlockTable::call(const Bytes& request)
{
    if (request.size() < kArgumentsAt || request[2] != 0 || request[3] != 0)
        return status(kStatusMalformed);
    const auto nameFrom = request.begin() + kCodeWord + 2;
    const auto nameEnd = std::find(nameFrom, nameFrom + kNameSize, 0);
    FunctionBlockCall call{std::string(nameFrom, nameEnd), Bytes(request.begin() + kArgumentsAt, request.end())};
    const auto block = m_blocks.find(call.name);
    const std::size_t arguments = call.arguments.size();
    m_calls.push_back(std::move(call));
    if (block == m_blocks.end())
        return status(kStatusUnknownBlock);
    return status(block->second == arguments ? kStatusDone : kStatusWrongArguments);
}

Bytes TestPoints::command(const Bytes& request)
{
    if (request.size() != kCoverageRequestSize)
        return status(kStatusMalformed);
    const CoverageCommand command{le32At(request, 2), le32At(request, 6), le32At(request, 10)};
    m_commands.push_back(command);
    const auto inRange = std::ranges::count_if(
        m_addresses, [&](std::uint32_t a) { return a >= command.low && a <= command.high; });
    Bytes out = status(kStatusDone);
    putLe32(out, static_cast<std::uint32_t>(inRange));
    return out;
}

bool BreakpointCells::isCell(std::uint64_t address)
{
    return address == kTriggerAddress || (address >= kSlotAddress && address < kSlotAddress + 4u);
}

bool BreakpointCells::write(std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!isCell(std::uint64_t(address) + i))
            return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint64_t at = std::uint64_t(address) + i;
        if (at == kTriggerAddress) {
            if (bytes[i] == kTrigger)
                m_breakpoints.push_back(slot());
        } else {
            m_slot[at - kSlotAddress] = bytes[i];
        }
    }
    return !bytes.empty();
}

std::uint32_t BreakpointCells::slot() const { return le32At(m_slot, 0); }

} // namespace sim::controller
