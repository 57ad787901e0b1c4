/*
 * Binds the operations behind the command words to the functions that talk to the controller. A
 * link operation makes its own LinkContext with StartLink, passes it on and returns the outcome,
 * so no link survives from one call to the next. Controller file copies, statistics, byte writes
 * and function blocks get a login and logout from inConnection, status reads from
 * inConnectionAtThisRate; the other link operations hand the fresh context straight on. Some
 * inputs come from the globals gCurrentFile and gFileAreas instead of arguments, so these must be
 * set before the call.
 */
#include "plclink/app/commands/TopLevelCommandOperations.h"

#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/feedback/FileChecks.h"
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
    LinkContext link = StartLink();
    ByteArray response;
    // Without a connection the exchange is not run and there is no logout; DoneOrTold turns the
    // missing answer into the result.
    if (!ConnectToController(link, response))
        return DoneOrTold(link.feedback, kNoAnswer);
    // The result is held so that the logout follows a failed exchange as well as a successful one.
    const bool result = exchange(link);
    LogoutFromController(link, response);
    return result;
}

// After a rate change only the new rate may count: no scan over the other rates.
template <typename Exchange>
bool inConnectionAtThisRate(Exchange exchange)
{
    LinkContext link = StartLink();
    ByteArray response;
    // A failed login returns false with no report from here, so a caller can repeat the read while
    // the controller changes its rate.
    if (!LoginToController(link, response, false, false))
        return false;
    const bool result = exchange(link);
    LogoutFromController(link, response);
    return result;
}

} // namespace

TopLevelCommandOperations::TopLevelCommandOperations(std::function<void(const std::string&)> setCaption)
    : m_setCaption(std::move(setCaption))
{
}

void TopLevelCommandOperations::sendControllerSelect(int kind)
{
    LinkContext link = StartLink();
    SendControllerSelect(link, static_cast<std::uint8_t>(kind));
}

// The copy writes gCurrentFile, the local path the word passes, under its controller name.
bool TopLevelCommandOperations::downloadControllerFile(const std::string&, const std::string&)
{
    // Checked before the connection is made: a file that fails the check costs no login.
    if (!CheckFileToRead(InstalledFeedback(), gCurrentFile))
        return false;
    return inConnection([](LinkContext& link) {
        if (diag::DoDownload3SFile(link))
            return true;
        link.feedback.showWarning("Download failed"); // as the file system window tells it
        return false;
    });
}

bool TopLevelCommandOperations::uploadControllerFile(const std::string& controllerName, const std::string& localPath)
{
    // The && keeps the order: the local target is checked first, and if that fails no link is
    // started. The lambda may capture by reference because inConnection runs it before returning.
    return CheckFileToWrite(InstalledFeedback(), localPath) &&
           inConnection([&](LinkContext& link) { return diag::DoUpload3SFile(link, controllerName, localPath); });
}

