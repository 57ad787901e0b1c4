// Whether a list file belongs to the program loaded in the controller: the compiler writes the
// program identification into the file, and the controller reports its own.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <cstdint>
#include <string>

namespace plclink {

// The C167 rule for one line: a line of at least 16 characters with "modification id" carries the
// four characters after its first "#" (or its first four, without "#") as hex.
bool FindModificationId(const std::string& line, std::int32_t& id);

// The Tricore rule: the sixth line after a ";Code for GetIdentity" line carries the identification
// in its last four characters when it contains "MOV.U". Keeps its count over the lines of one file.
class GetIdentityIdFinder {
public:
    bool operator()(const std::string& line, std::int32_t& id);

private:
    int m_line = 0;
    int m_marker = 0; // line number of the last marker, 0 before the first
};

// True when the file's first identification equals the controller's (ReadProgramId), and when the
// file carries none for the protocol variant (the controller is then not asked). The caller makes
// sure that the file exists and that the link is usable.
bool CheckListFileUpToDate(LinkContext& link, const std::string& path);

} // namespace plclink
