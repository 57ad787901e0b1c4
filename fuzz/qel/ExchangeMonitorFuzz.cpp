// The monitor's side of the exchange-record stream: blocks from the data server, however the
// stream is cut into blocks, give the whole stream's records in order and set every parameter as
// the whole stream does, and each parameter holds the last value its key received.
#include "fuzz/qel/ModelText.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "fuzz/support/StreamCuts.h"
#include "qel/model/Qel_common.h"
#include "qel/model/Qelmanager.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace {

// Parameters of every type on four keys of service 1, device 1; two share a key through bit fields.
constexpr const char* kModel = R"([PARAM_1]
NAME=bool
PDO_SERVICE=1
PDO_DEVICE=1
PDO_PGN=1
VAL_TYPE=BOOL
[PARAM_2]
NAME=low byte
PDO_SERVICE=1
PDO_DEVICE=1
PDO_PGN=2
VAL_TYPE=INT8
VAL_BIT_COUNT=8
EXTRA=16
VAL_MIN=-10
VAL_MAX=10
[PARAM_3]
NAME=high word
PDO_SERVICE=1
PDO_DEVICE=1
PDO_PGN=2
VAL_TYPE=UINT16
VAL_BIT_START=16
VAL_BIT_COUNT=16
[PARAM_4]
NAME=float
PDO_SERVICE=1
PDO_DEVICE=1
PDO_PGN=3
VAL_TYPE=FLOAT
VAL_DEC_POINT=3
EXTRA=16
VAL_MIN=0
VAL_MAX=100
[PARAM_5]
NAME=word
PDO_SERVICE=1
PDO_DEVICE=1
PDO_PGN=4
VAL_TYPE=INT32
)";

constexpr std::size_t kMaxInput = 512;

qel::TQelManager& model()
{
    static qel::TQelManager manager;
    static const bool loaded = [] {
        manager.SetIniFile(fuzz::scratchFile("exchange.ini", kModel));
        return !manager.Objects().empty();
    }();
    fuzz::expect(loaded, "the target's model loads");
    return manager;
}

// Every parameter after the stream went to the model in these blocks.
std::string received(const fuzz::Blocks& blocks)
{
    qel::TQelManager& manager = model();
    manager.DisablePdo();
    for (const auto block : blocks)
        manager.SetData(block);
    std::string text;
    for (const auto& [id, param] : manager.Objects())
        text += fuzz::liveText(*param) + '\n';
    return text;
}

// The records the stream gives in these blocks, in order.
std::vector<qel::stc_qel_msg> records(const fuzz::Blocks& blocks)
{
    qel::QelMsgStream stream;
    std::vector<qel::stc_qel_msg> msgs;
    for (const auto block : blocks)
        stream.feed(block, [&](const qel::stc_qel_msg& msg) { msgs.push_back(msg); });
    return msgs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> stream(data, std::min(size, kMaxInput));
    const std::string whole = received({stream});

    const std::vector<qel::stc_qel_msg> msgs = qel::decodeQelMsgs(stream);
    std::map<std::uint32_t, std::uint32_t> last;
    for (const qel::stc_qel_msg& msg : msgs)
        last[msg.Key] = msg.Value;
    for (const auto& [id, param] : model().Objects()) {
        const auto it = last.find(param->DataKey);
        fuzz::expect(param->Valid == (it != last.end()), "a parameter is valid when its key came");
        fuzz::expect(it == last.end() || param->LastRaw == it->second, "a parameter holds its key's last value");
    }

    for (const fuzz::Blocks& blocks : fuzz::cutsOf(stream)) {
        fuzz::expect(records(blocks) == msgs, "a stream cut anyhow gives the same records");
        fuzz::expect(received(blocks) == whole, "a stream cut anyhow sets the same");
    }
    return 0;
}
