#include "plclink/link/services/MemoryServices.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>

namespace plclink {
namespace {

// Sends the request, takes the status word and tells whether the controller did the service.
bool exchangeWithStatus(LinkContext& link, ByteView request, ByteArray& response, std::int16_t& status,
                        const SendOptions& options = {})
{
    const ServiceReply reply = ExchangeService(link, request, response, options);
    if (reply.status)
        status = *reply.status;
    return reply.done();
}

ByteArray withCode(ProtocolVariant variant, MakerService service, ByteView data)
{
    ByteArray request = MakerCodeWord(variant, service);
    request.insert(request.end(), data.begin(), data.end());
    return request;
}

} // namespace

bool ReadMemoryMap(LinkContext& link)
{
    ByteArray response;
    if (!ExchangeService(link, MakerCodeByte(link.variant, msMemoryMap), response).done() ||
        !HoldsMemoryAreas(response))
        return false;
    // A file flash inside the application area ends it when the loaded file transfers one.
    ApplyMemoryMap(link.variant, response, gFileFlashFile.Enabled);
    return true;
}

bool DownloadData(LinkContext& link, ByteView data, std::int16_t& status, const SendOptions& options)
{
    ByteArray response;
    return exchangeWithStatus(link, withCode(link.variant, msDownloadData, data), response, status, options);
}

bool UploadData(LinkContext& link, ByteArray& data, std::int16_t& status)
{
    ByteArray response;
    const bool done = exchangeWithStatus(link, withCode(link.variant, msUploadData, data), response, status);
    data = done ? ResponseData(response) : ByteArray();
    return done;
}

bool DumpMemory(LinkContext& link, Address address, MemoryArea area, ByteArray& data, std::int16_t length,
                std::int16_t& status)
{
    MemoryReadRoute route = RouteMemoryRead(link.variant, address, area, length);
    switch (route.kind) {
    case MemoryReadRoute::Kind::Dump: {
        ByteArray response;
        const bool done = exchangeWithStatus(link, route.request, response, status);
        data = done ? ResponseData(response) : ByteArray();
        return done;
    }
    case MemoryReadRoute::Kind::UploadData: data = std::move(route.request); return UploadData(link, data, status);
    case MemoryReadRoute::Kind::Refused: break;
    }
    return false;
}

bool ModifyMemory(LinkContext& link, Address address, MemoryArea& area, ByteView data, std::int16_t length,
                  bool writeFirstByte, std::int16_t& status)
{
    const MemoryWriteRoute route = RouteMemoryWrite(link.variant, address, area, data, length, writeFirstByte);
    switch (route.kind) {
    case MemoryWriteRoute::Kind::Refused: return false;
    case MemoryWriteRoute::Kind::NotOffered: status = rsNoService; return false;
    case MemoryWriteRoute::Kind::ModifyEachByte:
        // A byte that did not arrive or was refused ends the write: the rest would land around a gap.
        for (const ByteArray& request : route.requests) {
            ByteArray response;
            if (!exchangeWithStatus(link, request, response, status))
                return false;
        }
        return !route.requests.empty();
    case MemoryWriteRoute::Kind::DownloadData: break;
    }
    area = route.area;
    if (route.longOperation)
        TellLongOperation(link, "the controller's answer to the write of its flash area's first byte");
    return DownloadData(link, route.requests.front(), status,
                        {.wait = route.longOperation ? ReplyWait::Long : ReplyWait::Short});
}

std::uint32_t GetFileFlashUsedSize(LinkContext& link)
{
    if (link.variant == pvTricore)
        return 0;
    const std::uint32_t size = gFileFlashArea.Size;
    Address address = gFileFlashArea.Base;
    std::uint32_t total = 0;
    while (total < size) {
        ByteArray entry = MemoryBlockHeader(address, 4, maFileFlash);
        std::int16_t status = 0;
        if (!UploadData(link, entry, status))
            return 0;
        if (entry.size() >= 4 &&
            std::all_of(entry.begin(), entry.begin() + 4, [](std::uint8_t b) { return b == 0xFF; }))
            break;
        const std::uint32_t length = ReadDWordLEUnsigned(entry);
        // A length of 0 or one past the flash's end is no entry: the chain ends before it.
        if (length == 0 || length > size - total)
            break;
        address += length;
        total += length;
    }
    // A chain that ends at 2^32 comes out as 0, which the caller takes for no chain, as it takes a
    // size beyond the flash.
    return static_cast<std::uint32_t>(AlignToWordSize(total, link.crcWordSize()));
}

} // namespace plclink
