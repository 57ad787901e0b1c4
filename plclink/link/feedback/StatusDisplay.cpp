/*
 * Drives the status text, the progress bar, its counter and the busy look of the window behind a
 * Feedback. Transfer steps enter through showTransferProgress, which drops those that do not fit
 * the last accepted step and turns the others into status, progress and timer calls. The same
 * progress calls feed a shared report, whose lines go to the window's dialogs. The counters and
 * the report are file-wide, so every Feedback shares them, and each window service is tested for
 * null before use.
 */
#include "plclink/link/feedback/StatusDisplay.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/ProgressReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace plclink {

namespace {

constexpr std::size_t kStatusChars = 55;
constexpr char kCommandExit[] = "Exit";

float s_busyCounter = 0;
// Only accepted steps are recorded here, so a refused one has no influence on what may follow.
std::uint8_t s_lastStep = 0;
std::int64_t s_transferTotal = 0;
// A failure shown in the status bar, which the steps that clear their own texts leave standing.
bool s_failureShown = false;
// The progress and the operation's bytes and time as told without a display.
ProgressReport s_report;

const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   s_busyCounter = 0;
                                   s_lastStep = 0;
                                   s_transferTotal = 0;
                                   s_failureShown = false;
                                   s_report = ProgressReport();
                               }};

std::int32_t clampToLong(std::int64_t value)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Decides from the last accepted step whether this one may follow. An erase end needs an erase
// start before it, a load start needs a positive count and is refused while a load is advancing,
// and an end needs a load start or an advance before it.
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

std::uint32_t nowMs(const Feedback& feedback)
{
    const WindowEventLoop* loop = feedback.eventLoop();
    return loop ? loop->clock().nowMs() : 0;
}

void tellProgress(Feedback& feedback, const std::optional<std::string>& line, bool last)
{
    if (WindowDialogs* window = feedback.dialogs(); window && line)
        window->tellProgressWithoutDisplay(*line, last);
}

} // namespace

std::string NumberWithSignPlace(double value)
{
    std::ostringstream text;
    // Whole numbers below 1e15 go through an integer, because the stream's default six digits
    // would turn 1234567 into 1.23457e+06. The limit also keeps the cast within range.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        text << static_cast<long long>(value);
    else
        text << value;
    std::string shown = value < 0 ? std::string() : std::string(" ");
    shown += text.str();
    return shown;
}

void Feedback::showStatus(const std::string& text)
{
    // An empty text is how a finished step clears its own message, so it must not wipe out a
    // failure; any other text replaces the failure and lifts the protection.
    if (text.empty() && s_failureShown)
        return;
    s_failureShown = false;
    if (WindowStatusBar* window = statusBar())
        window->setStatusText(CharCount(text) > kStatusChars ? MidChars(text, 1, kStatusChars) + " ... " : text);
}

void Feedback::showFailureStatus(const std::string& text)
{
    showStatus(text);
    s_failureShown = true;
}

void Feedback::enableCommandButtons(bool enabled)
{
    if (WindowControls* window = controls()) {
        window->setCommandButtonsEnabled(enabled);
        window->setCancelEnabled(enabled);
    }
}

void Feedback::showBusyState(bool busy)
{
    if (busy)
        s_report.beginOperation(nowMs(*this));
    enableCommandButtons(!busy);
    if (WindowControls* window = controls()) {
        // enableCommandButtons has just switched Cancel along with the other buttons. It has to be
        // enabled again after that call, or a running operation could not be cancelled.
        window->setCancelEnabled(true);
        window->setCancelCaption(busy ? controls::Cancel : kCommandExit);
    }
    if (CancelRequest* cancel = FollowedCancelRequest(); busy && cancel)
        cancel->clear();
}

