// The operation folder as the file page sees it: the names it lists, and copying and deleting
// files chosen by their names.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace monitor::records {

inline constexpr std::string_view kOperationExtension = ".jom";
inline constexpr std::string_view kCsvExtension = ".csv";

// "<folder>/<name>.jom".
std::string OperationFilePath(const std::string& folder, const std::string& name);

// Whether name is one the engine gives a file of the operation folder: a time-stamp name with ".jom"
// or ".csv".
bool IsOperationFileName(std::string_view name);

// The names of the folder's files ending exactly in ".jom" or ".csv", in the order found, without
// the file at currentPath (the one being written).
std::vector<std::string> ListOperationFiles(const std::string& folder, const std::string& currentPath);

struct FileBatchResult {
    std::size_t total = 0;
    std::size_t failed = 0;
};

// Copies each named file of folder into target, replacing a file of that name there; progress
// runs after each file.
FileBatchResult CopyOperationFiles(const std::vector<std::string>& names, const std::string& folder,
                                   const std::string& target, const std::function<void(std::size_t done)>& progress);

// Deletes each named file of folder; the file at currentPath is refused and counts as failed.
FileBatchResult DeleteOperationFiles(const std::vector<std::string>& names, const std::string& folder,
                                     const std::string& currentPath);

// "Операция завершена." when nothing failed; otherwise it says how many of how many failed.
std::string CompletionText(const FileBatchResult& result);

} // namespace monitor::records
