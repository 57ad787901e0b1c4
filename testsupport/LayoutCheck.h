// Whether a window is laid out for a person to read: every visible control inside the room its
// parent gives it, no two visible controls of one parent over each other (unless the lower one is a
// backdrop that controls lie on by design), and every text whole in its control. What counts as a
// control's text, its room and a backdrop depends on the program's own controls, so each program
// gives its rules.
#pragma once
#include <QRect>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace testsupport {

struct LayoutRules {
    // The faults of a control's own text (caption, value); none for a control without one.
    std::function<void(const QWidget&, std::vector<std::string>&)> textFaults;
    // A control whose inner parts Qt lays out (or the control draws) itself: not walked into.
    std::function<bool(const QWidget&)> opaque;
    // A picture or see-through frame that the controls above it lie on by design.
    std::function<bool(const QWidget&)> backdrop;
    // Where a parent's controls must lie; empty: the parent's own rectangle.
    std::function<QRect(const QWidget&)> childRoom;
    // How a fault names a control.
    std::function<std::string(const QWidget&)> name;
};

// The faults of the window below root (root included) as it is shown now, one text each; none
// when its layout is right.
std::vector<std::string> LayoutFaults(const QWidget& root, const LayoutRules& rules);

// "(x,y wxh)", for the faults' texts.
std::string RectText(const QRect& r);

} // namespace testsupport
