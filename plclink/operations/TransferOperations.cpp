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

bool DoDownload()
{
    BusyState busy;
    if (gBinFile)
        return DownloadDataOnly();
    if (bootstrapping())
        return BootstrapDownload();
    return DownloadFile();
}

bool DoUpload(const UploadDialogs& dialogs)
{
    BusyState busy;
    return UploadFile(dialogs);
}

bool DoVerify()
{
    BusyState busy;
    return !bootstrapping() && VerifyFile();
}

bool DoHardwareTest(const std::string& word)
{
    BusyState busy;
    return BootstrapCommandRun(word);
}

} // namespace plclink
