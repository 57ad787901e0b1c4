/*
 * Opens a CAN library at run time, resolves its entry points into function pointers and forwards
 * calls through them. A single flag, set only when every name was found, guards all the wrappers,
 * so a partly usable library behaves like an absent one. The object also remembers the one receive
 * event attached to it, so that unloading or attaching another can make that event forget its
 * descriptor first.
 */
#include "server/PCANBasicClass.h"

#include <dlfcn.h>
#include <poll.h>

#include <cstdlib>

namespace server {

namespace {
// The entry point of that name, or the name added to the missing ones.
template <typename Entry>
void lookUp(void* module, const char* name, Entry& entry, std::string& missing)
{
    // The address is cast to the exact pointer type of the member passed in, so the declared
    // signature must match the library's.
    entry = reinterpret_cast<Entry>(dlsym(module, name));
    if (!entry)
        missing += (missing.empty() ? "" : ", ") + std::string(name);
}
} // namespace

std::string PcanBasicLibraryName()
{
    // A variable that is set but empty counts as unset.
    if (const char* name = std::getenv("QEL_PCANBASIC"); name && *name)
        return name;
    return "libpcanbasic.so";
}

bool ReceiveEvent::Wait(std::uint32_t waitMs) const
{
    // A failed or interrupted poll returns -1 and so reads as false, just like a timeout; an error
    // condition without readable data does too.
    pollfd p{m_fd, POLLIN, 0};
    // A negative descriptor is never ready: the wait then lasts its whole time, as on an event
    // that nobody signals.
    return ::poll(&p, 1, static_cast<int>(waitMs)) > 0 && (p.revents & POLLIN);
}

PCANBasicClass::PCANBasicClass(const std::string& libraryName) { Load(libraryName); }

PCANBasicClass::~PCANBasicClass() { Unload(); }

void PCANBasicClass::Load(const std::string& libraryName)
{
    // A second load would overwrite the handle and leak it, so Unload has to come first.
    if (m_module)
        return;
    // Immediate binding makes a library with unresolved functions of its own fail here, not in the
    // middle of a later call.
    m_module = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        // Read at once and only once: dlerror clears its message when called, and may return null.
        const char* reason = dlerror();
        m_loadFailure = std::string(kLibraryMissingText) + " «" + libraryName +
                        "» (QEL_PCANBASIC) не загружается: " + (reason ? reason : "причина не известна");
        return;
    }
    // Every name is looked up, so that the line names each one missing.
    std::string missing;
    lookUp(m_module, "CAN_Initialize", m_initialize, missing);
    lookUp(m_module, "CAN_Uninitialize", m_uninitialize, missing);
    lookUp(m_module, "CAN_Reset", m_reset, missing);
    lookUp(m_module, "CAN_GetStatus", m_getStatus, missing);
    lookUp(m_module, "CAN_Read", m_read, missing);
    lookUp(m_module, "CAN_Write", m_write, missing);
    lookUp(m_module, "CAN_FilterMessages", m_filterMessages, missing);
    lookUp(m_module, "CAN_GetValue", m_getValue, missing);
    lookUp(m_module, "CAN_SetValue", m_setValue, missing);
    lookUp(m_module, "CAN_GetErrorText", m_getErrorText, missing);
    // With a name missing the module stays open but unused until Unload closes it. Three names
    // found and one absent still means not loaded.
    m_loaded = missing.empty();
    if (!m_loaded)
        m_loadFailure =
            std::string(kEntryPointsMissingText) + " В «" + libraryName + "» (QEL_PCANBASIC) нет " + missing;
}

void PCANBasicClass::Unload()
{
    // The event belongs to the caller and is reached through a plain pointer, so it must outlive
    // this object or be detached before it is destroyed.
    if (m_attached)
        m_attached->Close();
    m_attached = nullptr;
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
    // After dlclose these addresses may point into unmapped code, so none is kept. Channels are
    // not uninitialised here; the caller does that while the library is still loaded.
    m_initialize = nullptr;
    m_uninitialize = nullptr;
    m_reset = nullptr;
    m_getStatus = nullptr;
    m_read = nullptr;
    m_write = nullptr;
    m_filterMessages = nullptr;
    m_getValue = nullptr;
    m_setValue = nullptr;
    m_getErrorText = nullptr;
    m_loaded = false;
    m_loadFailure.clear();
}

TPCANStatus PCANBasicClass::CAN_Initialize(TPCANHandle channel, TPCANBaudrate btr0btr1, TPCANType hwType,
                                           std::uint32_t ioPort, std::uint16_t interrupt) const
{
    // The flag implies that every pointer is set, so no wrapper tests its own.
    return m_loaded ? m_initialize(channel, btr0btr1, hwType, ioPort, interrupt) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_Uninitialize(TPCANHandle channel) const
{
    return m_loaded ? m_uninitialize(channel) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_Reset(TPCANHandle channel) const { return m_loaded ? m_reset(channel) : kNotLoaded; }

TPCANStatus PCANBasicClass::CAN_GetStatus(TPCANHandle channel) const
{
    return m_loaded ? m_getStatus(channel) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_Read(TPCANHandle channel, TPCANMsg* message, TPCANTimestamp* timestamp) const
{
    return m_loaded ? m_read(channel, message, timestamp) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_Write(TPCANHandle channel, TPCANMsg* message) const
{
    return m_loaded ? m_write(channel, message) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_FilterMessages(TPCANHandle channel, std::uint32_t fromId, std::uint32_t toId,
                                               TPCANMode mode) const
{
    return m_loaded ? m_filterMessages(channel, fromId, toId, mode) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_GetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer,
                                         std::uint32_t length) const
{
    return m_loaded ? m_getValue(channel, parameter, buffer, length) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer,
                                         std::uint32_t length) const
{
    return m_loaded ? m_setValue(channel, parameter, buffer, length) : kNotLoaded;
}

TPCANStatus PCANBasicClass::CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, ReceiveEvent* event)
{
    if (!m_loaded)
        return kNotLoaded;
    // This overload handles the receive event alone; other parameters go through the overload with
    // a buffer and a length.
    if (parameter != PCAN_RECEIVE_EVENT)
        return PCAN_ERROR_ILLPARAMTYPE;
    // The old event is released before the new descriptor is asked for, so if that request fails,
    // no event is attached at all.
    if (m_attached)
        m_attached->Close();
    m_attached = nullptr;
    if (!event)
        return PCAN_ERROR_OK;
    std::uint32_t fd = 0;
    const TPCANStatus status = m_getValue(channel, PCAN_RECEIVE_EVENT, &fd, sizeof fd);
    if (status != PCAN_ERROR_OK)
        return status;
    // The descriptor is borrowed: the event polls it but does not close it.
    event->m_fd = static_cast<int>(fd);
    m_attached = event;
    return PCAN_ERROR_OK;
}

} // namespace server
