/*
 * Saves the controller's statistics to a file in the program folder. The counters, and in variant
 * 3 the system log, are first read completely into a list of lines; only then may the user be
 * asked about an existing file, and the list is written through WriteStatisticFile. The counter
 * and log readers both keep their place between calls, so each loop passes `first` as true exactly
 * once.
 */
#include "plclink/diag/log/StatisticSave.h"

#include "plclink/diag/log/StatisticCounters.h"
#include "plclink/diag/log/StatisticFile.h"
#include "plclink/diag/log/SystemLogReader.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/services/ControllerServices.h"

#include <vector>

namespace plclink {

std::string StatisticLogLine(const std::string& time, const std::string& event, const std::string& detail,
                             const std::string& data1, const std::string& data2)
{
    return time + " " + event + " " + detail + " " + data1 + " " + data2;
}

namespace {

struct StatisticReading {
    std::vector<std::string> lines;
    bool delivered = false; // the counters were read, or in variant 3 the last log call gave an entry
};

// The counters, an empty line and in variant 3 the log up to the first entry not delivered.
StatisticReading readStatisticLines(LinkContext& link)
{
    StatisticReading reading;
    StatisticCounter counter;
    bool last = false;
    bool countersRead = false;
    for (bool first = true; !last; first = false) {
        if (!ReadStatisticCounter(link, first, counter, last))
            break;
        countersRead = true;
        reading.lines.push_back(counter.name + " " + counter.value);
    }
    reading.lines.emplace_back();

    if (link.variant == pvTricore) {
        DecodedLogEntry entry;
        std::int32_t progress = 0, shown = 0;
        bool any = false;
        last = false;
        for (bool first = true; !last; first = false) {
            link.feedback.processPendingWindowEvents();
            // Overwritten at each call, so a log that breaks off leaves false even after good
            // entries; the counters can still make the reading count.
            reading.delivered = ReadLogEntry(link, first, entry, progress, last) == kLogEntry;
            if (!reading.delivered)
                break;
            reading.lines.push_back(StatisticLogLine(entry.time, entry.event, entry.detail, entry.data1, entry.data2));
            // The first call passes the absolute count and later ones the growth: 93 followed by
            // 109 advances by 16.
            if (!any)
                link.feedback.showTransferProgress(link.variant, psLoadStart, progress, "of logging, writing to file");
            else
                link.feedback.showTransferProgress(link.variant, psAdvance, progress - shown, "");
            shown = progress;
            any = true;
        }
        link.feedback.showTransferProgress(link.variant, psEnd, 0, "");
    }
    reading.delivered = reading.delivered || countersRead;
    return reading;
}

bool writeStatisticLines(const std::string& path, const std::vector<std::string>& lines, bool plain)
{
    bool written = WriteStatisticFile(kStatisticOpen, path, plain);
    // The call stands left of &&, so later lines are still handed over after a failure.
    for (const std::string& line : lines)
        written = WriteStatisticFile(kStatisticWriteLine, line, plain) && written;
    return WriteStatisticFile(kStatisticClose, path, plain) && written;
}

} // namespace

// Read first: a controller that gives nothing leaves the file it wrote before, and no question
// about replacing it is asked.
StatisticSaveResult SaveStatisticFile(LinkContext& link, bool plain)
{
    const std::string path = AppFolderPath(plain ? "STATISTIC.TXT" : "STATISTIC.LG");
    // The lambda ends the BusyHold before any question is put to the user.
    const StatisticReading reading = [&link] {
        const BusyHold busy;
        SendPassword(link);
        return readStatisticLines(link);
    }();
    if (!reading.delivered)
        return {};
    // Only the scrambled file asks before replacing; the plain one is overwritten without a
    // question.
    if (!plain && FileExists(path) && link.feedback.askQuestion(path, "Overwrite") != mbYes)
        return {};
    return {true, writeStatisticLines(path, reading.lines, plain)};
}

} // namespace plclink
