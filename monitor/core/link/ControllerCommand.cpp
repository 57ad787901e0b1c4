#include "monitor/core/link/ControllerCommand.h"

#include "qel/model/Qelmanager.h"

namespace monitor {

namespace {

constexpr std::int32_t kCommandRepeat = 2;
constexpr std::uint32_t kCommandIntervalMs = 100;

} // namespace

void queueControllerCommand(qel::TQelManager& manager, std::uint32_t code)
{
    manager.AddSdo(kCommandObject, code, kCommandRepeat, kCommandIntervalMs);
}

void queueControllerCommand(qel::TQelManager& manager, ControllerCommand command)
{
    queueControllerCommand(manager, static_cast<std::uint32_t>(command));
}

bool controllerCommandQueued(const qel::TQelManager& manager)
{
    const qel::TQelParam* word = manager.GetObj(kCommandObject);
    return word && manager.Sdos().contains(word->DataKey);
}

void withdrawControllerCommand(qel::TQelManager& manager)
{
    // The same write with no sends left and no interval: finished, unsent, at the next exchange.
    if (controllerCommandQueued(manager))
        manager.AddSdo(kCommandObject, 0, 0, 0);
}

} // namespace monitor
