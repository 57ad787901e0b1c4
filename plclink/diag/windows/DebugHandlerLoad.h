// Loading a breakpoint or trace handler: a binary file chosen by the user, downloaded to the
// handlers' fixed range.
#pragma once
#include "plclink/link/serial/LinkContext.h"

#include <functional>

class QWidget;

namespace plclink::diag {

// What the handlers' buttons run: nothing while gBusy is set already; else the step on an operation's
// link under gBusy, the binary range set to the handlers' range first.
void RunOnHandlerRange(const std::function<void(LinkContext&)>& step);

// Under gBusy (nothing while it is set already). withoutCrc: the handler goes without CRC checks,
// "With CRC" unchecked for the load and checked again afterwards when it was.
void LoadDebugHandler(QWidget* owner, bool withoutCrc);

} // namespace plclink::diag
