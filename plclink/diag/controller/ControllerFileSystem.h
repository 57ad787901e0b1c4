// The controller's file system as the file-system window and the file command words use it: the
// listing, one file copied between the controller and a local file through the program buffer of
// the image, and the erasing of every file.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <optional>
#include <string>
#include <vector>

namespace plclink::diag {

// The names of a directory answer: the file count at bytes 2-3, the first name at byte 5, each name
// ended by a 0 byte and one more byte; a name is at most 255 bytes. Names the answer cuts off are
// left out.
std::vector<std::string> PlcDirectoryNames(ByteView response);

struct PlcFileRow {
    std::string size; // decimal with a leading blank; empty when the controller gave no size
    std::string name;
};
// Inside its own connection (opened, and closed after a read listing); gBusy is held meanwhile.
// None when the directory cannot be read.
std::optional<std::vector<PlcFileRow>> ReadPlcFileList(LinkContext& link);

// The name a local file gets in the controller: the file-name part of the path in lower case. Only
// that name changes case; the local path is used as it is.
std::string ControllerFileName(const std::string& localPath);

// Reads the controller file named by the file-name part of controllerName into localPath. A local
// path that shows it cannot be written (CheckFileToWrite) is refused before the controller is asked; an
// existing local file is asked about ("Overwrite") unless an action command runs, and is replaced
// only once the whole controller file was read; a file larger than the image's program buffer is
// refused before it is read. Runs inside a connection the caller opened.
bool DoUpload3SFile(LinkContext& link, const std::string& controllerName, const std::string& localPath);
// Writes the local file gCurrentFile into the controller as ControllerFileName(gCurrentFile). A read
// of the local file cancelled through the cancel request, a file the image cannot hold and an unreadable file
// send nothing. Runs inside a connection the caller opened.
bool DoDownload3SFile(LinkContext& link);
// Its own connection; true when the delete request was answered.
bool DoEraseAllFile(LinkContext& link);

} // namespace plclink::diag
