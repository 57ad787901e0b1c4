// The binary layout shared by the black-box files and the operation files: a 16-byte header, a
// table of 256 channel entries and fixed 1036-byte records, packed and little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qel {
class TQelObj;
}

namespace monitor::records {

inline constexpr std::uint32_t kStorageMagic = 0xCCCCCCCCu;
inline constexpr std::uint16_t kRecordStartMarker = 0xCCCCu;
inline constexpr std::uint16_t kRecordEndMarker = 0x5555u;

inline constexpr std::size_t kMaxChannels = 256;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kChannelEntrySize = 256;
inline constexpr std::size_t kChannelTableSize = kMaxChannels * kChannelEntrySize;
inline constexpr std::size_t kRecordsOffset = kHeaderSize + kChannelTableSize;
inline constexpr std::size_t kRecordSize = 1036;

// UTF-16 code units of the two texts of an entry, the terminating NUL included.
inline constexpr std::size_t kNameUnits = 116;
inline constexpr std::size_t kUnitUnits = 8;
inline constexpr std::u16string_view kUnnamedChannel = u"Без имени";

constexpr std::uint64_t DataFileSize(std::uint64_t records) { return kRecordsOffset + kRecordSize * records; }

struct stc_storage_header {
    std::uint32_t Magic = kStorageMagic;
    std::uint32_t ChannelCount = 0;
    std::uint32_t RecordSize = kRecordSize;
    std::uint32_t RecordCount = 0;
    friend bool operator==(const stc_storage_header&, const stc_storage_header&) = default;
};

struct stc_storage_channel {
    std::int32_t Id = 0;
    std::int32_t ValType = 0;
    std::u16string Name; // at most kNameUnits - 1 code units
    std::u16string Unit; // at most kUnitUnits - 1 code units
    friend bool operator==(const stc_storage_channel&, const stc_storage_channel&) = default;
};

// The channels a file describes; the entries from count on are empty.
struct ChannelTable {
    std::uint32_t count = 0;
    std::array<stc_storage_channel, kMaxChannels> entries{};
    friend bool operator==(const ChannelTable&, const ChannelTable&) = default;
};

struct stc_storage_record {
    std::uint16_t StartMarker = kRecordStartMarker;
    std::uint32_t Time = 0;
    std::uint32_t Date = 0;
    std::array<std::uint32_t, kMaxChannels> Values{};
    std::uint16_t EndMarker = kRecordEndMarker;
    friend bool operator==(const stc_storage_record&, const stc_storage_record&) = default;
};

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;
using RecordBytes = std::array<std::uint8_t, kRecordSize>;

// The entry of a recorded parameter: its name and base unit cut to their lengths, "Без имени"
// for an empty name.
stc_storage_channel ChannelOf(const qel::TQelObj& parameter);

HeaderBytes EncodeHeader(const stc_storage_header& header);
stc_storage_header DecodeHeader(std::span<const std::uint8_t, kHeaderSize> bytes);

// Always kChannelTableSize bytes; texts longer than their fields are cut.
std::string EncodeChannelTable(const ChannelTable& table);
// count is the header's ChannelCount, taken as at most kMaxChannels.
ChannelTable DecodeChannelTable(std::span<const std::uint8_t, kChannelTableSize> bytes, std::uint32_t count);

RecordBytes EncodeRecord(const stc_storage_record& record);
stc_storage_record DecodeRecord(std::span<const std::uint8_t, kRecordSize> bytes);
// Whether a record's two markers are in place: how a torn record is told from a whole one.
bool HasRecordMarkers(std::span<const std::uint8_t, kRecordSize> bytes);

} // namespace monitor::records
