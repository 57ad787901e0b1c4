/*
 * Drives the server's exchange tables with in-memory sockets and checks what clients and services
 * get from each other. Bus values go in through a service's hand-over and wait per client until
 * that client's next read, which either answers with them or discards them, depending on the
 * client's flags. Client writes travel the other way: a read cuts them out of the byte stream and
 * they wait by service number until that service's hand-over collects them. Connecting must come
 * before reading, and a socket's address is what ties its calls together. The last tests bound how
 * many writes may wait.
 */
#include "server/ExchangeTables.h"

#include "qel/model/Qel_common.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using server::ExchangeTables;
using server::qel_msg_map;

// Stands in for a client's connection. Each sendBlock stays a block of its own, so a test can
// count sends as well as records. The test alone changes backlogged; sending never does.
class FakeSocket : public server::ClientSocket {
public:
    void sendBlock(std::span<const std::uint8_t> block) override { blocks.emplace_back(block.begin(), block.end()); }
    bool Backlogged() const override { return backlogged; }
    std::vector<std::vector<std::uint8_t>> blocks;
    bool backlogged = false;
    // The records of every block sent, in order.
    std::vector<qel::stc_qel_msg> records() const
    {
        std::vector<qel::stc_qel_msg> all;
        for (const auto& b : blocks) {
            // Blocks are checked and decoded one at a time, so a record split over two sends fails
            // here even though the joined bytes would be whole.
            EXPECT_EQ(b.size() % 8, 0u) << "a reply never ends inside a record";
            for (const auto& m : qel::decodeQelMsgs(b))
                all.push_back(m);
        }
        return all;
    }
};

// Joins the records into the bytes of a single read; records that must arrive in separate reads
// need separate calls.
std::vector<std::uint8_t> block(std::initializer_list<qel::stc_qel_msg> msgs)
{
    std::vector<std::uint8_t> b;
    for (const auto& m : msgs)
        qel::appendQelMsg(b, m);
    return b;
}

const qel::stc_qel_msg kSendOn{qel::CONTROL_KEY, 0xFFFFFFFFu};
const qel::stc_qel_msg kSendOff{qel::CONTROL_KEY, 0};

class ExchangeTablesTest : public ::testing::Test {
protected:
    // The sockets are locals of the test body and are gone before the fixture's tables, so
    // destroying the tables must not touch a socket that is still connected.
    void connect(FakeSocket& s) { tables.ServerClientConnect(&s); }
    void read(FakeSocket& s, const std::vector<std::uint8_t>& bytes) { tables.ServerClientRead(&s, bytes); }
    // The map is taken by value because the hand-over replaces its contents with the service's
    // waiting writes. Those are dropped here, so a test that checks writes has to call
    // ExchangeWithService itself.
    void deliver(std::uint32_t service, qel_msg_map values) { tables.ExchangeWithService(service, values); }
    ExchangeTables tables;
};

TEST_F(ExchangeTablesTest, ReplyHoldsPendingValuesLatestPerKeyInAscendingOrderOnce)
{
    FakeSocket client;
    connect(client);
    read(client, block({kSendOn}));
    EXPECT_TRUE(client.blocks.empty()) << "nothing pending sends no bytes";

    deliver(1, {{0x00300010u, 7}, {0x00010010u, 1}});
    deliver(2, {{0x00020020u, 2}});
    // Replaces the 7 still pending under the same key, so the reply carries 8 alone.
    deliver(1, {{0x00300010u, 8}});
    read(client, block({kSendOn}));
    ASSERT_EQ(client.blocks.size(), 1u) << "one reply, one send";
    EXPECT_EQ(client.records(), (std::vector<qel::stc_qel_msg>{{0x00010010u, 1}, {0x00020020u, 2}, {0x00300010u, 8}}));

    read(client, block({kSendOn}));
    EXPECT_EQ(client.blocks.size(), 1u) << "a value is sent once";
}

