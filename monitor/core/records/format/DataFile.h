// Recording files on disk. Every step opens the file, writes, flushes to disk and closes it, so a
// file is whole on disk between two steps and nothing stays open between ticks; a step that fails
// leaves the file as it was and, where asked, says why.
#pragma once

#include "monitor/core/records/format/StorageLayout.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>

namespace monitor::records {

// Creates (or replaces) the file with no records and the whole channel table. The file appears
// whole or not at all: it is written beside its place and then renamed into it, and nothing stays
// beside it when that fails.
bool CreateDataFile(const std::string& path, const ChannelTable& table);
// The same, with the reason of a failure in `error`.
bool CreateDataFile(const std::string& path, const ChannelTable& table, std::error_code& error);

// Writes the record after the ones the header counts (over any left by a write that the header
// never counted) and then the header with one more; the new count. The record is in the file
// whole or not at all, also on a disk that fills: its room is taken before it is written, and
// what a failed write left is cut off again, so the header never counts a record that is not
// there and the file stays valid.
std::optional<std::uint32_t> AppendRecord(const std::string& path, const stc_storage_record& record);
// The same, with the reason of a failure in `error`: the system's, or RecordingFileError() for a
// file of another kind.
std::optional<std::uint32_t> AppendRecord(const std::string& path, const stc_storage_record& record,
                                          std::error_code& error);

// The reason given for a file that is no recording file.
std::error_code RecordingFileError();

// Cuts what follows the counted records when the last of them is whole: what a record write cut
// off by a power loss leaves. True when it cut something.
bool CutTornTail(const std::string& path);

// Not valid: missing, header unreadable, wrong magic, or with channels and records whose last counted
// record (the file's last kRecordSize bytes when it is shorter than its count) lacks a record's
// markers. What follows the counted records, a record that a kill or power loss tore, is left aside
// as every reader leaves it.
bool IsValidDataFile(const std::string& path);

struct DataFileHead {
    stc_storage_header header;
    ChannelTable channels; // the file's own table
};

std::optional<DataFileHead> ReadDataFileHead(const std::string& path);

// Reads a file's records in order: as many as the header counts, never past the end of the file.
class DataFileReader {
public:
    explicit DataFileReader(const std::string& path);
    ~DataFileReader();
    DataFileReader(const DataFileReader&) = delete;
    DataFileReader& operator=(const DataFileReader&) = delete;

    // Empty when the file could not be opened, its header and table read, or is no recording file.
    const std::optional<DataFileHead>& head() const { return m_head; }
    bool next(stc_storage_record& record);

private:
    std::FILE* m_file = nullptr;
    std::optional<DataFileHead> m_head;
    std::uint32_t m_left = 0;
};

} // namespace monitor::records
