// The path helper with any Windows path: nothing that starts with a drive leaves the folder the
// drive maps to, the file helpers never fault, a hint of another spelling names an existing file only
// for a name that names nothing, and reading any path as a text file fails quietly when it is no
// readable file.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace plclink;

namespace {

// A drive with a few folders and a file, in upper and lower case, for the hints of other spellings.
const fs::path& driveFolder()
{
    static const fs::path drive = [] {
        fs::path root = fuzz::scratchFolder() / "drive";
        fs::create_directories(root / "Projects" / "v1.2");
        fs::create_directories(root / "DATA");
        fuzz::scratchFile("drive/Projects/v1.2/app.h86", ":00000001FF\r\n");
        fuzz::scratchFile("drive/DATA/list.txt", "a\r\nb");
        return root;
    }();
    return drive;
}

bool inside(const fs::path& path, const fs::path& folder)
{
    const fs::path relative = path.lexically_normal().lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path(reinterpret_cast<const char*>(data), size);
    SetDriveRoot(driveFolder());
    const fs::path resolved = ResolvePath(path);
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        fuzz::expect(inside(resolved, driveFolder()), "a drive's path stays inside the drive's folder");

    const std::string other = OtherSpelling(path);
    if (!other.empty())
        fuzz::expect(!FileExists(path) && FileExists(other), "another spelling is offered only for a missing name");
    IsRegularFile(path);
    ExtractDirectory(path);
    ExtractFileName(path);
    AppFolderPath(path);
    ChangeExtension(path, "BAK");
    GetExtension(path);
    if (path.empty())
        fuzz::expect(!ReadAnsiTextFile(path), "the empty path (the current folder) reads as no file");
    if (inside(resolved, driveFolder())) {
        const auto text = ReadAnsiTextFile(path);
        fuzz::expect(!text || fs::is_regular_file(resolved), "only a file reads as text");
        if (FileExists(path) && fs::is_regular_file(resolved))
            CountFileLines(path);
    }
    return 0;
}