bool TopLevelCommandOperations::gotoBootloader()
{
    LinkContext link = StartLink();
    return DoGotoBootloader(link);
}
bool TopLevelCommandOperations::gotoBootstrapLoader()
{
    LinkContext link = StartLink();
    return DoGotoBootstrapLoader(link);
}
bool TopLevelCommandOperations::reconnectToBootloader()
{
    LinkContext link = StartLink();
    return ReconnectToBootloader(link);
}
// The caller keeps the loaded file and passes it to download or verify; nothing of it is stored in
// this object.
std::optional<LoadedFile> TopLevelCommandOperations::loadDownloadFile()
{
    LinkContext link = StartLink();
    return LoadDownloadFile(link);
}
bool TopLevelCommandOperations::download(const LoadedFile& file)
{
    LinkContext link = StartLink();
    return DoDownload(link, file);
}
bool TopLevelCommandOperations::readIdentityAndMemoryMap()
{
    LinkContext link = StartLink();
    return ReadControllerIdentityAndMap(link);
}
bool TopLevelCommandOperations::upload()
{
    LinkContext link = StartLink();
    // Path and chosen areas are taken from the globals at this moment, so the words that set them
    // have to run first.
    return DoUpload(link, gCurrentFile, gFileAreas);
}
bool TopLevelCommandOperations::verify(const LoadedFile& file)
{
    LinkContext link = StartLink();
    return DoVerify(link, file);
}
bool TopLevelCommandOperations::hardwareTest(const std::string& monitorCommand)
{
    LinkContext link = StartLink();
    return DoHardwareTest(link, monitorCommand);
}
bool TopLevelCommandOperations::addChecksumAnyFile()
{
    LinkContext link = StartLink();
    return DoAddChecksumAnyFile(link);
}
bool TopLevelCommandOperations::addChecksum()
{
    LinkContext link = StartLink();
    return DoAddChecksum(link);
}
bool TopLevelCommandOperations::identity()
{
    LinkContext link = StartLink();
    return DoIdentity(link);
}
bool TopLevelCommandOperations::run()
{
    LinkContext link = StartLink();
    return DoRun(link);
}
bool TopLevelCommandOperations::stop()
{
    LinkContext link = StartLink();
    return DoStop(link);
}
bool TopLevelCommandOperations::reset(int mode)
{
    LinkContext link = StartLink();
    // The cast keeps the low byte, so mode 256 would arrive as 0; the caller has to check the
    // range.
    return DoReset(link, static_cast<std::uint8_t>(mode));
}

bool TopLevelCommandOperations::setCanBaudrate(std::int16_t kbits)
{
    LinkContext link = StartLink();
    // 250 passes unchanged, while a negative rate would wrap, -1 to 65535, so the caller has to
    // keep kbits positive.
    return DoneOrTold(link.feedback, SetCanBaudrate(link, static_cast<std::uint16_t>(kbits)));
}

bool TopLevelCommandOperations::setDownloadId(const std::string& id)
{
    LinkContext link = StartLink();
    return SetDownloadId(link, id);
}

// True means "not refused", which is weaker than "confirmed"; a refusal goes through DoneOrTold
// for its result.
bool TopLevelCommandOperations::setRs232Baudrate(std::uint8_t code)
{
    LinkContext link = StartLink();
    const ServiceReply reply = SetRs232Baudrate(link, code);
    // Unanswered, the controller may have moved already: the status reads at the new rate tell.
    return !reply.refused() || DoneOrTold(link.feedback, reply);
}

bool TopLevelCommandOperations::readPlcStatus()
{
    return inConnectionAtThisRate([](LinkContext& link) {
        // The text is needed for the call and then dropped: what counts is whether the read
        // succeeded.
        std::string status;
        return ReadPlcStatus(link, status);
    });
}

bool TopLevelCommandOperations::clearStatistics(std::uint8_t which)
{
    return inConnection([which](LinkContext& link) { return DoneOrTold(link.feedback, ClearStatistic(link, which)); });
}

bool TopLevelCommandOperations::writeByte(Address address, std::uint8_t value)
{
    return inConnection([address, value](LinkContext& link) {
        MemoryArea area = maRamData;
        std::int16_t status = 0;
        const ByteArray data{value};
        // After a failed write, a status other than rsDone is a refusal and its text joins the
        // warning; with rsDone the warning ends at the address.
        if (ModifyMemory(link, address, area, data, 1, true, status))
            return true;
        link.feedback.showWarning("Write Byte failed at " + DWordToHex(address) + "h" +
                                  (status != rsDone ? ": " + RefusalText(status) : std::string()));
        return false;
    });
}

bool TopLevelCommandOperations::runFunctionBlock(const std::string& call)
{
    return inConnection([call](LinkContext& link) {
        // The captured call is const inside the lambda, so RunFunctionBlock gets a copy that it
        // may modify.
        std::string text = call;
        // An invalid call sends nothing: the run names the command.
        const std::optional<ServiceReply> reply = RunFunctionBlock(link, text);
        // An empty reply gives false at once and never reaches DoneOrTold.
        return reply && DoneOrTold(link.feedback, *reply);
    });
}

void TopLevelCommandOperations::setMainCaption(const std::string& caption) { m_setCaption(caption); }

} // namespace plclink
