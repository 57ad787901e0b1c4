// QelServer's loader of the PCANBasic library: the library found by name at run time, its entry
// points by their names, and one wrapper per entry point that answers PCAN_ERROR_UNKNOWN while the
// library is not loaded.
#pragma once

#include "platform/pcanbasic/PCANBasic.h"

#include <cstdint>
#include <string>

namespace server {

// The library's name: the environment variable QEL_PCANBASIC (a name or a path), else libpcanbasic.so.
std::string PcanBasicLibraryName();

inline constexpr const char* kLibraryMissingText = "Не найден файл PCANBasic.dll!";
inline constexpr const char* kEntryPointsMissingText = "Невозможно загрузить функции из DLL!\"";

// The reception event. The library hands out a descriptor that is readable while received
// messages wait, where the service expects an event that the library signals.
class ReceiveEvent {
public:
    ReceiveEvent() = default;
    ReceiveEvent(const ReceiveEvent&) = delete;
    ReceiveEvent& operator=(const ReceiveEvent&) = delete;

    // True as soon as messages wait; false after waitMs, and always false while not attached.
    bool Wait(std::uint32_t waitMs) const;
    void Close() { m_fd = -1; }

private:
    friend class PCANBasicClass;
    int m_fd = -1; // the library's: closed by it when the channel is uninitialised
};

class PCANBasicClass {
public:
    static constexpr TPCANStatus kNotLoaded = PCAN_ERROR_UNKNOWN;

    // Loads the library; LoadFailure then says why it cannot be used.
    explicit PCANBasicClass(const std::string& libraryName);
    ~PCANBasicClass();
    PCANBasicClass(const PCANBasicClass&) = delete;
    PCANBasicClass& operator=(const PCANBasicClass&) = delete;

    void Unload();
    bool Loaded() const { return m_loaded; }
    // Why the library is not loaded: the system's reason it does not load (which names the file), or
    // the entry points it lacks; empty once it is.
    const std::string& LoadFailure() const { return m_loadFailure; }

    TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate btr0btr1, TPCANType hwType, std::uint32_t ioPort,
                               std::uint16_t interrupt) const;
    TPCANStatus CAN_Uninitialize(TPCANHandle channel) const;
    TPCANStatus CAN_Reset(TPCANHandle channel) const;
    TPCANStatus CAN_GetStatus(TPCANHandle channel) const;
    TPCANStatus CAN_Read(TPCANHandle channel, TPCANMsg* message, TPCANTimestamp* timestamp) const;
    TPCANStatus CAN_Write(TPCANHandle channel, TPCANMsg* message) const;
    TPCANStatus CAN_FilterMessages(TPCANHandle channel, std::uint32_t fromId, std::uint32_t toId, TPCANMode mode) const;
    TPCANStatus CAN_GetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t length) const;
    TPCANStatus CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t length) const;
    // The reception event, attached (event) or detached (null). Attaching reads the library's
    // descriptor; detaching only forgets it.
    TPCANStatus CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, ReceiveEvent* event);

private:
    void Load(const std::string& libraryName);

    void* m_module = nullptr;
    decltype(&::CAN_Initialize) m_initialize = nullptr;
    decltype(&::CAN_Uninitialize) m_uninitialize = nullptr;
    decltype(&::CAN_Reset) m_reset = nullptr;
    decltype(&::CAN_GetStatus) m_getStatus = nullptr;
    decltype(&::CAN_Read) m_read = nullptr;
    decltype(&::CAN_Write) m_write = nullptr;
    decltype(&::CAN_FilterMessages) m_filterMessages = nullptr;
    decltype(&::CAN_GetValue) m_getValue = nullptr;
    decltype(&::CAN_SetValue) m_setValue = nullptr;
    decltype(&::CAN_GetErrorText) m_getErrorText = nullptr;
    bool m_loaded = false;
    std::string m_loadFailure;
    ReceiveEvent* m_attached = nullptr;
};

} // namespace server
