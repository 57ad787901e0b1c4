// The requests of the controller's file services, the blocks a file is read and written in and the
// pieces of a bulk request, as pure functions of the bytes and of the shared state.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plclink {

// The file services carry their code as it is, in every variant.
enum FileService : std::uint8_t {
    fsWriteStart = 47,
    fsWriteCont = 48,
    fsReadStart = 49,
    fsReadCont = 50,
    fsReadInfo = 52,
    fsDelete = 54,
    fsTransferDone = 67,
    fsDirectory = 72,
};

// The name's length word (its characters plus 1), its ANSI bytes and a 0 byte.
ByteArray FileNameField(const std::string& name);
// File Read Info and File Read Start: the code, 0, the name field.
ByteArray FileNameRequest(FileService service, const std::string& name);
ByteArray FileDirectoryRequest();
// 67, the name's bytes, a 0 byte and four 0 bytes.
ByteArray FileTransferDoneRequest(const std::string& name);

// The 24-bit size of bytes 2-4 of a File Read Info answer, rounded up to the variant's signature word;
// none when the answer ends before it.
std::optional<std::uint32_t> FileSizeOf(ProtocolVariant variant, ByteView response);

// One block of a file read: the more flag of byte 2 and the data count of bytes 4-5 with the data
// behind it.
struct FileReadBlock {
    bool more = false;
    ByteView data;
};
// The block of an answer whose status was accepted, to be stored after `stored` bytes of the file.
// None when the answer holds fewer data bytes than its count says or the data would run past the
// image's program buffer: a controller that says so is not believed.
std::optional<FileReadBlock> FileReadBlockOf(ByteView response, std::uint32_t stored);

// The longest write request: gFileBlockSize when it is set, else 5000 bytes (1000 in variant 3).
std::int32_t FileWriteBlockLimit(ProtocolVariant variant);

// The requests of a file write as their data counts; the first is File Write Start, the others
// File Write Cont, each with the more flag set but the last's.
struct FileWriteBlock {
    std::uint16_t count = 0;
    bool more = false;
};
// None when the limit leaves a block no room for data while more must follow, or a count needs
// more than 16 bits.
std::optional<std::vector<FileWriteBlock>> PlanFileWrite(std::uint32_t fileLength, const std::string& name,
                                                         std::int32_t limit);
// The bytes of a write request before its data.
ByteArray FileWriteStartHeader(const FileWriteBlock& block, const std::string& name);
ByteArray FileWriteContHeader(const FileWriteBlock& block);

// One piece of a bulk request: where it starts, its size, and the bytes still to send with it.
struct BulkPiece {
    std::size_t offset = 0;
    std::size_t size = 0;
    std::size_t remaining = 0;
    friend bool operator==(const BulkPiece&, const BulkPiece&) = default;
};
inline constexpr std::size_t kBulkPieceSize = 128;
std::vector<BulkPiece> BulkPieces(std::size_t requestSize);

} // namespace plclink
