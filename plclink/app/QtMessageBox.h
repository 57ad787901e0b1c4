// The platform's message box on Qt: buttons and icon from the style code, the pressed button as result code.
#pragma once
#include <string>

class QWidget;

namespace plclink::app {

int showMessageBox(QWidget* parent, const std::string& text, int style, const std::string& title);

} // namespace plclink::app
