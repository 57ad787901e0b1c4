/*
 * Hands a code to the manager's AddSdo under one fixed object number, with the same repeat count
 * and interval for each command.
 */
#include "monitor/core/ControllerCommand.h"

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

} // namespace monitor
