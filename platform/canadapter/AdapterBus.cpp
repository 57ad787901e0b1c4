/*
 * Resolves the adapters' bus name anew on each call, starting from a process-wide optional that
 * the setter fills, and opens that bus with hub hosting turned off.
 */
#include "platform/canadapter/AdapterBus.h"

#include <cstdlib>
#include <optional>

namespace platform::can {

namespace {
std::optional<std::string>& configured()
{
    static std::optional<std::string> name;
    return name;
}
} // namespace

void setAdapterInterface(const std::string& interfaceName) { configured() = interfaceName; }
void clearAdapterInterface() { configured().reset(); }

std::string adapterInterface()
{
    // An interface set to an empty string still wins here, whereas an empty environment variable
    // counts as unset.
    if (configured())
        return *configured();
    if (const char* fromEnvironment = std::getenv("QEL_CAN_ADAPTER"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return "can0";
}

bool openAdapterBus(CanBus& bus)
{
    BusOptions options;
    options.mayHostHub = false;
    return bus.open(adapterInterface(), options);
}

} // namespace platform::can
