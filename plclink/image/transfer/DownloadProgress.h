// What the download engine shows while it sends: the status text, the bar and counter of the program
// stream with its busy animation, and the transfer progress steps of the data areas and the boot project.
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"

#include <cstdint>
#include <string>

namespace plclink {

class DownloadProgress {
public:
    virtual ~DownloadProgress() = default;
    virtual void showStatus(const std::string& text) = 0;
    // The bar moves on its own while the controller erases, until it is stopped or shown anew.
    virtual void startBusyAnimation() = 0;
    virtual void stopBusyAnimation() = 0;
    virtual void showBar(std::int32_t maximum) = 0;
    // The bar and the counter at the number of bytes taken.
    virtual void updateBar(std::int32_t bytes) = 0;
    virtual void hideBar() = 0;
    // One step of the transfer progress display (ProgressStep codes) in the link's variant.
    virtual void transferStep(ProtocolVariant variant, std::uint8_t step, std::int32_t count,
                              const std::string& text) = 0;
};

// The status bar of the feedback: its status text, progress bar and counter.
class FeedbackProgress final : public DownloadProgress {
public:
    explicit FeedbackProgress(Feedback& feedback) : m_feedback(feedback) {}
    void showStatus(const std::string& text) override;
    void startBusyAnimation() override;
    void stopBusyAnimation() override;
    void showBar(std::int32_t maximum) override;
    void updateBar(std::int32_t bytes) override;
    void hideBar() override;
    void transferStep(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text) override;

private:
    Feedback& m_feedback;
};

// The name a progress line gives an area: none while the controller's memory map is not known.
std::string ShownAreaLabel(const char* label);

} // namespace plclink
