#include "plclink/operations/BusyState.h"
#include "plclink/operations/Operations.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/BootstrapRun.h"
#include "plclink/image/transfer/Download.h"
#include "plclink/image/transfer/Verify.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {

namespace {

bool bootstrapping() { return gBootstrapMode || gBootstrapAutoMode; }

} // namespace

bool DoDownload(const LoadedFile& file)
{
    BusyState busy;
    if (gBinFile)
        return DownloadDataOnly(file);
    if (bootstrapping())
        return BootstrapDownload(file.path);
    return DownloadFile(file);
}

bool DoUpload(const std::string& path, const FileAreaSet& areas, const UploadDialogs& dialogs)
{
    BusyState busy;
    return UploadFile(path, areas, dialogs);
}

bool DoVerify(const LoadedFile& file)
{
    BusyState busy;
    return !bootstrapping() && VerifyFile(file);
}

bool DoHardwareTest(const std::string& word)
{
    BusyState busy;
    return BootstrapCommandRun(word);
}

} // namespace plclink
