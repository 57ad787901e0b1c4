// Small helpers the settings dialogs build their controls with.
#pragma once
#include <QString>

#include <string>

namespace plclink {

// The control, named as the window's code refers to it.
template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

inline QString q(const std::string& text) { return QString::fromStdString(text); }

} // namespace plclink
