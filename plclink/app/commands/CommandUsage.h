// What "plclink --help" prints: the command words, where DOWNLOAD.CFG is read and the exit codes.
#pragma once
#include <string>
#include <vector>

namespace plclink {

// "--help", "-h" or "/?" among the arguments (without the program's path).
bool AsksForUsage(const std::vector<std::string>& arguments);

// The words as the word tables list them, in the order they are tried.
std::string CommandLineUsage();

} // namespace plclink
