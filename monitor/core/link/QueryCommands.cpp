/*
 * Matches the command against GetCount first and then against a table that pairs each list command
 * with a function giving one parameter's field as text. A list reply runs that function over the
 * parameters in the order given and ends each field with a semicolon. A command found in neither
 * place falls through to nullopt.
 */
#include "monitor/core/link/QueryCommands.h"

#include "monitor/core/records/format/LocalTime.h"
#include "qel/model/Qel_param.h"

#include <array>
#include <functional>

namespace monitor {

namespace {

using Field = std::function<std::string(const qel::TQelParam&)>;

struct ListCommand {
    std::string_view name;
    Field field;
};

const std::array<ListCommand, 5> kListCommands{{
    {"GetIds", [](const qel::TQelParam& p) { return std::to_string(p.Id); }},
    {"GetNames", [](const qel::TQelParam& p) { return p.Name; }},
    // The data model's unit, whatever the operator chose to see.
    {"GetUnits", [](const qel::TQelParam& p) { return p.UnitDefault; }},
    {"GetTypes", [](const qel::TQelParam& p) { return std::to_string(static_cast<int>(p.ValType)); }},
    // What the screens show: no value past its receive time-out either, not the last one received.
    {"GetValues", [](const qel::TQelParam& p) { return p.HasValue() ? p.ValueText : std::string("--"); }},
}};

} // namespace

std::optional<std::string> answerQuery(std::string_view command, std::span<qel::TQelParam* const> params,
                                       std::uint64_t stamp)
{
    if (command == "GetCount")
        return std::to_string(params.size());
    for (const ListCommand& list : kListCommands) {
        if (command != list.name)
            continue;
        // Only GetValues starts with the stamp, so with no parameters it still answers "<stamp>;".
        // The other lists then answer an empty string, which differs from the nullopt of an
        // unknown command.
        std::string reply = command == "GetValues" ? std::to_string(stamp) + ";" : std::string();
        for (const qel::TQelParam* p : params)
            reply += list.field(*p) + ";";
        return reply;
    }
    return std::nullopt;
}

std::uint64_t queryStamp(const records::LocalClock& clock)
{
    return records::PackTimeStamp(records::LocalDateTimeOf(clock.localMs()));
}

} // namespace monitor
