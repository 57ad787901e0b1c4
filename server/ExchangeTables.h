// The server side of the data link: one record per connection with its pending values and flags,
// the writes waiting for each service, and the PDO and SDO tables the window shows. Everything
// here runs on the main thread.
#pragma once

#include "server/QelMsgMap.h"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace server {

// A connection as the tables see it.
class ClientSocket {
public:
    virtual ~ClientSocket() = default;
    // Hands a whole reply block to the connection: it goes out whole, or the link is closed
    // later (never from inside this call, which runs while the client record is in use).
    virtual void sendBlock(std::span<const std::uint8_t> block) = 0;
};

struct stc_qel_client {
    ClientSocket* Socket = nullptr;
    qel_msg_map Pending;
    std::uint32_t Flags = 0;
    std::vector<std::uint8_t> RxCarry;  // the 0..7 bytes of a record not yet complete
};

class ExchangeTables {
public:
    void ServerClientConnect(ClientSocket* socket);
    void ServerClientDisconnect(ClientSocket* socket);
    // Takes the received bytes as records, then answers once with SendToClient.
    void ServerClientRead(ClientSocket* socket, std::span<const std::uint8_t> bytes);
    void ServerClientError(ClientSocket* socket);

    stc_qel_client* FindClient(ClientSocket* socket);
    void SendToClient(ClientSocket* socket);

    // The hand-over of service serviceNo: its cycle's values go to every client and to PdoData;
    // cycleData comes back holding the writes queued for the service.
    void ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData);

    void FreeClients();
    void ClearPdo() { m_PdoData.clear(); }
    void ClearSdo() { m_SdoData.clear(); }

    const std::vector<std::unique_ptr<stc_qel_client>>& Clients() const { return m_Clients; }
    const std::map<std::uint32_t, qel_msg_map>& PendingSdos() const { return m_PendingSdos; }
    const qel_msg_map& SdoData() const { return m_SdoData; }
    const qel_msg_map& PdoData() const { return m_PdoData; }

private:
    void HandleRecord(stc_qel_client& client, std::uint32_t key, std::uint32_t value);

    std::vector<std::unique_ptr<stc_qel_client>> m_Clients;
    std::map<std::uint32_t, qel_msg_map> m_PendingSdos;
    qel_msg_map m_SdoData;
    qel_msg_map m_PdoData;
};

} // namespace server
