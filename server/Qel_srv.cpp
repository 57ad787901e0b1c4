#include "server/Qel_srv.h"

#include <chrono>
#include <thread>

namespace server {

TQelSrv::TQelSrv(const platform::Clock& clock) : m_clock(clock) {}

TQelSrv::~TQelSrv() = default;

std::mutex& TQelSrv::SharedSection()
{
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

void TQelSrv::DropHandedOverWrites()
{
    CountRefusedWrites(CycleData.size());
    CycleData.clear();
}

void TQelSrv::CountBadReply()
{
    std::lock_guard lock(m_healthLock);
    ++m_health.BadReplies;
}

void TQelSrv::execute()
{
    while (!terminated()) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Here and not in a destructor: the base's destructor would no longer reach the subclass.
    CloseDevice();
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
