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

int show(const std::string& text, int style)
{
    WindowDialogs* window = MainDialogs();
    return window ? window->messageBox(text, style, kAppTitle) : mbNone;
}

} // namespace

std::string ShowWarning(const std::string& text)
{
    if (gCancel)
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
    if (gCancel)
        return mbNone;
    if (gAutoAnswer != mbNone)
        return gAutoAnswer;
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
