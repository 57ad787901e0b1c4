#include "plclink/operations/Operations.h"

#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/StatisticKeys.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/WholeFileRead.h"

#include <optional>

namespace plclink {

namespace {

constexpr std::size_t kRecordBytes = 4;
constexpr char kLineEnd[] = "\r\n";

} // namespace

void DoLgToTxt(const std::string& path)
{
    const std::optional<std::string> scrambled = ReadFileWhole(path);
    if (!scrambled)
        return;
    StatisticKeys keys;
    std::string text;
    std::string pending;
    // Whole records only: a short tail is no record of the file.
    const std::size_t end = scrambled->size() - scrambled->size() % kRecordBytes;
    for (std::size_t i = 0; i < end; ++i) {
        pending += static_cast<char>(static_cast<std::uint8_t>((*scrambled)[i]) ^ keys.next());
        if ((i + 1) % kRecordBytes == 0 && pending.ends_with(kLineEnd)) {
            text += pending; // the line keeps its fill blanks; its end becomes the text file's line end
            pending.clear();
        }
    }
    WriteFileBytes(ChangeExtension(path, "TXT"), text);
}

} // namespace plclink
