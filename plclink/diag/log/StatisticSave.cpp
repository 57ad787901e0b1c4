#include "plclink/diag/log/StatisticSave.h"

#include "plclink/diag/log/StatisticCounters.h"
#include "plclink/diag/log/StatisticFile.h"
#include "plclink/diag/log/SystemLogReader.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/services/ControllerServices.h"

namespace plclink {

std::string StatisticLogLine(const std::string& time, const std::string& event, const std::string& detail,
                             const std::string& data1, const std::string& data2)
{
    return time + " " + event + " " + detail + " " + data1 + " " + data2;
}

StatisticSaveResult SaveStatisticFile(bool plain)
{
    const std::string path = AppFolderPath(plain ? "STATISTIC.TXT" : "STATISTIC.LG");
    if (!plain && FileExists(path) && AskQuestion(path, "Overwrite") != mbYes)
        return {};
    gBusy = true;
    SendPassword();
    StatisticSaveResult result;
    bool lines = WriteStatisticFile(kStatisticOpen, path, plain);

    StatisticCounter counter;
    bool last = false;
    bool countersRead = false;
    for (bool first = true; !last; first = false) {
        if (!ReadStatisticCounter(first, counter, last))
            break;
        countersRead = true;
        lines = WriteStatisticFile(kStatisticWriteLine, counter.name + " " + counter.value, plain) && lines;
    }
    lines = WriteStatisticFile(kStatisticWriteLine, "", plain) && lines;

    if (gProtocolVariant == pvTricore) {
        DecodedLogEntry entry;
        std::int32_t progress = 0, shown = 0;
        bool any = false;
        last = false;
        for (bool first = true; !last; first = false) {
            if (WindowEventLoop* loop = MainEventLoop())
                loop->processPendingEvents();
            // The log part ends at the first entry that is not delivered.
            result.delivered = ReadLogEntry(first, entry, progress, last) == kLogEntry;
            if (!result.delivered)
                break;
            lines = WriteStatisticFile(
                        kStatisticWriteLine,
                        StatisticLogLine(entry.time, entry.event, entry.detail, entry.data1, entry.data2), plain) &&
                    lines;
            if (!any)
                ShowTransferProgress(psLoadStart, progress, "of logging, writing to file");
            else
                ShowTransferProgress(psAdvance, progress - shown, "");
            shown = progress;
            any = true;
        }
        ShowTransferProgress(psEnd, 0, "");
    }
    result.delivered = result.delivered || countersRead;
    result.written = WriteStatisticFile(kStatisticClose, path, plain) && lines;
    gBusy = false;
    return result;
}

} // namespace plclink
