/*
 * Passes values between the services and the connected clients. A service's hand-over delivers its
 * cycle's values and takes away the writes queued for it; a client's read turns bytes into flags
 * or queued writes and is then answered with the values delivered since its last answer. Each
 * client record holds a delivery count for this instead of a queue of its own.
 */
#include "server/ExchangeTables.h"

#include "qel/model/Qel_common.h"

namespace server {

void ExchangeTables::ServerClientConnect(ClientSocket* socket)
{
    auto client = std::make_unique<stc_qel_client>();
    client->Socket = socket;
    client->Id = m_nextClientId++;
    client->AnsweredUpTo = m_latest.Deliveries();
    m_Clients.push_back(std::move(client));
}

void ExchangeTables::ServerClientDisconnect(ClientSocket* socket)
{
    // The id is read from the record, so this has to come before the record is erased.
    if (const stc_qel_client* client = FindClient(socket))
        m_waiting.ForgetClient(client->Id);
    std::erase_if(m_Clients, [socket](const auto& c) { return c->Socket == socket; });
}

stc_qel_client* ExchangeTables::FindClient(ClientSocket* socket)
{
    for (const auto& c : m_Clients)
        if (c->Socket == socket)
            return c.get();
    return nullptr;
}

void ExchangeTables::ServerClientError(ClientSocket* socket)
{
    if (stc_qel_client* client = FindClient(socket))
        client->Flags = 0;
}

void ExchangeTables::HandleRecord(stc_qel_client& client, std::uint32_t key, std::uint32_t value)
{
    if (key == qel::CONTROL_KEY) {
        client.Flags = value;
        return;
    }
    m_waiting.Store(client.Id, key, value);
    m_SdoData[key] = value;
    m_sdoAge.touch(key);
    // One call adds at most one key, so dropping one restores the limit. With a limit of 2,
    // storing keys 5, 6, 5, 7 drops 6, because the second 5 became newer than it.
    if (m_sdoAge.size() > m_waiting.Limits().Total) {
        const std::uint32_t oldest = m_sdoAge.oldest();
        m_SdoData.erase(oldest);
        m_sdoAge.erase(oldest);
    }
}

void ExchangeTables::ServerClientRead(ClientSocket* socket, std::span<const std::uint8_t> bytes)
{
    TakeRecords(socket, bytes);
    SendToClient(socket);
}

void ExchangeTables::TakeRecords(ClientSocket* socket, std::span<const std::uint8_t> bytes)
{
    if (stc_qel_client* client = FindClient(socket))
        client->Received.feed(bytes, [&](const qel::stc_qel_msg& msg) { HandleRecord(*client, msg.Key, msg.Value); });
}

void ExchangeTables::SendToClient(ClientSocket* socket)
{
    stc_qel_client* client = FindClient(socket);
    if (!client)
        return;
    if ((client->Flags & qel::FLAG_SEND_PDO) && m_latest.Deliveries() > client->AnsweredUpTo) {
        if (client->Socket->Backlogged()) {
            client->ReplyOwed = true;
            return;
        }
        const auto pending = m_latest.DeliveredAfter(client->AnsweredUpTo);
        std::vector<std::uint8_t> block;
        block.reserve(pending.size() * qel::QEL_MSG_SIZE);
        for (const auto& [key, value] : pending)
            qel::appendQelMsg(block, {key, value});
        client->Socket->sendBlock(block);
    }
    // Also reached when the client has not asked for PDO: the values it missed are discarded, not
    // sent once it sets the flag. A backlogged client returned above with its count unchanged, so
    // at 4 of 7 deliveries it still gets 5 to 7 later.
    client->AnsweredUpTo = m_latest.Deliveries();
    client->ReplyOwed = false;
}

void ExchangeTables::SocketDrained(ClientSocket* socket)
{
    const stc_qel_client* client = FindClient(socket);
    if (client && client->ReplyOwed)
        SendToClient(socket);
}

void ExchangeTables::ExchangeWithService(std::uint32_t serviceNo, qel_msg_map& cycleData)
{
    m_latest.Deliver(cycleData);
    MergeValues(cycleData, m_PdoData);
    // This comes last because it refills cycleData with the writes, while the two calls above need
    // the service's values.
    m_waiting.TakeFor(serviceNo, cycleData);
}

void ExchangeTables::FreeClients()
{
    for (const auto& c : m_Clients)
        m_waiting.ForgetClient(c->Id);
    m_Clients.clear();
}

} // namespace server
