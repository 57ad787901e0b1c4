// What tests and the demo can ask of the stand-in PCANBasic library beyond the library's own entry
// points: which bus a channel runs on, and faults on request. The library stays loaded once loaded,
// so these settings outlive an unload by the program under test.
#pragma once

#include "platform/pcanbasic/PCANBasic.h"

#include <cstddef>
#include <string>

extern "C" {
// The bus layer interface of a channel; otherwise the environment variable QEL_PCAN<channel>
// (for example QEL_PCAN81=tcp://127.0.0.1:35468/can0), otherwise can0. Read by CAN_Initialize.
void PcanStandIn_SetChannelBus(TPCANHandle channel, const char* interfaceName);
// CAN_GetStatus reports status (0: the channel's own) and CAN_Write refuses with it.
void PcanStandIn_SetBusError(TPCANHandle channel, TPCANStatus status);
// CAN_Read fails with status (0: reads as usual), whether messages wait or not.
void PcanStandIn_SetReadFailure(TPCANHandle channel, TPCANStatus status);
// The channel condition CAN_GetValue reports; a negative value: the channel's own.
void PcanStandIn_SetCondition(TPCANHandle channel, int condition);
// Every setting above back to its default, the call log off and empty.
void PcanStandIn_ClearSettings();
// While on, every entry point call is logged as one line: its name and arguments.
void PcanStandIn_LogCalls(int on);
// Copies the log (up to size bytes, not terminated) into buffer and empties it; returns its length.
std::size_t PcanStandIn_TakeCallLog(char* buffer, std::size_t size);
}

namespace pcanbasic {

// The stand-in as a test reaches it: loaded by path, its settings entry points looked up.
class StandInControl {
public:
    // Throws when the library or one of its settings entry points is missing.
    explicit StandInControl(const std::string& libraryPath);
    ~StandInControl();
    StandInControl(const StandInControl&) = delete;
    StandInControl& operator=(const StandInControl&) = delete;

    void setChannelBus(TPCANHandle channel, const std::string& interfaceName) const;
    void setBusError(TPCANHandle channel, TPCANStatus status) const;
    void setReadFailure(TPCANHandle channel, TPCANStatus status) const;
    void setCondition(TPCANHandle channel, int condition) const;
    void clearSettings() const;
    void logCalls(bool on) const;
    std::string takeCallLog() const;

private:
    void* m_module = nullptr;
    decltype(&PcanStandIn_SetChannelBus) m_setChannelBus = nullptr;
    decltype(&PcanStandIn_SetBusError) m_setBusError = nullptr;
    decltype(&PcanStandIn_SetReadFailure) m_setReadFailure = nullptr;
    decltype(&PcanStandIn_SetCondition) m_setCondition = nullptr;
    decltype(&PcanStandIn_ClearSettings) m_clearSettings = nullptr;
    decltype(&PcanStandIn_LogCalls) m_logCalls = nullptr;
    decltype(&PcanStandIn_TakeCallLog) m_takeCallLog = nullptr;
};

} // namespace pcanbasic
