// The memory services' requests, the routing of a memory read or write by protocol variant and area,
// and the memory map in a response, as pure functions of the bytes and of the shared state.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"

#include <cstdint>
#include <vector>

namespace plclink {

// The address (4 bytes), the length (2) and the area code (2) that Upload Data and Download Data carry.
ByteArray MemoryBlockHeader(Address address, std::int16_t length, std::int16_t wireCode);

// Variant 2 knows no bootloader or retain area codes: 9 goes as 0, 10 and 11 as 3.
MemoryArea Variant2AreaCode(MemoryArea area);

// How a memory read goes to the controller.
struct MemoryReadRoute {
    enum class Kind { Refused, Dump, UploadData };
    Kind kind = Kind::Refused;
    ByteArray request; // Dump: the whole request; UploadData: the data after the service code
};
MemoryReadRoute RouteMemoryRead(ProtocolVariant variant, Address address, MemoryArea area, std::int16_t length);

// How a memory write goes to the controller.
struct MemoryWriteRoute {
    enum class Kind {
        Refused,        // nothing is sent, the status stays
        NotOffered,     // nothing is sent, the status becomes 50
        ModifyEachByte, // one Modify request per byte (variant 1)
        DownloadData,
    };
    Kind kind = Kind::Refused;
    std::vector<ByteArray> requests;   // ModifyEachByte: whole requests; DownloadData: one, the data after the code
    bool longOperation = false;        // the first byte of a flash area: the controller erases it first
    MemoryArea area = maRuntimeSystem; // the area as the request names it
};
MemoryWriteRoute RouteMemoryWrite(ProtocolVariant variant, Address address, MemoryArea area, ByteView data,
                                  std::int16_t length, bool writeFirstByte);

// Sets the memory-map ranges and addresses from an accepted Memory Map response, as far as it holds
// them. fileFlashFileEnabled: the loaded file's file-flash area is to be transferred.
void ApplyMemoryMap(ProtocolVariant variant, ByteView response, bool fileFlashFileEnabled);
// The answer holds the ranges every map carries (through the retain range, up to byte 66); a shorter
// one was cut short and gives no map.
bool HoldsMemoryAreas(ByteView response);

} // namespace plclink
