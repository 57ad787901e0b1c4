/*
 * Runs a step as an operation with the binary address range preset to the handlers' range, and
 * builds the handler load on that. The load goes from file dialog through read check and binary
 * options to the download, and a guard object can hold gWithCrc at false meanwhile.
 */
#include "plclink/diag/windows/DebugHandlerLoad.h"

#include "plclink/diag/listing/DebugHandlers.h"
#include "plclink/dialogs/frmBinOp.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/operations/Operations.h"
#include "plclink/window/FileDialog.h"

#include <optional>

namespace plclink::diag {

namespace {

// "With CRC" off for the handler's load; as it was again when the load ends, however it ends.
class CrcChecksOff {
public:
    // The initialiser saves gWithCrc before the body changes it, so the destructor restores the
    // earlier value, be it true or false.
    explicit CrcChecksOff(bool active) : m_active(active), m_withCrc(gWithCrc)
    {
        if (m_active)
            setWithCrc(false);
    }
    ~CrcChecksOff()
    {
        if (m_active)
            setWithCrc(m_withCrc);
    }
    CrcChecksOff(const CrcChecksOff&) = delete;
    CrcChecksOff& operator=(const CrcChecksOff&) = delete;

private:
    // Only the "With CRC" mark follows: "No CRC" keeps its mark through the load.
    static void setWithCrc(bool withCrc)
    {
        gWithCrc = withCrc;
        StateChanged(ShownState::WithCrcMark);
    }

    bool m_active;
    bool m_withCrc;
};

} // namespace

void RunOnHandlerRange(const std::function<void(LinkContext&)>& step)
{
    RunOperation([&step](LinkContext& link) {
        // Set inside the operation, so that a click refused because another operation runs leaves
        // that one's range alone.
        gBinStartAddress = kHandlerStart;
        gBinEndAddress = kHandlerEnd;
        step(link);
    });
}

void LoadDebugHandler(QWidget* owner, bool withoutCrc)
{
    RunOnHandlerRange([owner, withoutCrc](LinkContext& link) {
        const CrcChecksOff crc(withoutCrc);
        if (ShowFileDialog(owner, "Binary Files (*.BIN)|*.BIN", "", FileDialogMode::Open) &&
            CheckFileToRead(link.feedback, gCurrentFile)) {
            const std::optional<LoadedFile> file = LoadDownloadFile(link, [owner] { ShowBinOptionsDialog(owner); });
            // A file with a runtime system, or either bootstrap mode, ends the load here without a
            // download.
            if (file && !file->hasRuntimeSystem && !gBootstrapMode && !gBootstrapAutoMode)
                DoDownload(link, *file);
        }
    });
}

} // namespace plclink::diag
