/*
 * Passes the download's progress calls on to the feedback's status bar; ShownAreaLabel stands
 * apart and only reads the memory map flag.
 */
#include "plclink/image/transfer/DownloadProgress.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {
namespace {

constexpr std::int32_t kBusyAnimationSteps = 40;
constexpr std::uint32_t kBusyAnimationStepMs = 20;

} // namespace

void FeedbackProgress::showStatus(const std::string& text) { m_feedback.showStatus(text); }

void FeedbackProgress::startBusyAnimation()
{
    m_feedback.showProgress(kBusyAnimationSteps);
    // The bar gets its 40 steps first, so that this step and the timer's start find a bar of that
    // length.
    m_feedback.stepBusyProgress(true);
    m_feedback.startBusyTimer(kBusyAnimationStepMs);
}

// Leaves the bar up; a program stream in variant 3 longer than 256 bytes can call this twice.
void FeedbackProgress::stopBusyAnimation() { m_feedback.stopBusyTimer(); }
void FeedbackProgress::showBar(std::int32_t maximum) { m_feedback.showProgress(maximum); }
void FeedbackProgress::updateBar(std::int32_t bytes) { m_feedback.updateProgress(bytes, bytes); }
void FeedbackProgress::hideBar() { m_feedback.hideProgress(); }

void FeedbackProgress::transferStep(ProtocolVariant variant, std::uint8_t step, std::int32_t count,
                                    const std::string& text)
{
    m_feedback.showTransferProgress(variant, step, count, text);
}

std::string ShownAreaLabel(const char* label) { return gMemoryMapValid ? std::string(label) : std::string(); }

} // namespace plclink
