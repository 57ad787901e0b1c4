// The platform's message box on Qt: buttons and icon from the style code, the pressed button as result code.
#pragma once
#include <string>

class QWidget;

namespace plclink::app {

// Without a display (the offscreen or minimal platform) no one can answer a box: it writes its text,
// behind its title unless that is the program's, to standard error and gives an answer at once, so an unattended run goes on to its end.
// The answer is gAutoAnswer when that is one of its buttons; else a box of one button gives that
// button, and a question the answer that changes nothing (No, else Cancel): it says that the question
// needed /AUTOANSWER and sets gUnansweredQuestion, which fails the run.
int showMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title);

// For a process that answers its boxes from inside (a test that clicks them): they are shown also
// without a display.
void AnswerBoxesInProcess();

// No one sees the program's windows: the offscreen or minimal platform, unless the process answers
// its boxes itself.
bool RunsWithoutDisplay();

// Without a display, "PlcLink: " and the text on standard error; nothing with one.
void WriteWithoutDisplay(const std::string& text);
// The same for a progress line: on a terminal the next one rewrites it in place, until the last.
void WriteProgressWithoutDisplay(const std::string& text, bool last);

} // namespace plclink::app
