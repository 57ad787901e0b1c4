// The base of the bus services: a thread running a loop of steps that hands its cycle's values
// to the main thread once per cycle, in exchange for the writes queued for it. The base owns the
// steps and their order; each service fills in how its bus or port opens, receives, decodes and
// sends.
#pragma once

#include "platform/sync/Synchronizer.h"
#include "platform/sync/WorkerThread.h"
#include "platform/tick/Tick.h"
#include "server/QelMsgMap.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace server {

// What a service needs of the main form: the hand-over body and the way to the main thread.
class TQelSrvOwner {
public:
    virtual void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData) = 0;
    virtual platform::Synchronizer& MainThread() = 0;
    virtual ~TQelSrvOwner() = default;
};

// What the user is to know of a service's bus or port.
struct ServiceHealth {
    std::string Fault;               // why the bus or port cannot be used now; empty while it can
    std::uint64_t RefusedWrites = 0; // writes the bus would not take or lost, since the service started
    std::uint64_t BadReplies = 0;    // device replies of the wrong length, since the service started
    friend bool operator==(const ServiceHealth&, const ServiceHealth&) = default;
};

class TQelSrv : public platform::WorkerThread {
public:
    // Open, and after a failure close and open again; once open, cycles of receive, decode,
    // hand-over, an empty step and send, until the receive or the send finds the bus or port lost.
    enum class State { Open, Close, Receive, Decode, HandOver, Idle, Send };
    // A device that speaks only when asked starts each cycle with its send, the request.
    enum class CycleStart { Receive, Send };

    explicit TQelSrv(const platform::Clock& clock, CycleStart start = CycleStart::Receive);
    // The thread must have ended; the bus or port was closed when it did.
    ~TQelSrv() override;

    // Called once, before the thread runs.
    virtual void Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner);
    void Start() { start(Priority::Lower); }

    // One step of the loop; the thread runs it between its checks of the terminate request.
    void Step();
    State CurrentState() const { return m_state; }

    std::uint32_t GetServiceNo() const { return ServiceNo; }
    const std::string& GetPortName() const { return PortName; }
    // Any thread.
    ServiceHealth Health() const;

protected:
    // The open step; false: the close step comes, then the open again.
    virtual bool OpenDevice() = 0;
    // The close step between two opens.
    virtual void ResetDevice() { CloseDevice(); }
    // The receive step; false: the bus or port is lost, and is closed and opened again.
    virtual bool ReceiveFrames() = 0;
    // The decode step: what the receive took, into the emptied CycleData.
    virtual void DecodeFrames() = 0;
    // The send step: the writes in CycleData, each one the bus refuses counted; false: the bus or
    // port is lost, and the writes not sent are dropped.
    virtual bool SendWrites() = 0;
    // The writes in CycleData will never go: counted as refused.
    virtual void DropWrites();
    // Closes the bus or port, on the service's own thread once its loop has ended.
    virtual void CloseDevice() {}
    virtual void ExchangeData();
    // The end of the service: the writes of a hand-over whose send never came are dropped, and the
    // device is closed. The loop's end runs it; each subclass's destructor too, for a service
    // whose loop never ran to its end (stepped by hand, or never started), while it is whole.
    void EndService();
    // The hand-over step: one service at a time, on the main thread, this thread waiting.
    void SyncExchange();
    // The service's own thread tells what it found of its bus or port.
    void SetFault(std::string fault);
    void CountRefusedWrites(std::uint64_t count);
    void CountBadReply();

    const platform::Clock& m_clock;
    std::string PortName;
    TQelSrvOwner* Owner = nullptr;
    qel_msg_map CycleData;
    std::uint32_t ServiceNo = 0;

private:
    void execute() final;
    State NextState();
    static std::mutex& SharedSection();

    const CycleStart m_cycleStart;
    State m_state = State::Open;

    mutable std::mutex m_healthLock;
    ServiceHealth m_health;
};

} // namespace server
