/*
 * Holds the simulated memory as 4096-byte pages created on first write, with the EEPROM as a
 * separate array addressed from 0. The layout decides which addresses exist and what an unwritten
 * byte reads as, so reads and writes check it before touching the store. Reading never creates a
 * page; an absent page stands for erased content.
 */
#include "sim/controller/services/MemoryModel.h"

#include <algorithm>

namespace sim::controller {

MemoryLayout MemoryLayout::forVariant(int variant)
{
    MemoryLayout m;
    // Areas not set below keep size 0, which means the controller lacks them. Every variant other
    // than 3 gets the second map.
    if (variant == 3) {
        m.boot = {0xA0000000, 0x10000};
        m.userProgram = {0xA0010000, 0x80000}; // below the run-time system: it ends there
        m.runtimeSystem = {0xA0090000, 0x70000};
        m.userFlash = {0xA0100000, 0x10000};
        m.dataFlash = {0xA0110000, 0x40000};
        m.fileFlash = {0xA0150000, 0x40000};
        m.ram = {0xD0000000, 0x20000};
        // The data, flag, retain and parameter areas all lie inside the RAM range, so their bytes
        // can also be reached through it.
        m.data = {0xD0000000, 0x8000};
        m.memoryFlags = {0xD0008000, 0x4000};
        m.memoryRetain = {0xD000C000, 0x2000};
        m.varRetain = {0xD000E000, 0x2000};
        m.systemDataAddress = 0xD0010000;
        m.commSettingsAddress = 0xD0010100;
        m.statisticAddress = 0xD0010200;
        m.systemLogAddress = 0xD0011000;
        m.systemLogSize = 0x1000;
        m.plcParameter = {0xD0018000, 0x1000};
        m.codeRam = {0xA1000000, 0x80000};
        m.eepromSize = 0x8000;
        return m;
    }
    m.boot = {0x000000, 0x8000};
    m.runtimeSystem = {0x008000, 0x38000}; // up to the application program
    m.userProgram = {0x040000, 0x80000};   // up to the user flash
    m.userFlash = {0x0C0000, 0x10000};
    m.dataFlash = {0x0D0000, 0x20000};
    m.ram = {0x200000, 0x40000};
    m.data = {0x200000, 0x10000};
    m.memoryFlags = {0x210000, 0x4000};
    if (variant == 1)
        m.memoryRetain = {0x214000, 0x2000};
    else
        m.varRetain = {0x214000, 0x2000};
    m.statisticAddress = 0x218000;
    m.fileFlash = {0x300000, 0x40000};
    m.debugHandler = {0x1D0000, 0x10000};
    m.eepromSize = 0x2000;
    return m;
}

std::optional<AreaRange> MemoryLayout::flashAreaAt(std::uint32_t address) const
{
    for (const AreaRange& area : {userFlash, dataFlash, fileFlash})
        if (area.size > 0 && area.base == address)
            return area;
    return std::nullopt;
}

MemoryModel::MemoryModel(MemoryLayout layout) : m_layout(layout), m_eeprom(layout.eepromSize, 0xFF) {}

void MemoryModel::setLayout(const MemoryLayout& layout)
{
    m_layout = layout;
    // EEPROM content survives up to the smaller size, and added bytes start erased. Pages already
    // created are kept as they are, even if the new map has no area there.
    m_eeprom.resize(layout.eepromSize, 0xFF);
}

std::uint8_t MemoryModel::erasedValue(std::uint32_t address) const
{
    const MemoryLayout& m = m_layout;
    // The debug handler and code RAM areas are not listed here, so they read as 0 until written.
    for (const AreaRange& flash : {m.boot, m.runtimeSystem, m.userProgram, m.userFlash, m.dataFlash, m.fileFlash})
        if (flash.contains(address, 1))
            return 0xFF;
    return 0x00;
}

bool MemoryModel::isMapped(AreaCode area, std::uint32_t address, std::size_t count) const
{
    // Only the EEPROM code selects an address space; all other codes share one, and the address
    // alone decides.
    if (area == AreaCode::Eeprom)
        return std::uint64_t(address) + count <= m_eeprom.size();
    const MemoryLayout& m = m_layout;
    // The whole range must fit in one area. In the variant 1 map, 8 bytes at 0x03FFFC are refused
    // because they run from the run-time system into the user program, although both are mapped.
    for (const AreaRange& range :
         {m.boot, m.runtimeSystem, m.userProgram, m.userFlash, m.ram, m.data, m.memoryFlags, m.memoryRetain,
          m.varRetain, m.dataFlash, m.fileFlash, m.plcParameter, m.debugHandler, m.codeRam})
        if (range.contains(address, count))
            return true;
    return false;
}

void MemoryModel::setByte(std::uint32_t address, std::uint8_t value)
{
    auto [page, created] = m_pages.try_emplace(address / kPageSize);
    if (created) {
        const std::uint32_t first = address - address % kPageSize;
        // A new page starts as zeros, so it is filled byte by byte with erased values; otherwise
        // writing one flash byte would turn its unwritten neighbours from 0xFF to 0.
        for (std::uint32_t i = 0; i < kPageSize; ++i)
            page->second[i] = erasedValue(first + i);
    }
    page->second[address % kPageSize] = value;
}

std::optional<Bytes> MemoryModel::read(AreaCode area, std::uint32_t address, std::size_t count) const
{
    if (!isMapped(area, address, count))
        return std::nullopt;
    if (area == AreaCode::Eeprom)
        return Bytes(m_eeprom.begin() + address, m_eeprom.begin() + address + static_cast<std::ptrdiff_t>(count));
    Bytes out(count);
    for (std::size_t done = 0; done < count;) {
        const std::uint32_t at = address + static_cast<std::uint32_t>(done);
        // Splits the read at page borders: 32 bytes at 0x200FF0 take 16 from page 0x200 and 16
        // from page 0x201.
        const std::size_t inPage = std::min<std::size_t>(count - done, kPageSize - at % kPageSize);
        const auto page = m_pages.find(at / kPageSize);
        for (std::size_t i = 0; i < inPage; ++i)
            out[done + i] = page != m_pages.end() ? page->second[at % kPageSize + i]
                                                  : erasedValue(at + static_cast<std::uint32_t>(i));
        done += inPage;
    }
    return out;
}

bool MemoryModel::write(AreaCode area, std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    // The full range is checked first, so a refused write changes nothing. Flash needs no erase
    // beforehand; bytes are simply replaced.
    if (!isMapped(area, address, bytes.size()))
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (area == AreaCode::Eeprom)
            m_eeprom[address + i] = bytes[i];
        else
            setByte(address + static_cast<std::uint32_t>(i), bytes[i]);
    }
    return true;
}

void MemoryModel::erase(const AreaRange& range)
{
    // With base 0 and size 0, end - 1 below would wrap and the loop would run almost without end.
    if (range.size == 0)
        return;
    // Kept in 64 bits so that a range reaching the top of the address space does not wrap to 0.
    const std::uint64_t end = std::uint64_t(range.base) + range.size;
    for (std::uint64_t index = range.base / kPageSize; index <= (end - 1) / kPageSize; ++index) {
        const auto page = m_pages.find(static_cast<std::uint32_t>(index));
        if (page == m_pages.end())
            continue; // never written: already erased
        // Clipped to the range because a page may be shared with bytes outside it. Erasing 0x1000
        // bytes from 0x0C0800 resets the upper half of page 0xC0 and the lower half of page 0xC1.
        const std::uint64_t first = std::max<std::uint64_t>(range.base, index * kPageSize);
        const std::uint64_t last = std::min<std::uint64_t>(end, (index + 1) * kPageSize);
        for (std::uint64_t a = first; a < last; ++a)
            page->second[a % kPageSize] = erasedValue(static_cast<std::uint32_t>(a));
    }
}

} // namespace sim::controller
