// Where a code address of the system log lies: a named part of the run-time system, looked up in
// its map listing, or a line of the application's list file when the address falls into the code
// RAM the application runs from.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <cstdint>
#include <functional>
#include <string>

namespace plclink {

// The name of the nearest symbol at or below the address in gRtsListFile (empty when none); also
// gives the start of the application's code RAM (0 when the listing names none).
struct RtsSymbol {
    std::string name;
    std::uint32_t codeRamBase = 0;
};
RtsSymbol FindRtsSymbol(Feedback& feedback, const std::string& mapListing, std::uint32_t address);

// The 1-based number of the first code line of the list file whose offset plus the base lies above
// the address; 0 when none does.
int FindListFileLine(Feedback& feedback, const std::string& listFile, std::uint32_t address, std::uint32_t codeRamBase);

// The lookup's dialogs: the Open dialog (true and the chosen path, gCurrentFile left as it was) and
// the list-file window showing the file with the line marked.
struct AddressLookupWindows {
    std::function<bool(std::string& chosen)> chooseFile;
    std::function<void(const std::string& path, int line)> showListFile;
};
// The whole lookup with its questions and messages.
void ShowAddressInListFile(LinkContext& link, std::uint32_t address, const AddressLookupWindows& windows);

} // namespace plclink
