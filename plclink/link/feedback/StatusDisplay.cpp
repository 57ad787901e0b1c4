#include "plclink/link/feedback/StatusDisplay.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/Waits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace plclink {

namespace {

constexpr std::size_t kStatusChars = 55;
constexpr char kCommandExit[] = "Exit";

float s_busyCounter = 0;
std::uint8_t s_lastStep = 0;
std::int64_t s_transferTotal = 0;
// A failure shown in the status bar, which the steps that clear their own texts leave standing.
bool s_failureShown = false;

const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   s_busyCounter = 0;
                                   s_lastStep = 0;
                                   s_transferTotal = 0;
                                   s_failureShown = false;
                               }};

std::int32_t clampToLong(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool acceptStep(ProtocolVariant variant, std::uint8_t step, std::int32_t count)
{
    switch (step) {
    case psEraseStart: return s_lastStep != psEraseStart && variant == pvTricore;
    case psEraseEnd: return s_lastStep == psEraseStart && variant == pvTricore;
    case psLoadStart: return s_lastStep != psAdvance && count > 0;
    case psAdvance: return s_lastStep >= psEraseEnd;
    case psEnd: return s_lastStep == psLoadStart || s_lastStep == psAdvance;
    default: return false;
    }
}

} // namespace

std::string NumberWithSignPlace(double value)
{
    std::ostringstream text;
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        text << static_cast<long long>(value);
    else
        text << value;
    std::string shown = value < 0 ? std::string() : std::string(" ");
    shown += text.str();
    return shown;
}

void ShowStatus(const std::string& text)
{
    if (text.empty() && s_failureShown)
        return;
    s_failureShown = false;
    if (WindowStatusBar* window = MainStatusBar())
        window->setStatusText(CharCount(text) > kStatusChars ? MidChars(text, 1, kStatusChars) + " ... " : text);
}

void ShowFailureStatus(const std::string& text)
{
    ShowStatus(text);
    s_failureShown = true;
}

void EnableCommandButtons(bool enabled)
{
    if (WindowControls* window = MainControls()) {
        window->setCommandButtonsEnabled(enabled);
        window->setCancelEnabled(enabled);
    }
}

void SetBusyState(bool busy)
{
    gBusy = busy;
    EnableCommandButtons(!busy);
    if (WindowControls* window = MainControls()) {
        window->setCancelEnabled(true);
        window->setCancelCaption(busy ? controls::Cancel : kCommandExit);
    }
    if (CancelRequest* cancel = FollowedCancelRequest(); busy && cancel)
        cancel->clear();
}

void ShowProgress(std::int32_t maximum)
{
    if (WindowStatusBar* window = MainStatusBar()) {
        window->setProgressMaximum(static_cast<float>(maximum));
        window->setProgressValue(0);
        window->setProgressVisible(true);
        window->setCounterVisible(true);
        window->setCounterText("");
    }
}

void HideProgress()
{
    if (WindowStatusBar* window = MainStatusBar()) {
        window->setProgressValue(0);
        window->setProgressVisible(false);
        window->setCounterText("");
    }
}

void UpdateProgress(std::int32_t position, std::int32_t shown)
{
    WindowStatusBar* window = MainStatusBar();
    if (!window)
        return;
    const float maximum = window->progressMaximum();
    if (static_cast<float>(position) <= maximum) {
        window->setProgressValue(static_cast<float>(position));
        window->setCounterText(NumberWithSignPlace(shown));
    } else {
        window->setProgressValue(maximum);
        window->setCounterText(NumberWithSignPlace(maximum));
    }
}

void StepBusyProgress(bool restart)
{
    WindowStatusBar* window = MainStatusBar();
    if (!window)
        return;
    const float maximum = window->progressMaximum();
    if (restart)
        s_busyCounter = maximum;
    s_busyCounter = s_busyCounter <= 0 ? maximum : s_busyCounter - 1;
    window->setProgressValue(s_busyCounter);
}

void PlaceCounterInStatusBar()
{
    if (WindowStatusBar* window = MainStatusBar()) {
        window->placeInStatusBar(StatusBarControl::Counter);
        window->setCounterText("");
        window->setCounterVisible(true);
    }
}

void PlaceProgressBarInStatusBar()
{
    if (WindowStatusBar* window = MainStatusBar()) {
        window->placeInStatusBar(StatusBarControl::ProgressBar1);
        window->setProgressValue(0);
        window->setProgressVisible(true);
    }
}

void ShowTransferProgress(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text)
{
    if (!acceptStep(variant, step, count))
        return;
    s_lastStep = step;
    switch (step) {
    case psEraseStart:
        StopBusyTimer();
        ShowStatus("Erasing Flash Memory");
        ShowProgress(40);
        StepBusyProgress(false);
        StartBusyTimer(20);
        break;
    case psEraseEnd:
        StopBusyTimer();
        HideProgress();
        ShowStatus("");
        break;
    case psLoadStart:
        s_transferTotal = 0;
        ShowProgress(count);
        ShowStatus("Loading" + NumberWithSignPlace(count) + " Bytes  " + text);
        break;
    case psAdvance:
        s_transferTotal += count;
        UpdateProgress(clampToLong(s_transferTotal), clampToLong(s_transferTotal));
        break;
    case psEnd:
        HideProgress();
        ShowStatus("");
        break;
    }
}

} // namespace plclink
