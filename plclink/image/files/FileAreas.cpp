#include "plclink/image/files/FileAreas.h"

#include "plclink/image/ImageState.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

LoadedFileInfo CurrentLoadedFileInfo()
{
    return {gFileHasRuntimeSystem, gFileHasApplcData, gFileIdentity, {gCrcInfo1, gCrcInfo2, gCrcInfo3}};
}

void StoreLoadedFileInfo(const LoadedFileInfo& info)
{
    gFileHasRuntimeSystem = info.hasRuntimeSystem;
    gFileHasApplcData = info.hasApplcData;
    gFileIdentity = info.identity;
    gCrcInfo1 = info.crcInfo[0];
    gCrcInfo2 = info.crcInfo[1];
    gCrcInfo3 = info.crcInfo[2];
}

bool CheckFileAreasNotEmpty()
{
    for (std::size_t i = faDl; i < faAny; ++i)
        if (gFileAreas[i].Enabled && gFileAreas[i].Length == 0)
            return false;
    return true;
}

} // namespace plclink