TEST_F(ExchangeTablesTest, ClientWithoutFlagGetsNothingAndItsPendingIsDiscarded)
{
    FakeSocket silent;
    connect(silent);
    deliver(1, {{0x10u, 1}});
    // A read without the flag set still settles what is pending: the value 1 is thrown away here,
    // not kept for a later flag.
    read(silent, block({{0x00640A10u, 5}})); // a write only
    EXPECT_TRUE(silent.blocks.empty());
    read(silent, block({kSendOn}));
    EXPECT_TRUE(silent.blocks.empty()) << "values discarded earlier stay discarded";

    read(silent, block({kSendOff}));
    deliver(1, {{0x10u, 2}});
    read(silent, block({kSendOff}));
    EXPECT_TRUE(silent.blocks.empty()) << "control value 0 turns the replies off";
}

TEST_F(ExchangeTablesTest, EveryClientGetsEveryValueAndLateClientsNone)
{
    FakeSocket a, b, late;
    connect(a);
    connect(b);
    read(a, block({kSendOn}));
    read(b, block({kSendOn}));
    deliver(3, {{0x30u, 9}});
    // Connects after the delivery. The tables still know the value, as PdoData shows below, but a
    // new client is not sent what came before it.
    connect(late);
    read(late, block({kSendOn}));
    read(a, block({kSendOn}));
    read(b, block({kSendOn}));
    EXPECT_EQ(a.records(), (std::vector<qel::stc_qel_msg>{{0x30u, 9}}));
    EXPECT_EQ(b.records(), (std::vector<qel::stc_qel_msg>{{0x30u, 9}}));
    EXPECT_TRUE(late.blocks.empty());
    EXPECT_EQ(tables.PdoData(), (qel_msg_map{{0x30u, 9}}));
}

TEST_F(ExchangeTablesTest, WritesWaitPerServiceLatestPerKeyAndGoAtItsHandOver)
{
    FakeSocket client;
    connect(client);
    // Key bytes 10 0A 64 00: service 1, device 10, parameter 100.
    read(client, block({{0x00640A10u, 1}, {0x00640A10u, 2}, {0x00010B20u, 3}, {0x00050C00u, 4}, kSendOn}));
    // The control record came in the same read and is not listed: it sets flags and is no write.
    EXPECT_EQ(tables.SdoData(), (qel_msg_map{{0x00050C00u, 4}, {0x00010B20u, 3}, {0x00640A10u, 2}}));

    qel_msg_map cycle{{0x11u, 5}};
    tables.ExchangeWithService(1, cycle);
    EXPECT_EQ(cycle, (qel_msg_map{{0x00640A10u, 2}})) << "the service gets its writes, not its values";
    // The map must be emptied first, since whatever it holds is taken as values from the bus; the
    // write just received would otherwise be delivered to the clients.
    cycle = {};
    tables.ExchangeWithService(1, cycle);
    EXPECT_TRUE(cycle.empty()) << "a write goes to its service once";

    // Service field 0 never reaches a service; it stays shown and waiting.
    EXPECT_EQ(tables.PendingSdos().WaitingFor(0), (qel_msg_map{{0x00050C00u, 4}}));
    EXPECT_EQ(tables.PendingSdos().WaitingFor(2), (qel_msg_map{{0x00010B20u, 3}}));
}

TEST_F(ExchangeTablesTest, RecordsCountFromTheConnectionStartAcrossReads)
{
    FakeSocket client;
    connect(client);
    deliver(1, {{0x10u, 1}});
    const auto on = block({kSendOn});
    // A control record split 4 + 4: the first read is answered under the flags that held before.
    read(client, {on.begin(), on.begin() + 4});
    EXPECT_TRUE(client.blocks.empty());
    EXPECT_EQ(tables.FindClient(&client)->Flags, 0u);
    read(client, {on.begin() + 4, on.end()});
    EXPECT_EQ(tables.FindClient(&client)->Flags, 0xFFFFFFFFu);
    EXPECT_TRUE(client.blocks.empty()) << "pending was discarded by the first read";

    // 20 bytes then 12: two records, then the third completed and a fourth whole.
    const auto writes = block({{0x0110u, 1}, {0x0210u, 2}, {0x0310u, 3}, {0x0410u, 4}});
    read(client, {writes.begin(), writes.begin() + 20});
    EXPECT_EQ(tables.SdoData().size(), 2u);
    // If the four bytes left over were lost, this read would start mid-record, taking the value 3
    // for a key and the key 0x0410 for its value.
    read(client, {writes.begin() + 20, writes.end()});
    EXPECT_EQ(tables.SdoData(), (qel_msg_map{{0x0110u, 1}, {0x0210u, 2}, {0x0310u, 3}, {0x0410u, 4}}));
    // Byte by byte.
    const auto one = block({{0x0510u, 5}});
    for (std::uint8_t b : one)
        read(client, {b});
    EXPECT_EQ(tables.SdoData().at(0x0510u), 5u);
}

