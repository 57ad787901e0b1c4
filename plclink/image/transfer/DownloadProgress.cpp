#include "plclink/image/transfer/DownloadProgress.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/ProtocolState.h"

namespace plclink {
namespace {

constexpr std::int32_t kBusyAnimationSteps = 40;
constexpr std::uint32_t kBusyAnimationStepMs = 20;

class StatusBar final : public DownloadProgress {
public:
    void showStatus(const std::string& text) override { ShowStatus(text); }
    void startBusyAnimation() override
    {
        ShowProgress(kBusyAnimationSteps);
        StepBusyProgress(true);
        StartBusyTimer(kBusyAnimationStepMs);
    }
    void stopBusyAnimation() override { StopBusyTimer(); }
    void showBar(std::int32_t maximum) override { ShowProgress(maximum); }
    void updateBar(std::int32_t bytes) override { UpdateProgress(bytes, bytes); }
    void hideBar() override { HideProgress(); }
    void transferStep(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text) override
    {
        ShowTransferProgress(variant, step, count, text);
    }
};

} // namespace

DownloadProgress& StatusBarProgress()
{
    static StatusBar bar;
    return bar;
}

std::string ShownAreaLabel(const char* label) { return gMemoryMapValid ? std::string(label) : std::string(); }

} // namespace plclink
