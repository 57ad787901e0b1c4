// The controller's CANopen SDO server (variants 2 and 3): requests are downloaded to 0x1025/1,
// bulk data to 0x1F50/1, responses uploaded from 0x1025/3; expedited, segmented and block
// transfers, with the faults the model has armed.
#pragma once
#include "sim/controller/can/CanPort.h"

#include <chrono>
#include <optional>

namespace sim::controller {

class SdoServer {
public:
    SdoServer(ControllerModel& model, CanPort& port);
    // Serves transfers until the port stops; awaitingRequest is true while it waits between them.
    void run(std::atomic<bool>& awaitingRequest);

    // CiA 301 abort codes the server uses.
    static constexpr std::uint32_t kAbortToggle = 0x05030000;
    static constexpr std::uint32_t kAbortTimeout = 0x05040000;
    static constexpr std::uint32_t kAbortCommand = 0x05040001;
    static constexpr std::uint32_t kAbortBlockSize = 0x05040002;
    static constexpr std::uint32_t kAbortWriteOnly = 0x06010001;
    static constexpr std::uint32_t kAbortReadOnly = 0x06010002;
    static constexpr std::uint32_t kAbortNoObject = 0x06020000;
    static constexpr std::uint32_t kAbortLength = 0x06070010;
    static constexpr std::uint32_t kAbortNoSubIndex = 0x06090011;
    static constexpr std::uint32_t kAbortGeneral = 0x08000000;
    static constexpr std::uint32_t kAbortNoData = 0x08000024;

    // How long the server waits for the client's next message inside a transfer; a transfer the
    // client gave up is closed before its next one begins (the client never aborts).
    static constexpr std::chrono::milliseconds kClientWait{1000};

private:
    struct Multiplexer {
        std::uint16_t index = 0;
        std::uint8_t subIndex = 0;
        bool operator==(const Multiplexer&) const = default;
    };
    enum class Access { Download, Upload };

    std::optional<Bytes> next();
    void dispatch(const Bytes& message);
    // False (after an abort, when needed) when the object cannot be accessed that way.
    bool checkObject(const Multiplexer& mux, Access access);
    bool emit(Bytes message); // false once a fault ends the transfer
    void abort(const Multiplexer& mux, std::uint32_t code);
    Bytes withMux(std::uint8_t command, const Multiplexer& mux, std::uint32_t data = 0) const;

    void download(const Bytes& initiate, const Multiplexer& mux);
    void blockDownload(const Bytes& initiate, const Multiplexer& mux);
    void upload(const Multiplexer& mux);
    void segmentedUpload(const Multiplexer& mux);
    void blockUpload(const Bytes& initiate, const Multiplexer& mux);
    void deliver(const Bytes& data, const Multiplexer& mux);
    // The response waiting for its upload; waits while the controller still works on it.
    bool awaitResponse();
    void responseDelivered();
    // True (and used up) when the fault is armed for this count.
    bool fires(std::optional<int> Faults::*fault, int count);
    bool wrongToggleNow();
    // The slow answer's wait, cut short when the controller falls silent or the port stops.
    void holdSlowBulkAnswer();

    ControllerModel& m_model;
    CanPort& m_port;
    std::optional<Bytes> m_pushedBack;
    std::optional<Bytes> m_response;
    std::chrono::steady_clock::time_point m_responseReady{};
    Faults m_faults;
    int m_sent = 0;            // messages the server sent in the current transfer
    int m_segments = 0;        // segments of the current transfer
    Multiplexer m_transferMux; // the object of the current transfer, for an abort mid-transfer
};

} // namespace sim::controller
