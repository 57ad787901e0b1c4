// The controller's memory: the areas of its memory map and a sparse byte store behind them.
#pragma once
#include "sim/controller/services/WireBytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace sim::controller {

struct AreaRange {
    std::uint32_t base = 0;
    std::uint32_t size = 0;
    bool contains(std::uint64_t address, std::uint64_t count) const
    {
        return size > 0 && address >= base && address + count <= std::uint64_t(base) + size;
    }
};

// Area codes of the memory services.
enum class AreaCode : std::uint16_t {
    RuntimeSystem = 0,
    ApplicationProgram = 1,
    UserFlash = 2,
    None = 3,
    Eeprom = 4,
    RamData = 5,
    ApplicationData = 6,
    DataFlash = 7,
    FileFlash = 8,
    Bootloader = 9,
    MemoryRetain = 10,
    VarRetain = 11,
    PlcParameter = 12,
};

struct MemoryLayout {
    AreaRange boot, runtimeSystem, userProgram, userFlash, ram, data, memoryFlags, memoryRetain, varRetain, dataFlash,
        fileFlash, plcParameter;
    // Not in the memory map the controller reports: where the debug handlers are loaded (C167
    // type) and the RAM the application's code runs from, with its coverage test points (Tricore).
    AreaRange debugHandler, codeRam;
    std::uint32_t eepromSize = 0; // EEPROM/FRAM has its own address space from 0
    std::uint32_t systemDataAddress = 0, commSettingsAddress = 0, statisticAddress = 0;
    std::uint32_t systemLogAddress = 0, systemLogSize = 0;

    // The map of a C167-type controller (variants 1 and 2) or of a Tricore-type one (variant 3).
    static MemoryLayout forVariant(int variant);
    // The flash area (user flash, data flash or file flash) whose base is the address, if any.
    std::optional<AreaRange> flashAreaAt(std::uint32_t address) const;
};

class MemoryModel {
public:
    explicit MemoryModel(MemoryLayout layout);

    const MemoryLayout& layout() const { return m_layout; }
    void setLayout(const MemoryLayout& layout);

    // Addresses outside every area of the map (and EEPROM offsets past its size) are refused.
    bool isMapped(AreaCode area, std::uint32_t address, std::size_t count) const;
    std::optional<Bytes> read(AreaCode area, std::uint32_t address, std::size_t count) const;
    bool write(AreaCode area, std::uint32_t address, std::span<const std::uint8_t> bytes);
    // Sets every byte of the range to its erased value (0xFF in flash, 0 in RAM).
    void erase(const AreaRange& range);

private:
    static constexpr std::uint32_t kPageSize = 4096;
    using Page = std::array<std::uint8_t, kPageSize>;
    std::uint8_t erasedValue(std::uint32_t address) const;
    void setByte(std::uint32_t address, std::uint8_t value);

    MemoryLayout m_layout;
    std::unordered_map<std::uint32_t, Page> m_pages;
    Bytes m_eeprom;
};

} // namespace sim::controller
