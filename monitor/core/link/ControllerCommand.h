// Commands to the controller: values of the command word, each sent as every command is.
#pragma once

#include <array>
#include <cstdint>

namespace qel {
class TQelManager;
}

namespace monitor {

inline constexpr std::uint32_t kCommandObject = 60;
// The controller's control word: its unlock bit, its load-change interlock bit.
inline constexpr std::uint32_t kControlWordObject = 72;

// Every value the monitor writes to the command word.
enum class ControllerCommand : std::uint32_t {
    ZeroLoadAndDepth = 1,
    ResetCounter25 = 2,
    ResetCounter26 = 4,
    ResetCounter24 = 8,
    ResetCounter27 = 16,
    FactoryReset = 32,
    Unlock = 64,
    ModeInjectorKr3 = 256,
    ModeInjectorKr4 = 512,
    ModeInjectorKr8 = 1024,
    ModeTest = 2048,
    SaveAsFactorySettings = 4096,
};

inline constexpr std::array kControllerCommands{
    ControllerCommand::ZeroLoadAndDepth, ControllerCommand::ResetCounter25,  ControllerCommand::ResetCounter26,
    ControllerCommand::ResetCounter24,   ControllerCommand::ResetCounter27,  ControllerCommand::FactoryReset,
    ControllerCommand::Unlock,           ControllerCommand::ModeInjectorKr3, ControllerCommand::ModeInjectorKr4,
    ControllerCommand::ModeInjectorKr8,  ControllerCommand::ModeTest,        ControllerCommand::SaveAsFactorySettings,
};

// Queues one value of the command word: twice, 100 ms apart.
void queueControllerCommand(qel::TQelManager& manager, std::uint32_t code);
void queueControllerCommand(qel::TQelManager& manager, ControllerCommand command);

// Whether a command still waits in the model for the link to take it.
bool controllerCommandQueued(const qel::TQelManager& manager);

// A command that could not be sent must not reach the controller later, when the panel no longer
// expects it: the next exchange drops it unsent.
void withdrawControllerCommand(qel::TQelManager& manager);

} // namespace monitor