TEST_F(ExchangeTablesTest, SocketErrorClearsFlagsUntilNextControlRecord)
{
    FakeSocket client;
    connect(client);
    read(client, block({kSendOn}));
    // The client stays registered after the error; its next reads are still worked on, but with
    // flags at 0.
    tables.ServerClientError(&client);
    deliver(1, {{0x10u, 1}});
    // This read holds no control record, so the value 1 is discarded and cannot turn up in the
    // later reply.
    read(client, block({{0x0110u, 1}}));
    EXPECT_TRUE(client.blocks.empty());
    deliver(1, {{0x10u, 2}});
    read(client, block({kSendOn}));
    EXPECT_EQ(client.records(), (std::vector<qel::stc_qel_msg>{{0x10u, 2}}));
}

TEST_F(ExchangeTablesTest, GarbageAndHalfRecordsOfOneClientDoNotDisturbAnother)
{
    FakeSocket good, bad;
    connect(good);
    connect(bad);
    read(good, block({kSendOn}));
    // With the nine bytes below this makes 12: one whole record and half of another, with a
    // delivery in between.
    read(bad, {0xDE, 0xAD, 0xBE});
    deliver(1, {{0x10u, 1}});
    read(bad, {0xEF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}); // completes one garbage record
    tables.ServerClientDisconnect(&bad);                               // closes mid-record
    read(good, block({kSendOn}));
    EXPECT_EQ(good.records(), (std::vector<qel::stc_qel_msg>{{0x10u, 1}}));
    EXPECT_EQ(tables.Clients().size(), 1u);
    read(bad, block({kSendOn})); // a socket without a record is ignored
    EXPECT_TRUE(bad.blocks.empty());
}

TEST_F(ExchangeTablesTest, HandOverWithoutValuesStillGivesTheWrites)
{
    FakeSocket client;
    connect(client);
    read(client, block({{0x00640A10u, 1}}));
    qel_msg_map empty;
    // The map goes in empty, and the hand-over must not stop early for that, or writes would wait
    // until the bus had something to say.
    tables.ExchangeWithService(1, empty);
    EXPECT_EQ(empty, (qel_msg_map{{0x00640A10u, 1}}));
}

// A client that takes its replies slowly: while its socket still holds a reply, the next waits
// as its pending values, the latest of each key, and goes once the socket has drained.
TEST_F(ExchangeTablesTest, BackloggedClientGetsTheLatestValuesOnceDrained)
{
    FakeSocket slow;
    connect(slow);
    read(slow, block({kSendOn}));
    slow.backlogged = true;
    deliver(1, {{0x10u, 1}, {0x20u, 2}});
    // The flag is set, so the values are neither sent nor discarded: a reply is now owed, and the
    // next delivery merges into it, turning 0x10 from 1 into 3 and leaving 0x20 at 2.
    read(slow, block({kSendOn}));
    deliver(1, {{0x10u, 3}});
    read(slow, block({kSendOn}));
    EXPECT_TRUE(slow.blocks.empty());
    // The tables ask the socket again before sending, so a drain notice alone does not release the
    // reply.
    tables.SocketDrained(&slow);
    EXPECT_TRUE(slow.blocks.empty()) << "still backlogged";

    slow.backlogged = false;
    tables.SocketDrained(&slow);
    EXPECT_EQ(slow.records(), (std::vector<qel::stc_qel_msg>{{0x10u, 3}, {0x20u, 2}}))
        << "one value a key, however often it changed";
    tables.SocketDrained(&slow);
    EXPECT_EQ(slow.blocks.size(), 1u) << "a drained socket owed nothing gets nothing";
}

