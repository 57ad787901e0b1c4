/*
 * Replaces the rate at the front of the RS232 control's settings text and leaves the rest as it
 * was.
 */
#include "plclink/app/commands/Settings.h"

#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/context/SerialPorts.h"

#include <string>

namespace plclink {

void SetRs232Rate(std::int32_t rate)
{
    SerialPorts* ports = ProgramSerialPorts();
    if (!ports)
        return;
    const std::string& old = ports->MSComm1().Settings();
    // From "57600,n,8,1" the tail ",n,8,1" is kept, so rate 115200 gives "115200,n,8,1"; a text of
    // six characters or fewer is kept whole.
    const std::string tail = old.size() > 6 ? old.substr(old.size() - 6) : old;
    ports->MSComm1().setSettings(std::to_string(rate) + tail);
}

} // namespace plclink
