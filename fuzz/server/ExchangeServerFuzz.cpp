// The server's side of the exchange-record stream: a client's bytes, however they are cut into
// blocks, set its flags and queue its writes for the services as the whole stream does; every
// reply is whole records in ascending key order, and a client without the send flag gets none.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/StreamCuts.h"
#include "qel/model/Qel_common.h"
#include "server/ExchangeTables.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace {

// Bounds the work, since each cut of the stream is a full serve run: 512 bytes give 150 two-block
// cuts and one byte-by-byte cut.
constexpr std::size_t kMaxInput = 512;
// Must cover every number dataKeyService can return, or a write for a service not asked would be
// expected but never collected.
constexpr std::uint32_t kServices = 16;

class RecordingSocket final : public server::ClientSocket {
public:
    void sendBlock(std::span<const std::uint8_t> block) override
    {
        fuzz::expect(block.size() % qel::QEL_MSG_SIZE == 0, "a reply is whole records");
        const auto msgs = qel::decodeQelMsgs(block);
        // Looks for a neighbouring pair that does not rise, so a key sent twice in one reply fails
        // too; an empty block passes.
        fuzz::expect(std::adjacent_find(msgs.begin(), msgs.end(),
                                        [](const auto& a, const auto& b) { return a.Key >= b.Key; }) == msgs.end(),
                     "a reply is in ascending key order");
        ++replies;
    }
    int replies = 0;
};

// What must not depend on the cuts. The number of replies is left out, so it is not compared
// between runs.
struct Outcome {
    std::uint32_t flags = 0;
    std::map<std::uint32_t, server::qel_msg_map> writes; // by service, as handed over
    server::qel_msg_map sdoData;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome serve(const fuzz::Blocks& blocks)
{
    server::ExchangeTables tables;
    RecordingSocket socket;
    tables.ServerClientConnect(&socket);
    // Service 1 delivers two values before the client's first byte, so there is data to reply with
    // once the send flag is set.
    server::qel_msg_map values{{qel::makeDataKey(0, 1, 1, 1), 7}, {qel::makeDataKey(0, 1, 2, 1), 8}};
    tables.ExchangeWithService(1, values);
    for (const auto block : blocks) {
        const std::uint32_t flagsBefore = tables.FindClient(&socket)->Flags;
        const int repliesBefore = socket.replies;
        tables.ServerClientRead(&socket, block);
        // The flag is read on both sides of the block because the block itself may switch it; a
        // reply is ruled out only when it is off before and after.
        if (!(flagsBefore & qel::FLAG_SEND_PDO) && !(tables.FindClient(&socket)->Flags & qel::FLAG_SEND_PDO))
            fuzz::expect(socket.replies == repliesBefore, "a client without the send flag gets no reply");
    }
    Outcome outcome;
    outcome.flags = tables.FindClient(&socket)->Flags;
    outcome.sdoData = tables.SdoData();
    // Each exchange starts with an empty map and gets back the writes queued for that service.
    // Services without writes are skipped, as expected has no entry for them either.
    for (std::uint32_t service = 0; service < kServices; ++service) {
        server::qel_msg_map cycle;
        tables.ExchangeWithService(service, cycle);
        if (!cycle.empty())
            outcome.writes[service] = cycle;
    }
    tables.ServerClientDisconnect(&socket);
    fuzz::expect(tables.Clients().empty(), "a disconnected client leaves no record");
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> stream(data, std::min(size, kMaxInput));
    const Outcome whole = serve({stream});

    // Works out the result straight from the decoded records: a control record only replaces the
    // flags, and a later record overwrites an earlier one of the same key, so values 1 then 2
    // leave 2.
    Outcome expected;
    for (const qel::stc_qel_msg& msg : qel::decodeQelMsgs(stream)) {
        if (msg.Key == qel::CONTROL_KEY) {
            expected.flags = msg.Value;
            continue;
        }
        expected.writes[qel::dataKeyService(msg.Key)][msg.Key] = msg.Value;
        expected.sdoData[msg.Key] = msg.Value;
    }
    fuzz::expect(whole == expected, "the flags and writes are the stream's last per key");

    for (const fuzz::Blocks& blocks : fuzz::cutsOf(stream))
        fuzz::expect(serve(blocks) == whole, "a stream cut anyhow serves the same");
    return 0;
}
