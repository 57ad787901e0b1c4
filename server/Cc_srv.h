// The service of a CAN network reached through the `can` driver library.
#pragma once

#include "platform/can/can.h"
#include "qel/model/Qel_common.h"
#include "server/Qel_srv.h"

#include <cstdint>
#include <span>
#include <vector>

namespace server {

// A device's message: identifier = device number, data = 16-bit parameter, 32-bit value (LE).
qel::DataKey DeviceMessageKey(std::uint32_t serviceNo, const CanMessage& msg);
std::uint32_t DeviceMessageValue(const CanMessage& msg);
// A write to a device: identifier 0x400 + device, 6 bytes of parameter and value.
CanMessage DeviceWriteMessage(qel::DataKey key, std::uint32_t value);

// Every message, in arrival order, into map (latest value per key).
void DecodeDeviceMessages(std::span<const CanMessage> messages, std::uint32_t serviceNo, qel_msg_map& map);

class TCCSrv final : public TQelSrv {
public:
    explicit TCCSrv(const platform::Clock& clock = platform::systemClock());
    ~TCCSrv() override;

    void Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner) override;

    static constexpr std::uint32_t kReceiveWindowMs = 100;
    static constexpr std::uint32_t kOpenRetryMs = 100;
    // Messages taken from the network at once; the window's wait ends early only for this many.
    static constexpr std::uint32_t kReceiveBatch = 512;

protected:
    bool OpenDevice() override;
    bool ReceiveFrames() override;
    void DecodeFrames() override;
    bool SendWrites() override;
    void CloseDevice() override;

private:
    // Counts the writes the network took but lost, with dropWaiting also those it still holds.
    void CountLostSends(bool dropWaiting);

    std::int32_t NetHandle = 0;
    std::vector<std::uint32_t> Selection;
    std::vector<CanMessage> m_received; // the receive window's messages, in arrival order
    std::vector<std::uint32_t> m_batchLengths;
};

} // namespace server
