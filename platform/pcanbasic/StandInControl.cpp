#include "platform/pcanbasic/StandInControl.h"

#include <dlfcn.h>

#include <stdexcept>
#include <vector>

namespace pcanbasic {

namespace {
// Entry is deduced from the member passed in, so the cast follows the declaration in the header.
template <typename Entry>
void lookUp(void* module, const char* name, Entry& entry)
{
    entry = reinterpret_cast<Entry>(dlsym(module, name));
    if (!entry)
        throw std::runtime_error(std::string("the stand-in PCANBasic library lacks ") + name);
}
} // namespace

StandInControl::StandInControl(const std::string& libraryPath)
{
    // Opening a library that the process has already loaded gives the same instance, so settings
    // made here reach the channels the program under test uses.
    m_module = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        throw std::runtime_error("cannot load " + libraryPath + ": " + dlerror());
    lookUp(m_module, "PcanStandIn_SetChannelBus", m_setChannelBus);
    lookUp(m_module, "PcanStandIn_SetBusError", m_setBusError);
    lookUp(m_module, "PcanStandIn_SetReadFailure", m_setReadFailure);
    lookUp(m_module, "PcanStandIn_SetCondition", m_setCondition);
    lookUp(m_module, "PcanStandIn_ClearSettings", m_clearSettings);
    lookUp(m_module, "PcanStandIn_LogCalls", m_logCalls);
    lookUp(m_module, "PcanStandIn_TakeCallLog", m_takeCallLog);
}

StandInControl::~StandInControl() { dlclose(m_module); }

void StandInControl::setChannelBus(TPCANHandle channel, const std::string& interfaceName) const
{
    m_setChannelBus(channel, interfaceName.c_str());
}
void StandInControl::setBusError(TPCANHandle channel, TPCANStatus status) const { m_setBusError(channel, status); }
void StandInControl::setReadFailure(TPCANHandle channel, TPCANStatus status) const
{
    m_setReadFailure(channel, status);
}
void StandInControl::setCondition(TPCANHandle channel, int condition) const { m_setCondition(channel, condition); }
void StandInControl::clearSettings() const { m_clearSettings(); }
void StandInControl::logCalls(bool on) const { m_logCalls(on ? 1 : 0); }

std::string StandInControl::takeCallLog() const
{
    std::vector<char> buffer(1 << 16);
    const std::size_t length = m_takeCallLog(buffer.data(), buffer.size());
    // The returned length is that of the whole log, which may exceed the 65536 bytes of the
    // buffer, so it is capped before the string is built.
    return std::string(buffer.data(), std::min(length, buffer.size()));
}

} // namespace pcanbasic
