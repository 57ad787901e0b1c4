// Linked into the test programs that answer PlcLink's message boxes themselves, from a timer as a
// user would: there a box is shown even without a display, instead of being told on standard error.
#include "plclink/window/QtMessageBox.h"

namespace {
[[maybe_unused]] const bool kBoxesAnsweredInProcess = (plclink::app::AnswerBoxesInProcess(), true);
} // namespace
