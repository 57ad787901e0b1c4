/*
 * Lists, copies and deletes files of the operation folder by bare name and words the outcome for
 * the user. Copying and deleting pass each name through plainName before touching the disk, count
 * a failure and go on with the next, and return totals that CompletionText turns into a sentence.
 * Listing and deleting both use sameFile to leave the file being written alone.
 */
#include "monitor/core/records/OperationFiles.h"

#include "monitor/core/records/format/LocalTime.h"

#include <filesystem>

namespace monitor::records {

namespace fs = std::filesystem;

namespace {

// A name from the list stays inside its folder: one with a folder part is no operation file.
bool plainName(const std::string& name)
{
    // filename() differs from the name as soon as it has a folder part, as in "a/b.jom". The dot
    // names equal their own filename and need their own tests.
    return !name.empty() && fs::path(name).filename() == name && name != ".." && name != ".";
}

bool sameFile(const fs::path& a, const std::string& b)
{
    // Compares text only, without the disk: "ops/./a.jom" equals "ops/a.jom". An empty b means no
    // file is being written and matches nothing.
    return !b.empty() && a.lexically_normal() == fs::path(b).lexically_normal();
}

} // namespace

std::string OperationFilePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name + std::string(kOperationExtension);
}

bool IsOperationFileName(std::string_view name)
{
    for (const std::string_view extension : {kOperationExtension, kCsvExtension})
        if (name.ends_with(extension) && IsTimestampName(name.substr(0, name.size() - extension.size())))
            return true;
    return false;
}

std::vector<std::string> ListOperationFiles(const std::string& folder, const std::string& currentPath)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string extension = path.extension().string();
        if (!it->is_regular_file(ec) || (extension != kOperationExtension && extension != kCsvExtension) ||
            sameFile(path, currentPath))
            continue;
        names.push_back(path.filename().string());
    }
    return names;
}

FileBatchResult CopyOperationFiles(const std::vector<std::string>& names, const std::string& folder,
                                   const std::string& target, const std::function<void(std::size_t done)>& progress)
{
    FileBatchResult result{names.size(), 0};
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::error_code ec;
        if (!plainName(names[i]) || !fs::copy_file(fs::path(folder) / names[i], fs::path(target) / names[i],
                                                   fs::copy_options::overwrite_existing, ec))
            ++result.failed;
        // Runs for failed files too, so the count ends at names.size(); progress must hold a
        // function, since calling an empty one throws.
        progress(i + 1);
    }
    return result;
}

FileBatchResult DeleteOperationFiles(const std::vector<std::string>& names, const std::string& folder,
                                     const std::string& currentPath)
{
    FileBatchResult result{names.size(), 0};
    for (const std::string& name : names) {
        const fs::path path = fs::path(folder) / name;
        std::error_code ec;
        // The refusals come first, so remove never runs for them. It returns false for a file that
        // is not there: a name given twice counts as one success and one failure.
        if (!plainName(name) || sameFile(path, currentPath) || !fs::remove(path, ec))
            ++result.failed;
    }
    return result;
}

std::string CompletionText(const FileBatchResult& result)
{
    if (result.failed == 0)
        return "Операция завершена.";
    // A total of 5 with 2 failed ends in "Ошибок: 2 из 5."
    return "Операция завершена. Ошибок: " + std::to_string(result.failed) + " из " + std::to_string(result.total) + ".";
}

} // namespace monitor::records
