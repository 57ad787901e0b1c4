// What the program's link is made of for its whole run: the serial ports that main makes and hands
// over, the user's cancel request, and the link context every operation starts with, made from the
// settings at the operation's start.
#pragma once
#include "plclink/link/base/CancelRequest.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/BusyHold.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plclink {

// The ports the operations work on. Without them (nullptr, the default) the serial links send and
// read nothing and a port's test fails.
void UseSerialPorts(SerialPorts* ports);
SerialPorts* ProgramSerialPorts();

// What the windows' Cancel, the close of the main window and a refused dialog set.
CancelRequest& ProgramCancelRequest();

// A termination signal (SIGINT, SIGTERM, SIGHUP) ends what runs as a cancel does, and the program
// after it: the signal is kept for the exit code (128 + its number) and the cancel requested.
void StopBySignal(int signal);
// The signal that stops the program; 0 while none did.
int ProgramStopSignal();
// "interrupted by SIGTERM", for the line that ends such a run.
std::string InterruptedText();

// An operation's link over the selected interface, in the variant of the settings.
LinkContext StartLink();
// Over the interface given, whatever is selected (the CAN window's scan goes over CAN).
LinkContext StartLink(LinkInterface interface);

// What a command of the program runs on: the link context of its start and its hold on the busy
// flag (BusyHold), for as long as the command lives.
struct Operation {
    LinkContext link;
    BusyHold busy;
};

// A command's operation over the selected interface, or nullopt while another operation runs: the
// command then returns at once.
std::optional<Operation> StartOperation();

// The step on an operation of its own; false, and nothing done, while another operation runs.
bool RunOperation(const std::function<void(LinkContext&)>& step);

// The interface of the operations to come; the window shows it checked.
void SelectInterface(LinkInterface selected);

// The settings' switch of the variant (a menu entry, a setting word, DOWNLOAD.CFG); a change closes
// the selected interface.
void SelectProtocolVariant(ProtocolVariant variant);
void SelectProtocolVariant(std::int16_t& variant);

} // namespace plclink
