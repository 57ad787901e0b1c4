// Loading a breakpoint or trace handler: a binary file chosen by the user, downloaded to the
// handlers' fixed range.
#pragma once

class QWidget;

namespace plclink::diag {

// Under gBusy (nothing while it is set already). withoutCrc: the handler goes without CRC checks,
// "With CRC" unchecked for the load and checked again afterwards when it was.
void LoadDebugHandler(QWidget* owner, bool withoutCrc);

} // namespace plclink::diag
