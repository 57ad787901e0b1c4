/*
 * Stops at the first enabled area of length zero; switched-off areas are not examined further.
 */
#include "plclink/image/files/FileAreas.h"

#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

bool CheckFileAreasNotEmpty()
{
    for (std::size_t i = faDl; i < faAny; ++i)
        if (gFileAreas[i].Enabled && gFileAreas[i].Length == 0)
            return false;
    return true;
}

} // namespace plclink
