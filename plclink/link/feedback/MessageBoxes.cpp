#include "plclink/link/feedback/MessageBoxes.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <utility>

namespace plclink {

namespace {

constexpr std::pair<const char*, int> kAutoAnswers[] = {
    {"OK", mbOK}, {"CANCEL", mbCancel}, {"RETRY", mbRetry}, {"IGNORE", mbIgnore}, {"YES", mbYes}, {"NO", mbNo},
};

CancelRequest* s_cancel = nullptr;
// The boxes shown and the outcomes told in their place, so that a command run can tell an action
// that said nothing of how it ended.
std::size_t s_outcomes = 0;
const ModuleStateReset s_reset{StateLayer::Link, [] { s_outcomes = 0; }};

bool cancelRequested() { return s_cancel && s_cancel->requested(); }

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

// The box's first line, what the operation moved and took, then its further lines.
std::string withSummary(const std::string& text, const std::string& summary)
{
    const std::size_t lineEnd = text.find_first_of("\r\n");
    std::string line = text.substr(0, lineEnd) + " (" + summary + ")";
    if (lineEnd == std::string::npos)
        return line;
    std::string rest = oneLine(text.substr(lineEnd));
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    return rest.empty() ? line : line + ": " + rest;
}

} // namespace

void FollowCancelRequest(CancelRequest* cancel) { s_cancel = cancel; }

std::size_t Feedback::outcomesTold() const { return s_outcomes; }
CancelRequest* FollowedCancelRequest() { return s_cancel; }

std::string Feedback::showWarning(const std::string& text)
{
    if (cancelRequested())
        return {};
    return std::to_string(showBox(text, vbExclamation | vbOKOnly, kAppTitle));
}

std::string Feedback::showInfo(const std::string& text)
{
    // A command run shows no box; without a display a line says how its action ended.
    if (gActionCommand) {
        ++s_outcomes;
        tellWithoutDisplay(withSummary(text, operationSummary()));
        return {};
    }
    return std::to_string(showBox(text, vbOKOnly, kAppTitle));
}

int Feedback::askUser(const std::string& text, int buttons)
{
    if (cancelRequested())
        return mbNone;
    if (gAutoAnswer != mbNone) {
        // The preset decides for the user: a run without a display says what it decided, and a run
        // that a No ends names the question that ended it.
        tellWithoutDisplay("the question \"" + oneLine(text) + "\" was answered " + AutoAnswerWord(gAutoAnswer) +
                           " by /AUTOANSWER");
        return gAutoAnswer;
    }
    return showBox(text, buttons, kAppTitle);
}

int Feedback::askQuestion(const std::string& text, const std::string& title)
{
    return showBox(text, vbYesNo | vbQuestion, title);
}

int Feedback::showBox(const std::string& text, int style, const std::string& title)
{
    ++s_outcomes;
    WindowDialogs* window = dialogs();
    return window ? window->messageBox(text, style, title) : mbNone;
}

void ShowBytes(Feedback& feedback, ByteView bytes)
{
    std::string list;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 16 == 0)
            list += '\n';
        list += FormatHex(bytes[i], 2) + " ";
    }
    feedback.showBox(list, vbOKOnly, kAppTitle);
}

void Feedback::tellWithoutDisplay(const std::string& text)
{
    if (WindowDialogs* window = dialogs())
        window->tellWithoutDisplay(text);
}

void Feedback::tellLongWait(const std::string& what, std::uint32_t upToMs)
{
    if (upToMs > kToldWaitMs)
        tellWithoutDisplay(what + " may take up to " + std::to_string((upToMs + 999) / 1000) + " s");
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
