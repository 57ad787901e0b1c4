// The base of the bus services: a thread running a loop of steps that hands its cycle's values
// to the main thread once per cycle, in exchange for the writes queued for it.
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
    explicit TQelSrv(const platform::Clock& clock);
    // The thread must have ended; the bus or port was closed when it did.
    ~TQelSrv() override;

    // Called once, before the thread runs.
    virtual void Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner);
    void Start() { start(Priority::Lower); }

    // One step of the loop; the thread runs it between its checks of the terminate request.
    virtual void Step() = 0;

    std::uint32_t GetServiceNo() const { return ServiceNo; }
    const std::string& GetPortName() const { return PortName; }
    // Any thread.
    ServiceHealth Health() const;

protected:
    // Runs on the service's own thread once its step loop has ended, while the subclass is whole.
    virtual void CloseDevice() {}
    virtual void ExchangeData();
    // The hand-over step: one service at a time, on the main thread, this thread waiting.
    void SyncExchange();
    // The service's own thread tells what it found of its bus or port.
    void SetFault(std::string fault);
    void CountRefusedWrites(std::uint64_t count);
    // After the hand-over: the writes in CycleData will never go, and are counted as refused.
    void DropHandedOverWrites();
    void CountBadReply();

    const platform::Clock& m_clock;
    std::string PortName;
    TQelSrvOwner* Owner = nullptr;
    qel_msg_map CycleData;
    std::uint32_t ServiceNo = 0;

private:
    void execute() final;
    static std::mutex& SharedSection();

    mutable std::mutex m_healthLock;
    ServiceHealth m_health;
};

} // namespace server
