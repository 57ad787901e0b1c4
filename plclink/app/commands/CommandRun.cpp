/*
 * Works through gCommandQueue in order and stops at the first failure, an exit, a cancel or a stop
 * signal. The text in `failed` both ends the loop and gives the result: empty means success.
 * RunCommandFile wraps this loop for one file: it reads the file into the queue, runs it, then
 * empties the queue, which the loop leaves filled.
 */
#include "plclink/app/commands/CommandRun.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/CommandWords.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

namespace {

std::string failureOf(const std::string& command)
{
    if (MatchCommandWord(command).empty())
        return "unknown command word " + command;
    return "command failed: " + command;
}

// A question that no one answered took the answer that changes nothing, so its command did not
// do what it was asked.
bool carryOut(const std::string& command, CommandRunState& run, CommandOperations& operations)
{
    return CarryOutCommand(command, run, operations) && !gUnansweredQuestion;
}

} // namespace

bool RunCommandQueue(bool show, CommandOperations& operations, CommandProgressView* view, CommandQueueReport* report)
{
    // Held in an optional so that the hold can end before the status text is cleared, not only on
    // return.
    std::optional<BusyHold> busy(std::in_place, InstalledFeedback());
    if (!gWindowVisible || !view)
        show = false;
    if (show) {
        view->openWindow();
        view->ShowProcessing();
    }
    // A refusal fills this before the loop, whose condition then lets no command start.
    std::string failed;
    if (gCommandQueue.refused()) {
        InstalledFeedback().showWarning(gCommandQueue.refusal());
        failed = "no command was run";
    }
    CommandRunState run;
    // Clearing it once is enough: the first command that leaves it set counts as failed and ends
    // the loop.
    gUnansweredQuestion = false;
    std::size_t position = 0;
    // An operation clears the cancel it ended on; a signal's stays.
    while (failed.empty() && position < gCommandQueue.count() && !ProgramCancelRequest().requested() &&
           !ProgramStopSignal() && !run.exitRequested) {
        const int row = static_cast<int>(position) + 1;
        const std::string& command = gCommandQueue.at(position);
        if (show)
            view->MarkCommandLine(row, "->", kMarkBlack, false);
        const bool result = carryOut(command, run, operations);
        if (show) {
            if (result)
                view->MarkCommandLine(row, "ok", kMarkBlack, false);
            else
                view->MarkCommandLine(row, "!", kMarkRed, true);
        }
        if (!result)
            failed = failureOf(command);
        // Counts the command just run, so a cancel during the last one leaves nothing out. With
        // three commands, a cancel during the second gives position 2 and fails the run; during
        // the third it gives 3 and does not.
        ++position;
    }
    // A cancelled run that left commands out did not do what it was asked.
    if (failed.empty() && ProgramCancelRequest().requested() && !run.exitRequested && position < gCommandQueue.count())
        failed = "cancelled before " + gCommandQueue.at(position);
    busy.reset();
    InstalledFeedback().showStatus("");
    if (run.fileOptionsSet)
        SetDefaultFileOptions();
    if (report)
        *report = {.failure = failed, .plainCommands = run.plainCommands};
    return failed.empty();
}

void RunCommandFile(const std::string& path, CommandOperations& operations, CommandProgressView* view)
{
    const BusyHold busy;
    gCurrentFile.clear();
    std::error_code error;
    if (ReadCommandFile(path, {}, &error)) {
        InstalledFeedback().showStatus("Script Processing");
        RunCommandQueue(gShowCommandProcessingChecked, operations, view);
    } else {
        InstalledFeedback().showWarning("Command file cannot be read: " + path + ": " + ReadFailureText(error));
    }
    // Done after a failed read too. Commands left here would run again ahead of the next file's,
    // since reading a file appends to the queue.
    gCommandQueue.clear();
    gActionCommand = false;
    gCurrentFile.clear();
    operations.setMainCaption("DOWNLOAD  ");
}

} // namespace plclink
