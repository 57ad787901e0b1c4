// The main window's parts that only its start and its end use: the welcome and good-bye screens,
// showing and closing the window, and the other windows it unloads at the end.
#pragma once

namespace plclink {

class LifecycleWindow {
public:
    virtual ~LifecycleWindow() = default;

    // The about box without its OK button, not waited for.
    virtual void showWelcome() = 0;
    // The OK button back and the box unloaded (which clears gCancel).
    virtual void closeWelcome() = 0;
    // Not waited for; a mouse press on it sets gCancel.
    virtual void showGoodBye() = 0;
    virtual void showMainWindow() = 0;
    // Gives Download the focus when it is enabled.
    virtual void focusDownload() = 0;
    // Asks the main window to close, which runs the shut-down.
    virtual void closeMainWindow() = 0;
    // Every window of the program, the good-bye screen among them.
    virtual void unloadWindows() = 0;
    // False without a display (the offscreen or minimal platform): no one can use the window.
    virtual bool hasDisplay() const = 0;
};

} // namespace plclink
