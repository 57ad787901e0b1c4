/*
 * Gives the process one folder, created on first use, where a file written under a used name
 * replaces the earlier one.
 */
#include "fuzz/support/ScratchFiles.h"

#include "testsupport/TempDir.h"

#include <fstream>
#include <iterator>

namespace fuzz {

const std::filesystem::path& scratchFolder()
{
    static const testsupport::TempDir folder("qel_fuzz");
    return folder.path();
}

std::string scratchFile(std::string_view name, std::string_view bytes)
{
    std::string path = (scratchFolder() / name).string();
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace fuzz
