// The memory services: the controller's memory map, Download Data and Upload Data, memory reads and
// writes routed by protocol variant and area, and the used size of the file flash. One exchange each
// (GetFileFlashUsedSize a chain of them) inside a session the caller opened.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>

namespace plclink {

// The fourteen memory ranges and the system addresses from the controller's map. True when the
// controller answered with status 0 and at least the areas; nothing changes otherwise.
bool ReadMemoryMap(LinkContext& link);

// The data after the code word; status := the response's status word. False when not sent or not
// answered, and on status 50 or 112. A flash area's erase needs the long wait.
bool DownloadData(LinkContext& link, ByteView data, std::int16_t& status, const SendOptions& options = {});
// data: in the request data after the code word, out the response data from byte 2 (at most 255
// bytes); emptied when the call fails (not answered, status 50 or 112).
bool UploadData(LinkContext& link, ByteArray& data, std::int16_t& status);

// Reads controller memory at the address into data: Dump in variant 1, Upload Data otherwise.
bool DumpMemory(LinkContext& link, Address address, MemoryArea area, ByteArray& data, std::int16_t length,
                std::int16_t& status);
// Writes `length` bytes of data at the address. A variant-1 write byte by byte ends at the first
// request that is not answered. Variant 2 sends the retain areas as 3, also in the caller's area.
bool ModifyMemory(LinkContext& link, Address address, MemoryArea& area, ByteView data, std::int16_t length,
                  bool writeFirstByte, std::int16_t& status);

// The bytes taken by the file flash's chain of entries, rounded up to the signature word; 0 in
// variant 3 and when a read fails.
std::uint32_t GetFileFlashUsedSize(LinkContext& link);

} // namespace plclink
