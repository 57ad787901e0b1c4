// The main window's parts that only its start and its end use: the welcome and good-bye screens,
// showing and closing the window, and the other windows it unloads at the end.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"

namespace plclink {

class LifecycleWindow {
public:
    virtual ~LifecycleWindow() = default;

    // The about box without its OK button, not waited for.
    virtual void showWelcome() = 0;
    // The OK button back and the box unloaded (which clears the cancel request).
    virtual void closeWelcome() = 0;
    // Not waited for; a mouse press on it requests the cancel.
    virtual void showGoodBye() = 0;
    virtual void showMainWindow() = 0;
    // Gives Download the focus when it is enabled.
    virtual void focusDownload() = 0;
    // Asks the main window to close, which runs the shut-down.
    virtual void closeMainWindow() = 0;
    // Every window of the program, the good-bye screen among them.
    virtual void unloadWindows() = 0;
    // False when no one sees the windows (no display): the welcome and good-bye screens and their
    // waits are left out, which would only hold a scripted run up.
    virtual bool hasDisplay() const = 0;
};

} // namespace plclink
