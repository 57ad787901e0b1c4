// The main window's menu check marks, entry visibilities and button tool tips, drawn from the state
// that they show.
#pragma once
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

// Redraws what shows `shown`. The protocol menus: the variant's marks, and for variants 1..3 the
// entries each variant and the service switches show; always the two bootstrap marks. The tool tips:
// with gShowToolTips the five command buttons' and the list-file window's three coverage buttons',
// otherwise all eight cleared.
void ShowState(WindowControls& window, ShownState shown);

} // namespace plclink
