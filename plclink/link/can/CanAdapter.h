// One CAN adapter driver under the CAN link: the link picks one when the interface opens and talks
// to it only through this interface.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plclink {

// What one look at the adapter's receive side found.
enum class CanTake { Nothing, Message, End };

// How the link's receive loop treats an adapter's messages.
struct CanReceiveRules {
    // A variant-1 message without frame bytes ends the wait; otherwise it is passed over.
    bool shortMessageEnds = true;
    // A look without waiting (a time-out of 0) still arms the time-out.
    bool armsZeroWait = true;
};

class CanAdapter {
public:
    virtual ~CanAdapter() = default;
    // Brings the driver up, receiving the link's messages from the controller, and sets
    // gCanDriverReady; true at once when it is up already. What the bring-up shows meanwhile goes to
    // the feedback of the operation that opens the link.
    virtual bool open(const LinkContext& link) = 0;
    // Why the last open failed, in the driver's own words; empty when it gave none.
    virtual std::string failure() const { return {}; }
    virtual void close(Feedback& feedback) = 0;
    // Drops whatever waits to be received. This and reset are called only while the driver is ready.
    // The link is that of the operation under way, whose variant the dropped reply is read in.
    virtual void flush(const LinkContext& link) = 0;
    // What a failed launch does to the adapter before the next try.
    virtual void reset(const LinkContext& link) { flush(link); }
    // One message (up to 8 bytes) on id; false when the driver refused it every time.
    virtual bool write(std::int16_t id, ByteView message) = 0;
    // At most one received message for id, without waiting.
    virtual CanTake take(std::int16_t id, ByteArray& message) = 0;
    virtual CanReceiveRules receiveRules() const { return {}; }
    // A descriptor that becomes readable when a message arrives, for the window's event wait to
    // wake on; -1 when the driver offers none (its messages then reach the window as events).
    virtual int arrivalDescriptor() const { return -1; }
};

std::unique_ptr<CanAdapter> MakeVciLibraryAdapter();
std::unique_ptr<CanAdapter> MakeVciWrapperAdapter();
std::unique_ptr<CanAdapter> MakePcanUsbAdapter();
std::unique_ptr<CanAdapter> MakeBCanAdapter();

// A write that the driver refuses is tried again, eleven times in all; pauseAfterEach pauses 1 ms
// after every attempt, otherwise only after a refusal.
bool WriteWithRetries(const std::function<bool()>& attempt, bool pauseAfterEach);

// The flush of an adapter whose driver holds the received messages itself: one receive through the
// link for 50 ms, its reply dropped.
void DrainCanReceive(const LinkContext& link);

} // namespace plclink
