// The monitor's side of the data link: the three-step cycle that the request timer drives
// (close, connect, check), independent of the socket and the data model behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace monitor {

// The client socket as the cycle uses it.
class LinkSocket {
public:
    virtual ~LinkSocket() = default;
    // Starts a non-blocking connection; the result shows later in isConnected().
    virtual void open() = 0;
    // Closes the connection (if any) and makes the socket inactive.
    virtual void close() = 0;
    // Open and established.
    virtual bool isConnected() const = 0;
    // Sends the whole block or closes the connection.
    virtual void send(std::span<const std::uint8_t> block) = 0;
};

// What the link takes from and gives to the data model.
class LinkModel {
public:
    virtual ~LinkModel() = default;
    // Appends the records of the writes that are due to the empty block.
    virtual void getData(std::vector<std::uint8_t>& block) = 0;
    // A block as the socket received it; a record may go on in the next block.
    virtual void setData(std::span<const std::uint8_t> block) = 0;
    // Every bound parameter becomes not valid; a partly received record is forgotten.
    virtual void disablePdo() = 0;
};

enum class LinkStep { Close, Connect, Check };

// A change of the link as its checks see it, each told once: the first check that finds no
// server (Unreachable), the loss of a link that was up (Lost), and its return (Back).
enum class LinkChange { Unreachable, Lost, Back };

class LinkCycle {
public:
    static constexpr std::uint32_t kFirstTickMs = 500;
    static constexpr std::uint32_t kStepMs = 1000;
    static constexpr std::uint32_t kDefaultRequestMs = 5000;

    LinkCycle(LinkSocket& socket, LinkModel& model, std::uint32_t requestPeriodMs);

    // One step of the cycle; afterwards period() is the timer's period.
    void tick();
    void setChangeHandler(std::function<void(LinkChange)> handler) { m_onChange = std::move(handler); }
    // Sends the writes that are due now, between the request timer's exchanges, when the link is
    // up; sends nothing when none is due.
    void sendDueWrites();

    LinkStep step() const { return m_step; }
    // The last check found the link up and exchanged on it.
    bool exchanging() const { return m_exchanging; }
    std::uint32_t period() const { return m_period; }
    std::uint32_t requestPeriod() const { return m_requestPeriod; }

private:
    void sendBlock();
    void checked(bool up);

    LinkSocket& m_socket;
    LinkModel& m_model;
    std::uint32_t m_requestPeriod;
    std::uint32_t m_period = kFirstTickMs;
    LinkStep m_step = LinkStep::Close;
    bool m_exchanging = false;
    std::vector<std::uint8_t> m_block;
    std::function<void(LinkChange)> m_onChange;
    std::optional<bool> m_lastUp; // none before the first check
};

} // namespace monitor
