// Status text, busy state of the command buttons, and the progress bar and counter in the status bar.
#pragma once

#include "plclink/link/base/LinkState.h"

#include <cstdint>
#include <string>

namespace plclink {

// A text longer than 55 characters shows its first 55 followed by " ... ". An empty text leaves a
// failure standing.
void ShowStatus(const std::string& text);
// What failed, shown until the next text that is not empty replaces it.
void ShowFailureStatus(const std::string& text);
// True: gBusy, the six command buttons off, Cancel on with "Cancel", the cancel request cleared.
// False: gBusy cleared, buttons and Cancel on, Cancel reads "Exit"; the cancel request stays as it is.
void SetBusyState(bool busy);
void EnableCommandButtons(bool enabled);

void ShowProgress(std::int32_t maximum);
void HideProgress();
// Beyond the maximum the bar and the counter show the maximum.
void UpdateProgress(std::int32_t position, std::int32_t shown);
// The busy animation: maximum-1 down to 0, then the maximum again.
void StepBusyProgress(bool restart);
void PlaceCounterInStatusBar();
void PlaceProgressBarInStatusBar();
// The progress display of transfers, driven by ProgressStep codes; a step out of order changes nothing,
// and the erase shows only in variant 3.
void ShowTransferProgress(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text);

// The number as text with a place for its sign: " 5", "-5".
std::string NumberWithSignPlace(double value);

} // namespace plclink
