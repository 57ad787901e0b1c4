/*
 * Converts headers, channel tables and records between their structs and the packed bytes on disk,
 * one field at a time, so neither struct padding nor the host's byte order reaches a file. Each
 * encoder has a decoder that uses the same offsets, so a change to one needs the same change in
 * the other. Texts pass through putText and getText, which agree that a field's last code unit
 * stays NUL. ChannelOf makes entries for EncodeChannelTable to store. Decoding limits the channel
 * count and checks nothing else; HasRecordMarkers tests a record's raw bytes apart from
 * DecodeRecord.
 */
#include "monitor/core/records/format/StorageLayout.h"

#include "monitor/core/records/format/Utf16Text.h"
#include "qel/model/Qel_common.h"
#include "qel/model/Qel_obj.h"

#include <algorithm>

namespace monitor::records {

namespace {

// An entry opens with Id and ValType, four bytes each, so the name starts at 8. Its 116 units take
// 232 bytes, which puts the unit text at 240, and that text's 16 bytes end the entry at 256.
constexpr std::size_t kNameOffset = 8;
constexpr std::size_t kUnitOffset = kNameOffset + 2 * kNameUnits;
static_assert(kUnitOffset + 2 * kUnitUnits == kChannelEntrySize);
// The start marker and the two stamps take 10 bytes, the values 1024, the end marker 2: 1036 in
// all.
static_assert(10 + 4 * kMaxChannels + 2 == kRecordSize);

void put16(std::uint8_t* at, std::uint16_t v)
{
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}

std::uint16_t get16(const std::uint8_t* at) { return std::uint16_t(at[0] | (at[1] << 8)); }

// The text into a zero-filled field of units code units, always NUL-terminated.
void putText(std::uint8_t* at, std::u16string_view text, std::size_t units)
{
    // No terminator is written: the last unit is zero only because the caller hands over
    // zero-filled bytes.
    const std::u16string_view cut = cutUtf16(text, units - 1);
    for (std::size_t i = 0; i < cut.size(); ++i)
        put16(at + 2 * i, cut[i]);
}

// The field's last unit is its terminator's place, as putText leaves it: a field filled to its end
// by some other writer reads as no more than putText would write back.
std::u16string getText(const std::uint8_t* at, std::size_t units)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < units; ++i) {
        const char16_t unit = get16(at + 2 * i);
        if (unit == 0)
            break;
        text += unit;
    }
    return text;
}

} // namespace

stc_storage_channel ChannelOf(const qel::TQelObj& parameter)
{
    stc_storage_channel channel;
    channel.Id = parameter.Id;
    channel.ValType = parameter.ValType;
    channel.Name = parameter.Name.empty() ? std::u16string(kUnnamedChannel) : utf8ToUtf16(parameter.Name);
    // Cut here as well as in putText, so that a long name in memory matches the one read back from
    // a file.
    channel.Name = std::u16string(cutUtf16(channel.Name, kNameUnits - 1));
    channel.Unit = std::u16string(cutUtf16(utf8ToUtf16(parameter.UnitDefault), kUnitUnits - 1));
    return channel;
}

HeaderBytes EncodeHeader(const stc_storage_header& header)
{
    HeaderBytes bytes{};
    qel::putLe32(&bytes[0], header.Magic);
    qel::putLe32(&bytes[4], header.ChannelCount);
    qel::putLe32(&bytes[8], header.RecordSize);
    qel::putLe32(&bytes[12], header.RecordCount);
    return bytes;
}

stc_storage_header DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes)
{
    return {qel::getLe32(&bytes[0]), qel::getLe32(&bytes[4]), qel::getLe32(&bytes[8]), qel::getLe32(&bytes[12])};
}

std::string EncodeChannelTable(const ChannelTable& table)
{
    std::string bytes(kChannelTableSize, '\0');
    auto* base = reinterpret_cast<std::uint8_t*>(bytes.data());
    // A count above 256 would run past both the entries and the bytes.
    const std::size_t count = std::min<std::size_t>(table.count, kMaxChannels);
    for (std::size_t i = 0; i < count; ++i) {
        const stc_storage_channel& channel = table.entries[i];
        std::uint8_t* entry = base + i * kChannelEntrySize;
        qel::putLe32(entry, std::uint32_t(channel.Id));
        qel::putLe32(entry + 4, std::uint32_t(channel.ValType));
        putText(entry + kNameOffset, channel.Name, kNameUnits);
        putText(entry + kUnitOffset, channel.Unit, kUnitUnits);
    }
    return bytes;
}

ChannelTable DecodeChannelTable(std::span<const std::uint8_t, kChannelTableSize> bytes, std::uint32_t count)
{
    ChannelTable table;
    table.count = std::min<std::uint32_t>(count, kMaxChannels);
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::uint8_t* entry = bytes.data() + i * kChannelEntrySize;
        stc_storage_channel& channel = table.entries[i];
        channel.Id = std::int32_t(qel::getLe32(entry));
        channel.ValType = std::int32_t(qel::getLe32(entry + 4));
        channel.Name = getText(entry + kNameOffset, kNameUnits);
        channel.Unit = getText(entry + kUnitOffset, kUnitUnits);
    }
    return table;
}

RecordBytes EncodeRecord(const stc_storage_record& record)
{
    RecordBytes bytes{};
    put16(&bytes[0], record.StartMarker);
    qel::putLe32(&bytes[2], record.Time);
    qel::putLe32(&bytes[6], record.Date);
    for (std::size_t i = 0; i < kMaxChannels; ++i)
        qel::putLe32(&bytes[10 + 4 * i], record.Values[i]);
    // The markers are stored as the record holds them, so a damaged record decoded and encoded
    // again still shows its damage.
    put16(&bytes[kRecordSize - 2], record.EndMarker);
    return bytes;
}

stc_storage_record DecodeRecord(std::span<const std::uint8_t, kRecordSize> bytes)
{
    stc_storage_record record;
    record.StartMarker = get16(&bytes[0]);
    record.Time = qel::getLe32(&bytes[2]);
    record.Date = qel::getLe32(&bytes[6]);
    for (std::size_t i = 0; i < kMaxChannels; ++i)
        record.Values[i] = qel::getLe32(&bytes[10 + 4 * i]);
    record.EndMarker = get16(&bytes[kRecordSize - 2]);
    return record;
}

bool HasRecordMarkers(std::span<const std::uint8_t, kRecordSize> bytes)
{
    // Nothing between the markers is looked at, so wrong values or stamps do not show here.
    return get16(&bytes[0]) == kRecordStartMarker && get16(&bytes[kRecordSize - 2]) == kRecordEndMarker;
}

} // namespace monitor::records
