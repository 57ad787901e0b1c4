/*
 * Runs downloads, uploads, verification and hardware tests by holding the busy state and handing
 * the work to the transfer or bootstrap code, whose result is returned unchanged.
 */
#include "plclink/link/feedback/BusyHold.h"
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

bool DoDownload(LinkContext& link, const LoadedFile& file)
{
    const BusyHold busy(link.feedback);
    // Tested before the bootstrap modes, so a binary file goes as data even when one of them is
    // on.
    if (gBinFile)
        return DownloadDataOnly(link, file);
    // Only the path is passed on, not the loaded file.
    if (bootstrapping())
        return BootstrapDownload(link, file.path);
    return DownloadFile(link, file);
}

bool DoUpload(LinkContext& link, const std::string& path, const FileAreaSet& areas, const UploadDialogs& dialogs)
{
    const BusyHold busy(link.feedback);
    return UploadFile(link, path, areas, dialogs);
}

bool DoVerify(LinkContext& link, const LoadedFile& file)
{
    const BusyHold busy(link.feedback);
    // The mode is tested first, so VerifyFile is not called while bootstrapping.
    return !bootstrapping() && VerifyFile(link, file);
}

bool DoHardwareTest(LinkContext& link, const std::string& word)
{
    const BusyHold busy(link.feedback);
    return BootstrapCommandRun(link, word);
}

} // namespace plclink
