// The controller's file system: file information, directory, delete, reading a file into the memory
// image and writing it from there in blocks, and the bulk sender that carries long requests in
// pieces. All but CheckPlcFileSystem run inside a session the caller opened.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <string>

namespace plclink {

// True on status 0 with the size, rounded up to the signature word; the answer stays in response.
bool ReadPlcFileInfo(LinkContext& link, const std::string& name, std::uint32_t& size, ByteArray& response);
// Its own session; warns "Communication Error" when the request cannot go out and "No File System
// available" when it is not answered with status 0.
bool CheckPlcFileSystem(LinkContext& link);
// The listing from byte 2 of the response, read by the file-system window.
bool ReadPlcDirectory(LinkContext& link, ByteArray& response);
// True when answered with status 0.
bool DeleteAllPlcFiles(LinkContext& link);

// Into the program buffer of the image from offset 0; gDlFile's length becomes the bytes stored once
// the first block came. "File not available" for a refused first block only.
bool UploadPlcFile(LinkContext& link, const std::string& name);
// gDlFile's length of bytes from the program buffer of the image; true when every block and the
// closing File Transfer done were answered with status 0. Every request of it waits long, as the
// controller writes its flash.
bool DownloadPlcFile(LinkContext& link, const std::string& name);

// The whole request in pieces of at most 128 bytes to the bulk object, then the response: true on
// status 0.
bool SendBulkData(LinkContext& link, ByteView request, const SendOptions& options = {});

} // namespace plclink
