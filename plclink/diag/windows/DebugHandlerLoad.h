// Loading a breakpoint or trace handler: a binary file chosen by the user, downloaded to the
// handlers' fixed range.
#pragma once
#include "plclink/link/context/LinkContext.h"

#include <functional>

class QWidget;

namespace plclink::diag {

// What the handlers' buttons run: nothing while an operation runs; else the step on an operation of its
// own, the binary range set to the handlers' range first.
void RunOnHandlerRange(const std::function<void(LinkContext&)>& step);

// An operation of its own (nothing while one runs), busy until the handler is loaded. withoutCrc: the
// handler goes without CRC checks, "With CRC" unchecked for the load and checked again afterwards when
// it was.
void LoadDebugHandler(QWidget* owner, bool withoutCrc);

} // namespace plclink::diag
