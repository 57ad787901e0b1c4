// What the run-time system offers for debugging: the application's function blocks, which the
// controller runs on request and whose calls it records; the test points of its code coverage; and
// the RAM cells through which the breakpoint and trace handlers are steered.
#pragma once
#include "sim/controller/services/MemoryModel.h"
#include "sim/controller/services/WireBytes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim::controller {

struct FunctionBlockCall {
    std::string name;
    Bytes arguments;
    friend bool operator==(const FunctionBlockCall&, const FunctionBlockCall&) = default;
};

class FunctionBlockTable {
public:
    // A block of the application and the size of its argument area.
    void add(const std::string& name, std::size_t argumentSize);
    // The request after the service code word: two 0 bytes, the name in 32 bytes, the arguments.
    // Every call is recorded; status 0 only for a known block called with its argument size.
    Bytes call(const Bytes& request);
    std::vector<FunctionBlockCall> calls() const { return m_calls; }

    static constexpr std::size_t kNameSize = 32;
    static constexpr std::uint16_t kStatusUnknownBlock = 1;
    static constexpr std::uint16_t kStatusWrongArguments = 2;

private:
    std::map<std::string, std::size_t> m_blocks;
    std::vector<FunctionBlockCall> m_calls;
};

struct CoverageCommand {
    std::uint32_t command = 0;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    friend bool operator==(const CoverageCommand&, const CoverageCommand&) = default;
};

class TestPoints {
public:
    static constexpr std::uint32_t kPatched = 0x008040AD; // a test point not yet run holds this
    static constexpr std::uint32_t kSetCommand = 0;

    void set(std::vector<std::uint32_t> addresses) { m_addresses = std::move(addresses); }
    // The 14-byte request; answers status 0, then 32 bits each: the count, and the first and last
    // test point of the range (0 when none); a range end of FFFFFFFFh is open. Command 0 patches the range's test points in memory and
    // counts them; any other counts those of the range that no longer hold the pattern (executed).
    Bytes command(const Bytes& request, MemoryModel& memory);
    std::vector<CoverageCommand> commands() const { return m_commands; }

private:
    std::vector<std::uint32_t> m_addresses;
    std::vector<CoverageCommand> m_commands;
};

struct CellWrite {
    std::uint32_t address = 0;
    Bytes bytes;
    friend bool operator==(const CellWrite&, const CellWrite&) = default;
};

// The handlers' cell block (its first 4 bytes the breakpoint slot, then the trace's count, address,
// range and start value), the trigger byte and the byte cleared with it.
class BreakpointCells {
public:
    static constexpr std::uint32_t kSlotAddress = 0x82DAC0; // 4 bytes, the breakpoint's address
    static constexpr std::uint32_t kBlockSize = 0x20;
    static constexpr std::uint32_t kTriggerAddress = 0xF194;
    static constexpr std::uint32_t kTriggerCompanion = 0xFF9E;
    static constexpr std::uint8_t kTrigger = 0xF9; // written into the trigger, sets the slot's breakpoint

    // True when every byte of the write falls into a cell (the write is then done and logged).
    bool write(std::uint32_t address, std::span<const std::uint8_t> bytes);
    // The bytes when the range lies inside the cell block.
    std::optional<Bytes> read(std::uint32_t address, std::size_t count) const;
    std::uint32_t slot() const;
    // The addresses taken as breakpoints, in order.
    std::vector<std::uint32_t> breakpoints() const { return m_breakpoints; }
    std::vector<CellWrite> writes() const { return m_writes; }

private:
    static bool isCell(std::uint64_t address);
    Bytes m_block = Bytes(kBlockSize, 0);
    std::vector<std::uint32_t> m_breakpoints;
    std::vector<CellWrite> m_writes;
};

} // namespace sim::controller
