// The bootstrap runs: loader steps 1 to 3, then step 4, which programs the file it is given into the
// controller's flash or, in a command run, executes one command word of the flash programmer.
#pragma once
#include "plclink/image/bootstrap/LoaderSteps.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <string>

namespace plclink {

// Whether a command run is in progress and its command word (gBootstrapCmdActive, gBootstrapCmdWord)
// are the image layer's shared state.

// True only when the flash was programmed with the lines of programFile. A step without its file
// name warns and fails.
bool BootstrapDownload(LinkContext& link, const std::string& programFile);
// True when the run ended with step result 0 or 1.
bool BootstrapCommandRun(LinkContext& link, const std::string& word);
LoaderStepResult RunLoaderStep4(LinkContext& link, const std::string& programFile);

// What the hardware test shows of an answer: the bytes behind the echo of word + "!", at most 7
// (9 in variant 3).
ByteArray HardwareTestResultBytes(LinkContext& link, ByteView answer, const std::string& word);

} // namespace plclink
