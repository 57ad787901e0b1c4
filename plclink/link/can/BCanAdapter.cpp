// The BCAN card: it is set up, started and reset, but carries no messages for the link.
#include "platform/bcan/bcan.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanAdapter.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

namespace {

constexpr std::int32_t kCard = 0;
constexpr std::uint32_t kResetPauseMs = 100;

class BCanAdapter final : public CanAdapter {
public:
    // Any result above 0 counts as a failure, and the first one skips the remaining steps.
    // gCanDriverReady is set only after the card has started, so a failed try leaves it false and
    // the next open does the whole set-up again.
    bool open(const LinkContext& link) override
    {
        if (gCanDriverReady)
            return true;
        Feedback& feedback = link.feedback;
        const CanBusTiming timing = CanBusTimingOfCode(gCanBaudCode);
        if (bcan::SetBCSegm(kCard, static_cast<std::uint16_t>(gCanIsaBase)) > 0 ||
            bcan::SetIRQNr(kCard, gCanIsaInterrupt) > 0 || bcan::CreateQueue(kCard, 20) > 0) {
            feedback.showStatus("");
            return false;
        }
        bcan::ConfigQueue(kCard, CanIdsOf(link).fromPlc);
        bcan::InitBCan(kCard, 1, 0, 0, 0, 1, 0, 255, timing.bt0, timing.bt1, 0x5E, 0);
        if (bcan::StartBCan(kCard) > 0) {
            feedback.showStatus("");
            return false;
        }
        gCanDriverReady = true;
        return true;
    }

    // Without a successful open there is nothing to stop, so a second close does nothing.
    void close(Feedback&) override
    {
        if (!gCanDriverReady)
            return;
        bcan::ResetBCan(kCard);
        gCanDriverReady = false;
    }

    // Nothing is ever received, so nothing waits.
    void flush(const LinkContext&) override {}

    // Stops and restarts the card without repeating the set-up of open; the driver counts as ready
    // throughout.
    void reset(const LinkContext& link) override
    {
        bcan::ResetBCan(kCard);
        link.feedback.waitMsTimer2(kResetPauseMs);
        bcan::StartBCan(kCard);
    }

    // The refusal makes SendCanMessage fail at the first message, and End makes ReceiveCanReply
    // fail at its first look instead of waiting out the time-out.
    bool write(std::int16_t, ByteView) override { return false; }
    CanTake take(std::int16_t, ByteArray&) override { return CanTake::End; }
};

} // namespace

std::unique_ptr<CanAdapter> MakeBCanAdapter() { return std::make_unique<BCanAdapter>(); }

} // namespace plclink
