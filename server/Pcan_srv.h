// The service of one channel of a CAN adapter driven by the PCANBasic library.
#pragma once

#include "server/PCANBasicClass.h"
#include "server/Qel_srv.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace server {

// The channel of a PORT text: its decimal number kept in 8 bits, 81 when it is not a number.
TPCANHandle PcanChannelOfPort(const std::string& port);

// The messages with data length 6, in arrival order, into map (latest value per key).
void DecodePcanMessages(std::span<const TPCANMsg> messages, std::uint32_t serviceNo, qel_msg_map& map);

class TPCANSrv final : public TQelSrv {
public:
    using Sleep = std::function<void(std::uint32_t ms)>;

    // sleep: the pauses of the initialisation and reset (empty: the thread sleeps).
    explicit TPCANSrv(std::string libraryName = PcanBasicLibraryName(), Sleep sleep = {});
    ~TPCANSrv() override;

    void Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner) override;
    TPCANHandle GetChannel() const { return Channel; }

    static constexpr std::uint32_t kStepPauseMs = 300;
    static constexpr std::uint32_t kReceiveWaitMs = 100;

protected:
    // The open step initialises the channel, and the close step resets it: any failure of the
    // channel means a complete new initialisation.
    bool OpenDevice() override;
    void ResetDevice() override;
    bool ReceiveFrames() override;
    void DecodeFrames() override;
    bool SendWrites() override;
    void CloseDevice() override;

private:
    void Pause() const;

    ReceiveEvent RxEvent;
    std::vector<TPCANMsg> m_received; // the messages of one drain of the queue, in arrival order
    std::unique_ptr<PCANBasicClass> Pcan;
    TPCANHandle Channel = PCAN_USBBUS1;
    std::string m_libraryName;
    Sleep m_sleep;
};

} // namespace server
