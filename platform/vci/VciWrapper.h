// Stand-in of the second-generation VCI driver object (the wrapper type library's VCIWrapper):
// the board, queue and transmit calls of the library with their results returned through the last
// argument, and a receive event raised on the thread that made the object while its event loop runs.
#pragma once

#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vci {

class VCIWrapper {
public:
    VCIWrapper();
    ~VCIWrapper();
    VCIWrapper(const VCIWrapper&) = delete;
    VCIWrapper& operator=(const VCIWrapper&) = delete;

    void OpenBoard(std::int32_t boardType, std::int32_t base, std::uint8_t irq, std::int32_t& boardHandle);
    // The open of network boards (the board type, a time-out in ms and an address text, empty for the first found).
    void OpenBoard2(std::int32_t boardType, std::int32_t timeoutMs, const std::string& address,
                    std::int32_t& boardHandle);
    void InitCan(std::int32_t board, std::int32_t canNo, std::int32_t bt0, std::int32_t bt1, std::int32_t mode,
                 std::int32_t& result);
    void ConfigQueue(std::int32_t board, std::int32_t canNo, std::int32_t queueType, std::int32_t size,
                     std::int32_t limit, std::int32_t time, std::int32_t tsResolution, std::int32_t& queueHandle);
    void AssignRxQueObj(std::int32_t board, std::int32_t queue, std::int32_t mode, std::int32_t code, std::int32_t mask,
                        std::int32_t& result);
    void StartCan(std::int32_t board, std::int32_t canNo, std::int32_t& result);
    void TransmitObj(std::int32_t board, std::int32_t queue, std::int32_t id, std::int32_t length,
                     const std::vector<std::uint8_t>& data, std::int32_t& result);
    void ReadQueStatus(std::int32_t board, std::int32_t queue, std::int32_t& count);
    // Reads one message: read is the number read (0 or 1); the time stamp, identifier, data length,
    // remote flag and reserved byte, and the data bytes.
    void ReadQueObj(std::int32_t board, std::int32_t queue, std::int32_t count, std::int32_t& read,
                    std::uint32_t& timeStamp, std::uint32_t& id, std::uint8_t& length, std::uint8_t& remote,
                    std::uint8_t& reserved, std::vector<std::uint8_t>& data);
    void ResetBoard(std::int32_t board, std::int32_t& result);
    void CancelBoard(std::int32_t board, std::int32_t& result);

    // Raised with the board and receive queue when messages arrived in a started receive queue: at
    // once on their arrival, and again every millisecond while the handler leaves some unread.
    void setOnVCIRxEvent(std::function<void(std::int32_t board, std::int32_t queue)> handler)
    {
        m_onRxEvent = std::move(handler);
    }

private:
    struct WatchedQueue {
        std::int32_t board;
        std::int32_t queue;
    };
    struct ArrivalWatch {
        std::int32_t board;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    void poll();
    void forgetBoard(std::int32_t board);
    void watchArrivals(std::int32_t board);
    // Before the board stops or closes: its descriptor may go with it.
    void stopWatchingArrivals(std::int32_t board);
    void setWatchingArrivals(bool on);

    std::vector<ArrivalWatch> m_arrivals; // of started boards
    QTimer m_unreadRetry;
    std::vector<std::int32_t> m_boards;                              // opened through this object
    std::vector<WatchedQueue> m_receiveQueues;                       // of started boards
    std::vector<std::pair<std::int32_t, std::int32_t>> m_configured; // receive queues by board
    std::function<void(std::int32_t, std::int32_t)> m_onRxEvent;
    bool m_dispatching = false;
};

} // namespace vci
