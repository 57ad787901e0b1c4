// What one operation's requests travel with, made where the operation starts from the program's
// settings and handed down to the services and transfers: the interface with the serial port it goes
// through, the protocol variant, whether the controller took CAN block transfers, the user's cancel
// request, and the feedback the requests report through.
#pragma once
#include "platform/comm/CommControl.h"
#include "plclink/link/base/CancelRequest.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

struct LinkContext {
    // The serial link is built on the interface's port: MSComm1 for RS232, MSComm2 for USB.
    LinkContext(LinkInterface chosen, ProtocolVariant& programVariant, SerialPorts* programPorts,
                bool& programCanBlockActive, CancelRequest& cancelRequest, Feedback& operationFeedback)
        : interface(chosen),
          variant(programVariant),
          ports(programPorts),
          serialPort(!programPorts       ? nullptr
                     : chosen == ifRs232 ? &programPorts->MSComm1()
                     : chosen == ifUsb   ? &programPorts->MSComm2()
                                         : nullptr),
          canBlockActive(programCanBlockActive),
          cancel(cancelRequest),
          feedback(operationFeedback)
    {
    }

    // RS232 and USB both carry the serial block frames; only CAN does not.
    bool onSerialLine() const { return interface == ifRs232 || interface == ifUsb; }
    // What the variant decides for the requests and the images they carry.
    std::uint8_t crcWordSize() const { return CrcWordSizeOf(variant); }

    const LinkInterface interface;
    // The program's setting: the login's switch to the variant the controller answers in stays the
    // program's, as its menus and DOWNLOAD.CFG show it.
    ProtocolVariant& variant;
    // Without them the serial links send and read nothing and a port's test fails.
    SerialPorts* const ports;
    platform::CommControl* const serialPort;
    // The last login's probe found that the controller takes CAN block transfers; the requests after
    // it, in this operation or a later one, go as block transfers until the next login asks again.
    bool& canBlockActive;
    CancelRequest& cancel;
    // Progress, status, messages and questions; the boxes follow the program's cancel request.
    Feedback& feedback;
};

} // namespace plclink
