// The platform's message box on Qt: buttons and icon from the style code, the pressed button as result code.
#pragma once
#include <string>

class QWidget;

namespace plclink::app {

// Without a display (the offscreen or minimal platform) no one can answer a box: it writes its title
// and text to standard error and gives its default button at once (its first one, or gAutoAnswer
// when that is one of its buttons), so an unattended run goes on to its end.
int showMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title);

// For a process that answers its boxes from inside (a test that clicks them): they are shown also
// without a display.
void AnswerBoxesInProcess();

} // namespace plclink::app
