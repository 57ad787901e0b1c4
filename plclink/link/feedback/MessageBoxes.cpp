#include "plclink/link/feedback/MessageBoxes.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <utility>

namespace plclink {

namespace {

constexpr std::pair<const char*, int> kAutoAnswers[] = {
    {"OK", mbOK}, {"CANCEL", mbCancel}, {"RETRY", mbRetry}, {"IGNORE", mbIgnore}, {"YES", mbYes}, {"NO", mbNo},
};

CancelRequest* s_cancel = nullptr;

bool cancelRequested() { return s_cancel && s_cancel->requested(); }

int show(const std::string& text, int style)
{
    WindowDialogs* window = MainDialogs();
    return window ? window->messageBox(text, style, kAppTitle) : mbNone;
}

// A box's lines as one, for a line of standard error.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        const bool breaks = c == '\r' || c == '\n';
        if (!breaks)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

} // namespace

void FollowCancelRequest(CancelRequest* cancel) { s_cancel = cancel; }
CancelRequest* FollowedCancelRequest() { return s_cancel; }

std::string ShowWarning(const std::string& text)
{
    if (cancelRequested())
        return {};
    return std::to_string(show(text, vbExclamation | vbOKOnly));
}

std::string ShowInfo(const std::string& text)
{
    if (gActionCommand)
        return {};
    return std::to_string(show(text, vbOKOnly));
}

int AskUser(const std::string& text, int buttons)
{
    if (cancelRequested())
        return mbNone;
    if (gAutoAnswer != mbNone) {
        // The preset decides for the user: a run without a display says what it decided, and a run
        // that a No ends names the question that ended it.
        TellWithoutDisplay("the question \"" + oneLine(text) + "\" was answered " + AutoAnswerWord(gAutoAnswer) +
                           " by /AUTOANSWER");
        return gAutoAnswer;
    }
    return show(text, buttons);
}

int AskQuestion(const std::string& text, const std::string& title)
{
    WindowDialogs* dialogs = MainDialogs();
    return dialogs ? dialogs->messageBox(text, vbYesNo | vbQuestion, title) : mbNone;
}

void ShowBytes(ByteView bytes)
{
    std::string list;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 16 == 0)
            list += '\n';
        list += FormatHex(bytes[i], 2) + " ";
    }
    show(list, vbOKOnly);
}

void TellWithoutDisplay(const std::string& text)
{
    if (WindowDialogs* dialogs = MainDialogs())
        dialogs->tellWithoutDisplay(text);
}

void TellLongWait(const std::string& what, std::uint32_t upToMs)
{
    if (upToMs > kToldWaitMs)
        TellWithoutDisplay(what + " may take up to " + std::to_string((upToMs + 999) / 1000) + " s");
}

int AutoAnswerFromWord(const std::string& word)
{
    for (const auto& [name, code] : kAutoAnswers)
        if (word == name)
            return code;
    return mbNone;
}

std::string AutoAnswerWord(int answer)
{
    for (const auto& [name, code] : kAutoAnswers)
        if (answer == code)
            return name;
    return {};
}

} // namespace plclink