// Writes for service numbers without a service: each client may leave so many, all clients so
// many; past a bound the oldest goes, the client's own first, and the SDO list keeps as many keys.
TEST(WaitingWrites, BoundedPerClientAndInTotalOldestFirst)
{
    // Three writes a client, five in all.
    ExchangeTables tables(server::WriteLimits{3, 5});
    FakeSocket a, b;
    tables.ServerClientConnect(&a);
    tables.ServerClientConnect(&b);
    const auto write = [&](FakeSocket& s, std::uint32_t device) {
        // Service field 0 keeps these writes waiting, as no hand-over here is made for it, and the
        // device number makes each key distinct.
        tables.ServerClientRead(&s, block({{qel::makeDataKey(0, 0, device, 1), device}}));
    };
    const auto waitingDevices = [&] {
        std::vector<std::uint32_t> devices;
        // The map runs in key order, so the devices come out ascending and not by age; the lists
        // below show which writes are left, not which is oldest.
        for (const auto& [key, value] : tables.PendingSdos().WaitingFor(0))
            devices.push_back(qel::dataKeyDevice(key));
        return devices;
    };
    for (std::uint32_t d = 1; d <= 4; ++d)
        write(a, d);
    EXPECT_EQ(waitingDevices(), (std::vector<std::uint32_t>{2, 3, 4})) << "a's oldest went";
    write(a, 2); // written again: now a's newest
    write(b, 10);
    write(b, 11);
    // Client b now has three, within its own bound, but the total would be six. By age a's writes
    // stand 3, 4, 2 after the rewrite, so 3 goes.
    write(b, 12);
    EXPECT_EQ(waitingDevices(), (std::vector<std::uint32_t>{2, 4, 10, 11, 12})) << "the oldest of all went: a's 3";
    // Devices 1 and 3. Writing device 2 again replaced a waiting write and does not count as a
    // drop.
    EXPECT_EQ(tables.PendingSdos().Dropped(), 2u);
    EXPECT_EQ(tables.SdoData().size(), 5u);
    EXPECT_EQ(tables.SdoData().count(qel::makeDataKey(0, 0, 1, 1)), 0u);

    tables.ServerClientDisconnect(&b);
    // Client a holds 4, 2 and 20, within its bound, but with b's three the total is six again, so
    // device 4 goes.
    write(a, 20);
    EXPECT_EQ(waitingDevices(), (std::vector<std::uint32_t>{2, 10, 11, 12, 20}))
        << "a gone client's writes wait on; the oldest of all goes";

    // A running service still gets every write of its number at its hand-over.
    tables.ServerClientRead(&a, block({{0x00640A10u, 1}}));
    qel_msg_map cycle;
    tables.ExchangeWithService(1, cycle);
    EXPECT_EQ(cycle, (qel_msg_map{{0x00640A10u, 1}}));
    // The write for service 1 counted towards the same total: its arrival pushed out device 2, and
    // the hand-over then took it away, leaving 10, 11, 12 and 20.
    EXPECT_EQ(tables.PendingSdos().Size(), 4u);
}

TEST(WaitingWrites, ASweepOfDistinctKeysStaysWithinTheDefaultBounds)
{
    ExchangeTables tables;
    FakeSocket sweeper;
    tables.ServerClientConnect(&sweeper);
    const server::WriteLimits limits;
    std::vector<std::uint8_t> writes;
    for (std::uint32_t i = 0; i < limits.Total + 1000; ++i)
        qel::appendQelMsg(writes, {(i << 8) | 0x01u, i});
    tables.ServerClientRead(&sweeper, writes);
    // One client alone meets its own bound first, while the SDO list below is held by the total
    // only.
    EXPECT_EQ(tables.PendingSdos().WaitingFor(0).size(), limits.PerClient);
    EXPECT_EQ(tables.SdoData().size(), limits.Total);
    // Keys grow with the counter, so the last entry of the map is also the last one written.
    EXPECT_EQ(tables.SdoData().rbegin()->second, limits.Total + 999) << "the newest stay";
}

} // namespace
