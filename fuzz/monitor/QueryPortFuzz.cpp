// The monitor's text query port, with any command and any parameters: only the exact commands are
// answered, "GetCount" with the count and the lists with one field and ";" per parameter (after the
// time stamp for "GetValues"); the reply's Windows-1251 form for the wire is made without a fault and
// is the reply itself when that is ASCII.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "monitor/core/link/QueryCommands.h"
#include "platform/codepage/Codepage.h"
#include "qel/model/Qel_param.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr std::size_t kMaxParams = 40;
constexpr std::array<std::string_view, 6> kCommands{"GetCount", "GetIds",   "GetNames",
                                                    "GetUnits", "GetTypes", "GetValues"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto stamp = input.take<std::uint64_t>();
    const auto pick = input.take<std::uint8_t>();
    std::string command = input.takeText();
    if (pick < kCommands.size())
        command = kCommands[pick];
    std::vector<std::unique_ptr<qel::TQelParam>> owned;
    std::vector<qel::TQelParam*> params;
    while (!input.empty() && params.size() < kMaxParams) {
        auto& p = *owned.emplace_back(std::make_unique<qel::TQelParam>());
        p.Id = input.take<std::int32_t>();
        p.ValType = static_cast<qel::TValType>(input.take<std::uint8_t>() % 8);
        p.Name = input.takeText();
        p.UnitDefault = input.takeText();
        p.ValueText = input.takeText();
        params.push_back(&p);
    }

    const std::optional<std::string> reply = monitor::answerQuery(command, params, stamp);
    const bool known = std::ranges::find(kCommands, std::string_view(command)) != kCommands.end();
    fuzz::expect(reply.has_value() == known, "only the exact commands are answered");
    if (!reply)
        return 0;
    if (command == "GetCount") {
        fuzz::expect(*reply == std::to_string(params.size()), "GetCount gives the count");
    } else {
        const auto fields = static_cast<std::size_t>(std::ranges::count(*reply, ';'));
        fuzz::expect(fields >= params.size() + (command == "GetValues" ? 1 : 0), "a list has a field per parameter");
        fuzz::expect(params.empty() && command != "GetValues" ? reply->empty() : reply->back() == ';',
                     "a list ends with its last field's ;");
    }
    const std::string wire = platform::fromUtf8(*reply, platform::Codepage::Windows1251);
    if (std::ranges::all_of(*reply, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        fuzz::expect(wire == *reply, "an ASCII reply goes as it is");
    return 0;
}
