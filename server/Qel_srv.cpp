/*
 * Runs a bus service as a state machine on its own thread: each Step does the work of the current
 * state and stores the one that follows. CycleData serves both directions: decoding fills it, the
 * exchange with the owner turns it into the writes to send, and the send step leaves it empty. The
 * health record has a lock of its own, because other threads read it while the loop runs.
 */
#include "server/Qel_srv.h"

#include <chrono>
#include <thread>

namespace server {

TQelSrv::TQelSrv(const platform::Clock& clock, CycleStart start) : m_clock(clock), m_cycleStart(start) {}

TQelSrv::~TQelSrv() = default;

std::mutex& TQelSrv::SharedSection()
{
    // One mutex shared by all services, created on first use.
    static std::mutex section;
    return section;
}

void TQelSrv::Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner)
{
    PortName = port;
    ServiceNo = serviceNo;
    Owner = owner;
}

ServiceHealth TQelSrv::Health() const
{
    std::lock_guard lock(m_healthLock);
    return m_health;
}

void TQelSrv::SetFault(std::string fault)
{
    std::lock_guard lock(m_healthLock);
    m_health.Fault = std::move(fault);
}

void TQelSrv::CountRefusedWrites(std::uint64_t count)
{
    std::lock_guard lock(m_healthLock);
    m_health.RefusedWrites += count;
}

void TQelSrv::DropWrites()
{
    CountRefusedWrites(CycleData.size());
    CycleData.clear();
}

void TQelSrv::CountBadReply()
{
    std::lock_guard lock(m_healthLock);
    ++m_health.BadReplies;
}

void TQelSrv::Step() { m_state = NextState(); }

TQelSrv::State TQelSrv::NextState()
{
    switch (m_state) {
    case State::Open:
        // A failed open also passes through ResetDevice, which must therefore cope with a device
        // that never opened.
        if (!OpenDevice())
            return State::Close;
        return m_cycleStart == CycleStart::Receive ? State::Receive : State::Send;
    case State::Close: ResetDevice(); return State::Open;
    case State::Receive: return ReceiveFrames() ? State::Decode : State::Close;
    case State::Decode:
        CycleData.clear();
        DecodeFrames();
        return State::HandOver;
    case State::HandOver:
        // Afterwards CycleData holds the writes for this service.
        SyncExchange();
        return State::Idle;
    case State::Idle: return State::Send;
    case State::Send:
        // DropWrites counts what is still in CycleData, so a SendWrites that fails should leave
        // only unsent entries there.
        if (!SendWrites()) {
            DropWrites();
            return State::Close;
        }
        CycleData.clear();
        return State::Receive;
    }
    return m_state;
}

void TQelSrv::EndService()
{
    // Only in these two states does CycleData hold writes; earlier it holds received values, which
    // are not counted. A second call finds the map emptied and counts nothing twice.
    if (m_state == State::Idle || m_state == State::Send)
        DropWrites();
    CloseDevice();
}

void TQelSrv::execute()
{
    while (!terminated()) {
        Step();
        // Keeps steps that return at once, such as a failing open, from occupying a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Here and not in a destructor: the base's destructor would no longer reach the subclass.
    EndService();
}

void TQelSrv::ExchangeData()
{
    if (Owner)
        Owner->ExchangeWithService(ServiceNo, CycleData);
}

void TQelSrv::SyncExchange()
{
    if (!Owner)
        return;
    std::lock_guard lock(SharedSection());
    Owner->MainThread().synchronize([this] { ExchangeData(); });
}

} // namespace server
