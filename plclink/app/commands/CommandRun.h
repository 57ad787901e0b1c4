// Running the queued commands, and the two runs that use it: the start-up run and a command file
// chosen with the main window's Download command.
#pragma once
#include "plclink/app/commands/CommandOperations.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plclink {

inline constexpr std::uint32_t kMarkBlack = 0x000000;
inline constexpr std::uint32_t kMarkRed = 0x0000FF; // a Windows colour value: red in the low byte

// The command-processing window as the run sees it.
class CommandProgressView {
public:
    virtual ~CommandProgressView() = default;

    // Opens the window, not waited for.
    virtual void openWindow() = 0;
    // Fills the open window from gCommandQueue.
    virtual void ShowProcessing() = 0;
    // row: the command's queue position + 1.
    virtual void MarkCommandLine(int row, const std::string& text, std::uint32_t colour, bool bold) = 0;
};

// What a run of the queue did, for standard error when no one sees the window.
struct CommandQueueReport {
    std::string failure;                    // what failed; empty when nothing did
    std::vector<std::string> plainCommands; // those that ran without counting as actions
};

// Runs gCommandQueue from its first command until one fails, /EXIT, the cancel flag or the end.
// True when every command that ran succeeded and none was left out by a cancel; a refused queue
// runs none, after a warning that says why. view may be null; it is used only with show while
// gWindowVisible is set. report, when given, receives what the run did.
bool RunCommandQueue(bool show, CommandOperations& operations, CommandProgressView* view,
                     CommandQueueReport* report = nullptr);

// The run of a command file chosen with Download: its commands appended to the queue and run, then
// the queue emptied and the action flag cleared, so the program stays open.
void RunCommandFile(const std::string& path, CommandOperations& operations, CommandProgressView* view);

} // namespace plclink
