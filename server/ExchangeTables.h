// The server side of the data link: one record per connection with its pending values and flags,
// the writes waiting for each service, and the PDO and SDO tables the window shows. Everything
// here runs on the main thread.
#pragma once

#include "qel/model/Qel_common.h"
#include "server/AgeOrder.h"
#include "server/LatestValues.h"
#include "server/QelMsgMap.h"
#include "server/WaitingWrites.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace server {

// A connection as the tables see it.
class ClientSocket {
public:
    virtual ~ClientSocket() = default;
    // Hands a whole reply block to the connection: it goes out whole, or the link is closed
    // later, when its client takes none of it for too long (never from inside this call, which
    // runs while the client record is in use).
    virtual void sendBlock(std::span<const std::uint8_t> block) = 0;
    // Whether what was handed over before still waits to go out: the next reply then waits too.
    virtual bool Backlogged() const { return false; }
};

struct stc_qel_client {
    ClientSocket* Socket = nullptr;
    // Its pending values are those delivered by the hand-overs after this many: the last ones
    // before it was answered (or its values were discarded).
    std::uint64_t AnsweredUpTo = 0;
    std::uint32_t Flags = 0;
    qel::QelMsgStream Received;
    std::uint64_t Id = 0;   // never reused, so that its writes are told from a later client's
    bool ReplyOwed = false; // a reply waits for the backlog to go out
};

class ExchangeTables {
public:
    explicit ExchangeTables(WriteLimits limits = {}) : m_waiting(limits) {}

    void ServerClientConnect(ClientSocket* socket);
    void ServerClientDisconnect(ClientSocket* socket);
    // Takes the received bytes as records, then answers once with SendToClient.
    void ServerClientRead(ClientSocket* socket, std::span<const std::uint8_t> bytes);
    // Takes a part of the bytes of one read as records: the answer comes after its last part.
    void TakeRecords(ClientSocket* socket, std::span<const std::uint8_t> bytes);
    void ServerClientError(ClientSocket* socket);

    stc_qel_client* FindClient(ClientSocket* socket);
    // A client whose socket is backlogged keeps its values pending (the latest of each key) and
    // is answered once the backlog has gone (SocketDrained).
    void SendToClient(ClientSocket* socket);
    void SocketDrained(ClientSocket* socket);

    // The hand-over of service serviceNo: its cycle's values go to every client and to PdoData;
    // cycleData comes back holding the writes queued for the service.
    void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData);

    void FreeClients();
    // At the end of the program: the writes still waiting are given up (and counted).
    void GiveUpWaitingWrites() { m_waiting.GiveUpAll(); }
    void ClearPdo() { m_PdoData.clear(); }
    void ClearSdo()
    {
        m_SdoData.clear();
        m_sdoAge.clear();
    }

    const std::vector<std::unique_ptr<stc_qel_client>>& Clients() const { return m_Clients; }
    // The writes waiting per service number; SdoData keeps as many keys as they may in total.
    const WaitingWrites& PendingSdos() const { return m_waiting; }
    const qel_msg_map& SdoData() const { return m_SdoData; }
    const qel_msg_map& PdoData() const { return m_PdoData; }

private:
    void HandleRecord(stc_qel_client& client, std::uint32_t key, std::uint32_t value);

    std::vector<std::unique_ptr<stc_qel_client>> m_Clients;
    std::uint64_t m_nextClientId = 1;
    LatestValues m_latest;
    WaitingWrites m_waiting;
    qel_msg_map m_SdoData;
    AgeOrder<std::uint32_t> m_sdoAge;
    qel_msg_map m_PdoData;
};

} // namespace server
