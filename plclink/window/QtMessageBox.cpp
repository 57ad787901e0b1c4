#include "plclink/window/QtMessageBox.h"

#include "plclink/image/files/H86Lines.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plclink::app {

namespace {

using Buttons = std::vector<std::pair<QMessageBox::StandardButton, int>>;

Buttons buttonsOf(int style)
{
    switch (style & 0x0F) {
    case vbOKCancel: return {{QMessageBox::Ok, mbOK}, {QMessageBox::Cancel, mbCancel}};
    case vbAbortRetryIgnore:
        return {{QMessageBox::Abort, mbAbort}, {QMessageBox::Retry, mbRetry}, {QMessageBox::Ignore, mbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, mbYes}, {QMessageBox::No, mbNo}, {QMessageBox::Cancel, mbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, mbYes}, {QMessageBox::No, mbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, mbRetry}, {QMessageBox::Cancel, mbCancel}};
    default: return {{QMessageBox::Ok, mbOK}};
    }
}

QMessageBox::Icon iconOf(int style)
{
    switch (style & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Closing the box answers Cancel where there is one, else No, else its only button; never Yes.
std::pair<QMessageBox::StandardButton, int> escapeOf(const Buttons& buttons)
{
    for (const int wanted : {mbCancel, mbNo})
        for (const auto& b : buttons)
            if (b.second == wanted)
                return b;
    return buttons.front();
}

bool g_answeredInProcess = false;
constexpr char kLinePrefix[] = "PlcLink: ";
// A progress line on a terminal that the next one rewrites, still without its line end.
bool g_progressLineOpen = false;
// The progress line written last, which a transfer's last line may repeat.
std::string g_progressLine;

void writeLine(const std::string& text)
{
    if (g_progressLineOpen)
        std::fputc('\n', stderr);
    g_progressLineOpen = false;
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// "PlcLink: first line", behind the box's title unless that is the program's, the further lines
// indented below it; the texts end their lines Windows' way, or with a lone CR.
void writeToStandardError(const std::string& text, const std::string& title)
{
    std::string message = "PlcLink:";
    if (title != kAppTitle)
        message += " " + title + ":";
    const char* indent = " ";
    for (const std::string_view line : SplitLines(text)) {
        if (!line.empty())
            message.append(indent).append(line);
        message += '\n';
        indent = "  ";
    }
    if (text.empty())
        message += '\n';
    writeLine(message);
}

// A question no one is there to answer must not go ahead: it takes the answer that changes nothing
// and fails the run, which the preset answer would have carried.
int unansweredQuestion(const Buttons& buttons)
{
    std::string words;
    for (const auto& b : buttons)
        if (const std::string word = AutoAnswerWord(b.second); !word.empty())
            words += (words.empty() ? "/AUTOANSWER=" : " or /AUTOANSWER=") + word;
    const int answer = escapeOf(buttons).second;
    const std::string taken = AutoAnswerWord(answer);
    WriteWithoutDisplay("the question above needs an answer, which " + words + " gives; " +
                        (taken.empty() ? std::string() : "taken as " + taken + ", ") + "the run fails");
    gUnansweredQuestion = true;
    return answer;
}

int answerWithoutDisplay(const Buttons& buttons)
{
    for (const auto& b : buttons)
        if (gAutoAnswer != mbNone && b.second == gAutoAnswer)
            return b.second;
    if (buttons.size() == 1)
        return buttons.front().second;
    return unansweredQuestion(buttons);
}

} // namespace

void AnswerBoxesInProcess() { g_answeredInProcess = true; }

bool RunsWithoutDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return !g_answeredInProcess && (platform == "offscreen" || platform == "minimal");
}

void WriteWithoutDisplay(const std::string& text)
{
    if (RunsWithoutDisplay())
        writeLine(kLinePrefix + text + "\n");
}

void WriteProgressWithoutDisplay(const std::string& text, bool last)
{
    if (!RunsWithoutDisplay())
        return;
    const bool repeated = std::exchange(g_progressLine, last ? std::string() : text) == text;
    if (!::isatty(::fileno(stderr))) {
        if (!repeated)
            writeLine(kLinePrefix + text + "\n");
        return;
    }
    // The counts only grow, so each line covers the one it rewrites.
    std::fputs(("\r" + std::string(kLinePrefix) + text + (last ? "\n" : "")).c_str(), stderr);
    std::fflush(stderr);
    g_progressLineOpen = !last;
}

int showMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title)
{
    if (RunsWithoutDisplay()) {
        writeToStandardError(text, title);
        return answerWithoutDisplay(buttonsOf(style));
    }
    QMessageBox box(iconOf(style), QString::fromStdString(title), QString::fromStdString(text), QMessageBox::NoButton,
                    parent);
    const Buttons buttons = buttonsOf(style);
    for (const auto& [button, code] : buttons)
        box.addButton(button);
    box.setEscapeButton(escapeOf(buttons).first);
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& [button, code] : buttons)
        if (button == pressed)
            return code;
    return escapeOf(buttons).second;
}

} // namespace plclink::app
