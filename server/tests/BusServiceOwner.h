// The main form's part for a bus service stepped by hand on the test's thread: the hand-over
// tables, and one connected client that queues writes for the services.
#pragma once

#include "qel/model/Qel_common.h"
#include "server/ExchangeTables.h"
#include "server/Qel_srv.h"

#include <vector>

namespace servertest {

class BusServiceOwner : public server::TQelSrvOwner {
public:
    BusServiceOwner() { tables.ServerClientConnect(&m_client); }
    void ExchangeWithService(std::uint32_t serviceNo, server::qel_msg_map& cycleData) override
    {
        tables.ExchangeWithService(serviceNo, cycleData);
    }
    platform::Synchronizer& MainThread() override { return m_sync; }

    // A write for the service whose number is in the key, as a monitor sends it.
    void queueWrite(std::uint32_t key, std::uint32_t value)
    {
        std::vector<std::uint8_t> record;
        qel::appendQelMsg(record, {key, value});
        tables.ServerClientRead(&m_client, record);
    }

    server::ExchangeTables tables;

private:
    class NullSocket : public server::ClientSocket {
    public:
        void sendBlock(std::span<const std::uint8_t>) override {}
    };
    NullSocket m_client;
    platform::Synchronizer m_sync;
};

} // namespace servertest
