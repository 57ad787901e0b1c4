#include "plclink/app/commands/CommandRun.h"

#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/CommandWords.h"
#include "plclink/app/commands/Settings.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/AppState.h"
#include "plclink/link/base/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"

namespace plclink {

namespace {

// A question without an answer fails its command, and a failure that no box reported is named at
// least, so a scripted run never ends 1 without a word.
bool carryOutTold(const std::string& command, CommandRunState& run, CommandOperations& operations)
{
    const std::uint32_t messagesBefore = MessagesShown();
    const bool done = CarryOutCommand(command, run, operations) && !gUnansweredQuestion;
    if (!done && MessagesShown() == messagesBefore)
        TellWithoutDisplay(command + " failed");
    return done;
}

} // namespace

bool RunCommandQueue(bool show, CommandOperations& operations, CommandProgressView* view)
{
    SetBusyState(true);
    if (!gWindowVisible || !view)
        show = false;
    if (show) {
        view->openWindow();
        view->ShowProcessing();
    }
    CommandRunState run;
    gUnansweredQuestion = false;
    bool result = !gCommandQueue.overflowed();
    std::size_t position = 0;
    while (result && position < gCommandQueue.count() && !gCancel && !run.exitRequested) {
        const int row = static_cast<int>(position) + 1;
        if (show)
            view->MarkCommandLine(row, "->", kMarkBlack, false);
        result = carryOutTold(gCommandQueue.at(position), run, operations);
        if (show) {
            if (result)
                view->MarkCommandLine(row, "ok", kMarkBlack, false);
            else
                view->MarkCommandLine(row, "!", kMarkRed, true);
        }
        ++position;
    }
    // A cancelled run that left commands out did not do what it was asked.
    if (gCancel && !run.exitRequested && position < gCommandQueue.count())
        result = false;
    SetBusyState(false);
    ShowStatus("");
    if (run.fileOptionsSet)
        SetDefaultFileOptions();
    return result;
}

void RunCommandFile(const std::string& path, CommandOperations& operations, CommandProgressView* view)
{
    gBusy = true;
    gCurrentFile.clear();
    ReadCommandFile(path);
    ShowStatus("Script Processing");
    RunCommandQueue(MenuCheck(controls::mnuShowCommands), operations, view);
    gCommandQueue.clear();
    gActionCommand = false;
    gCurrentFile.clear();
    operations.setMainCaption("DOWNLOAD  ");
}

} // namespace plclink
