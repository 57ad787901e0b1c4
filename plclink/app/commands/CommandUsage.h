// What "plclink --help" and "plclink --version" print: the command words, examples, where DOWNLOAD.CFG
// is read, the environment and the exit codes; the program's version.
#pragma once
#include <string>
#include <vector>

namespace plclink {

// "--help", "-h" or "/?" among the arguments (without the program's path).
bool AsksForUsage(const std::vector<std::string>& arguments);

// "--version" among the arguments.
bool AsksForVersion(const std::vector<std::string>& arguments);

// The program's version, as "01.00.00".
std::string ProgramVersion();

// One line a word, from the setting table and the action words.
std::string CommandLineUsage();

} // namespace plclink