void Feedback::showProgress(std::int32_t maximum)
{
    // The former bar's closing line has to be fetched before beginTransfer, which ends an open
    // transfer itself and discards the line.
    tellProgress(*this, s_report.endTransfer(), true);
    s_report.beginTransfer(maximum, nowMs(*this));
    if (WindowStatusBar* window = statusBar()) {
        window->setProgressMaximum(static_cast<float>(maximum));
        window->setProgressValue(0);
        window->setProgressVisible(true);
        window->setCounterVisible(true);
        window->setCounterText("");
    }
}

void Feedback::hideProgress()
{
    tellProgress(*this, s_report.endTransfer(), true);
    if (WindowStatusBar* window = statusBar()) {
        window->setProgressValue(0);
        window->setProgressVisible(false);
        window->setCounterText("");
    }
}

void Feedback::updateProgress(std::int32_t position, std::int32_t shown)
{
    tellProgress(*this, s_report.advance(position, nowMs(*this)), false);
    WindowStatusBar* window = statusBar();
    if (!window)
        return;
    const float maximum = window->progressMaximum();
    if (static_cast<float>(position) <= maximum) {
        window->setProgressValue(static_cast<float>(position));
        window->setCounterText(NumberWithSignPlace(shown));
    } else {
        // Past the end both the bar and the counter stand at the maximum and `shown` is ignored:
        // position 6000 of 5000 shows " 5000".
        window->setProgressValue(maximum);
        window->setCounterText(NumberWithSignPlace(maximum));
    }
}

void Feedback::stepBusyProgress(bool restart)
{
    WindowStatusBar* window = statusBar();
    if (!window)
        return;
    const float maximum = window->progressMaximum();
    if (restart)
        s_busyCounter = maximum;
    // Counts down and starts again from the maximum after 0. With a maximum of 40, a restart shows
    // 39 at once, while a counter still at 0 shows 40 first.
    s_busyCounter = s_busyCounter <= 0 ? maximum : s_busyCounter - 1;
    window->setProgressValue(s_busyCounter);
}

std::string Feedback::operationSummary() const { return s_report.operationSummary(nowMs(*this)); }

void PlaceCounterInStatusBar()
{
    if (WindowStatusBar* window = InstalledFeedback().statusBar()) {
        window->placeInStatusBar(StatusBarControl::Counter);
        window->setCounterText("");
        window->setCounterVisible(true);
    }
}

void PlaceProgressBarInStatusBar()
{
    if (WindowStatusBar* window = InstalledFeedback().statusBar()) {
        window->placeInStatusBar(StatusBarControl::ProgressBar1);
        window->setProgressValue(0);
        window->setProgressVisible(true);
    }
}

void Feedback::showTransferProgress(ProtocolVariant variant, std::uint8_t step, std::int32_t count,
                                    const std::string& text)
{
    if (!acceptStep(variant, step, count))
        return;
    s_lastStep = step;
    switch (step) {
    case psEraseStart:
        stopBusyTimer();
        showStatus("Erasing Flash Memory");
        showProgress(40);
        // Comes after showProgress, which sets the maximum that the countdown starts from and puts
        // the bar at 0. From here on Timer3 makes the steps, one every 20 ms.
        stepBusyProgress(false);
        startBusyTimer(20);
        break;
    case psEraseEnd:
        // The timer stops before the bar is hidden, so that no later tick gives the hidden bar a
        // value again.
        stopBusyTimer();
        hideProgress();
        showStatus("");
        break;
    case psLoadStart:
        s_transferTotal = 0;
        showProgress(count);
        showStatus("Loading" + NumberWithSignPlace(count) + " Bytes  " + text);
        break;
    case psAdvance:
        // Each advance brings only the bytes added since the last one. The sum is kept in 64 bits
        // and clamped for display, so a large total cannot overflow.
        s_transferTotal += count;
        updateProgress(clampToLong(s_transferTotal), clampToLong(s_transferTotal));
        break;
    case psEnd:
        hideProgress();
        showStatus("");
        break;
    }
}

} // namespace plclink
