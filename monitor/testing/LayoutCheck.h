// The layout of a window as the operator sees it: every visible control inside its parent, no
// two sibling controls overlapping (a picture or see-through frame below the controls on it
// aside), every text fitting its control in its font (captions may wrap at their words in a control
// tall enough, texts from the data model stay on one line).
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace monitor::test {

// One line for each fault among the visible widgets below root (root itself included), naming
// the widgets by class, object name and text; empty when there is none. The insides of list,
// chart and other scrolled views are theirs and not looked at.
std::vector<std::string> layoutFaults(const QWidget& root);

} // namespace monitor::test
