/*
 * Compares the program identification found in a list file with the one the controller reports.
 * CheckListFileUpToDate goes through the lines, lets the rule for the protocol variant look at
 * each, and stops at the first hit. The Tricore rule counts lines, so its finder must see every
 * line of the file in order.
 */
#include "plclink/diag/listing/ListFileCheck.h"

#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/ControllerServices.h"

namespace plclink {

namespace {
constexpr char kGetIdentityMarker[] = ";Code for GetIdentity";
constexpr int kIdentityLineDistance = 6;
} // namespace

bool FindModificationId(const std::string& line, std::int32_t& id)
{
    if (line.size() < 16 || line.find("modification id") == std::string::npos)
        return false;
    const std::size_t hash = line.find('#');
    // With "#1A2F" in the line the id is hex 1A2F.
    id = HexToLong(hash == std::string::npos ? line.substr(0, 4) : line.substr(hash + 1, 4));
    return true;
}

bool GetIdentityIdFinder::operator()(const std::string& line, std::int32_t& id)
{
    ++m_line;
    if (line.starts_with(kGetIdentityMarker)) {
        m_marker = m_line;
        return false;
    }
    if (m_marker == 0 || m_line != m_marker + kIdentityLineDistance || line.find("MOV.U") == std::string::npos)
        return false;
    id = HexToLong(line.size() > 4 ? line.substr(line.size() - 4) : line);
    return true;
}

bool CheckListFileUpToDate(LinkContext& link, const std::string& path)
{
    ListFileLines file(link.feedback, path);
    GetIdentityIdFinder findGetIdentityId;
    std::string line;
    std::int32_t id = 0;
    while (file.next(line)) {
        line = ReplaceTabs(line);
        const bool found = link.variant == pvC167      ? FindModificationId(line, id)
                           : link.variant == pvTricore ? findGetIdentityId(line, id)
                                                       : false;
        if (found)
            return ReadProgramId(link) == id;
    }
    return true;
}

} // namespace plclink
