#include "plclink/app/commands/TopLevelCommandOperations.h"

#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/DebugServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/operations/Operations.h"

#include <optional>

namespace plclink {

namespace {

// The single exchanges need a connection around them; a word opens and closes its own.
template <typename Exchange>
bool inConnection(Exchange exchange)
{
    ByteArray response;
    if (!ConnectToController(response))
        return DoneOrTold(kNoAnswer);
    const bool result = exchange();
    LogoutFromController(response);
    return result;
}

// After a rate change only the new rate may count: no scan over the other rates.
template <typename Exchange>
bool inConnectionAtThisRate(Exchange exchange)
{
    ByteArray response;
    if (!LoginToController(response, false, false))
        return false;
    const bool result = exchange();
    LogoutFromController(response);
    return result;
}

} // namespace

TopLevelCommandOperations::TopLevelCommandOperations(std::function<void(const std::string&)> setCaption)
    : m_setCaption(std::move(setCaption))
{
}

void TopLevelCommandOperations::sendControllerSelect(int kind)
{
    SendControllerSelect(static_cast<std::uint8_t>(kind));
}

// The copy writes gCurrentFile, the local path the word passes, under its controller name.
bool TopLevelCommandOperations::downloadControllerFile(const std::string&, const std::string&)
{
    if (!CheckFileToRead(gCurrentFile))
        return false;
    return inConnection([] {
        if (diag::DoDownload3SFile())
            return true;
        ShowWarning("Download failed"); // as the file system window tells it
        return false;
    });
}

bool TopLevelCommandOperations::uploadControllerFile(const std::string& controllerName, const std::string& localPath)
{
    return CheckFileToWrite(localPath) && inConnection([&] { return diag::DoUpload3SFile(controllerName, localPath); });
}

bool TopLevelCommandOperations::gotoBootloader() { return DoGotoBootloader(); }
bool TopLevelCommandOperations::gotoBootstrapLoader() { return DoGotoBootstrapLoader(); }
bool TopLevelCommandOperations::reconnectToBootloader() { return ReconnectToBootloader(); }
std::optional<LoadedFile> TopLevelCommandOperations::loadDownloadFile() { return LoadDownloadFile(); }
bool TopLevelCommandOperations::download(const LoadedFile& file) { return DoDownload(file); }
bool TopLevelCommandOperations::readIdentityAndMemoryMap() { return ReadControllerIdentityAndMap(); }
bool TopLevelCommandOperations::upload() { return DoUpload(gCurrentFile, gFileAreas); }
bool TopLevelCommandOperations::verify(const LoadedFile& file) { return DoVerify(file); }
bool TopLevelCommandOperations::hardwareTest(const std::string& monitorCommand)
{
    return DoHardwareTest(monitorCommand);
}
bool TopLevelCommandOperations::addChecksumAnyFile() { return DoAddChecksumAnyFile(); }
bool TopLevelCommandOperations::addChecksum() { return DoAddChecksum(); }
bool TopLevelCommandOperations::identity() { return DoIdentity(); }
bool TopLevelCommandOperations::run() { return DoRun(); }
bool TopLevelCommandOperations::stop() { return DoStop(); }
bool TopLevelCommandOperations::reset(int mode) { return DoReset(static_cast<std::uint8_t>(mode)); }

bool TopLevelCommandOperations::setCanBaudrate(std::int16_t kbits)
{
    return DoneOrTold(SetCanBaudrate(static_cast<std::uint16_t>(kbits)));
}

bool TopLevelCommandOperations::setDownloadId(const std::string& id) { return SetDownloadId(id); }

bool TopLevelCommandOperations::setRs232Baudrate(std::uint8_t code)
{
    const ServiceReply reply = SetRs232Baudrate(code);
    // Unanswered, the controller may have moved already: the status reads at the new rate tell.
    return !reply.refused() || DoneOrTold(reply);
}

bool TopLevelCommandOperations::readPlcStatus()
{
    return inConnectionAtThisRate([] {
        std::string status;
        return ReadPlcStatus(status);
    });
}

bool TopLevelCommandOperations::clearStatistics(std::uint8_t which)
{
    return inConnection([which] { return DoneOrTold(ClearStatistic(which)); });
}

bool TopLevelCommandOperations::writeByte(Address address, std::uint8_t value)
{
    return inConnection([address, value] {
        MemoryArea area = maRamData;
        std::int16_t status = 0;
        const ByteArray data{value};
        if (ModifyMemory(address, area, data, 1, true, status))
            return true;
        ShowWarning("Write Byte failed at " + DWordToHex(address) + "h" +
                    (status != rsDone ? ": " + RefusalText(status) : std::string()));
        return false;
    });
}

bool TopLevelCommandOperations::runFunctionBlock(const std::string& call)
{
    return inConnection([call] {
        std::string text = call;
        // An invalid call sends nothing: the run names the command.
        const std::optional<ServiceReply> reply = RunFunctionBlock(text);
        return reply && DoneOrTold(*reply);
    });
}

void TopLevelCommandOperations::setMainCaption(const std::string& caption) { m_setCaption(caption); }

} // namespace plclink
