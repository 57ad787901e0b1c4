/*
 * Turns H86 text into a flat byte array with a flag per address, and checks whether one such array
 * contains another. The text is scanned first for its address range, then read with the any-file
 * area starting at the lowest address, so an index into the array is an address less that lowest
 * one.
 */
#include "fuzz/plclink/H86FileData.h"

#include "plclink/image/files/H86Reader.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <optional>

namespace fuzz {

bool H86FileData::holds(const H86FileData& other) const
{
    for (std::size_t i = 0; i < other.held.size(); ++i) {
        if (!other.held[i])
            continue;
        // Computed as a double so that an address below this file's start comes out negative
        // instead of wrapping: lowest 100h here, 110h there and i = 2 give index 18.
        const double at = other.lowest + static_cast<double>(i) - lowest;
        if (at < 0 || at >= static_cast<double>(held.size()))
            return false;
        const auto here = static_cast<std::size_t>(at);
        if (!held[here] || bytes[here] != other.bytes[i])
            return false;
    }
    return true;
}

H86FileData h86FileData(std::string_view text)
{
    using namespace plclink;
    H86FileData data;
    const std::optional<H86AddressRange> range = H86AddressRangeOf(text);
    if (!range)
        return data;
    H86ReadSettings settings = CurrentH86ReadSettings(gProtocolVariant);
    settings.areas[faAny].Enabled = true;
    settings.areas[faAny].StartAddress = range->lowest;
    const H86Image image = ReadH86Text(text, settings);
    if (image.error)
        return data;
    data.read = true;
    data.lowest = range->lowest;
    for (const ImageRun& run : image.image.runs()) {
        const std::size_t end = run.offset + run.bytes.size();
        // Grows only, so runs may come in any order; gaps stay zero and not held.
        if (data.bytes.size() < end) {
            data.bytes.resize(end, 0);
            data.held.resize(end, false);
        }
        for (std::size_t i = 0; i < run.bytes.size(); ++i) {
            data.bytes[run.offset + i] = run.bytes[i];
            data.held[run.offset + i] = true;
        }
    }
    return data;
}

} // namespace fuzz
