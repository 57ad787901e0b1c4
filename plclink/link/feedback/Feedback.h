// What the link, the transfers and the operations tell whoever runs them, so that they report to an
// object rather than reach for a window: the program's window, standard error without a display, or a
// test's record.
#pragma once

namespace plclink {

// A part of the settings and state that the window shows. Each names what today's code redraws after
// that change and nothing more, since the other marks may stand as the user left them.
enum class ShownState {
    Interface,        // the interface marks
    ProtocolMenus,    // the variant's marks, the entries the variant and the service switches show, the bootstrap marks
    ToolTips,         // the command and coverage buttons' tips, after gShowToolTips
    WithCrcMark,      // "With CRC" alone
    CrcChoice,        // "With CRC" and "No CRC"
    ShowCommandsMark, // "Show Command Processing"
    AskBeforeDownloadMark,
    WelcomeGoodByeMark,
    ToolTipsMark,
    H86LineLengthMark, // "32 Bytes H86 Record Length"
};

class Feedback {
public:
    virtual ~Feedback() = default;

    // The state that `shown` names has changed; a form with a window redraws what shows it.
    virtual void stateChanged(ShownState shown) = 0;
};

// Shows nothing: runs without a window.
class SilentFeedback : public Feedback {
public:
    void stateChanged(ShownState) override {}
};

// The feedback of the running program until each caller is handed its own; nullptr puts the silent
// one back.
void InstallFeedback(Feedback* feedback);
Feedback& InstalledFeedback();
// InstalledFeedback().stateChanged(shown).
void StateChanged(ShownState shown);

} // namespace plclink
