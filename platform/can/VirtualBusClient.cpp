#include "platform/can/VirtualBusClient.h"

#include "platform/can/IoThread.h"
#include "platform/can/LinkRecovery.h"
#include "platform/can/SocketIo.h"
#include "platform/can/VirtualBusText.h"
#include "platform/can/VirtualHub.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::can {

namespace {

// Bytes waiting for the hub past which a send is refused: the hub stopped reading.
constexpr std::size_t kBacklogLimit = 8u << 20;
constexpr std::size_t kReadBuffer = 64 * 1024;
// A frame sent this soon after a direct write goes out with the I/O thread's next write: a
// burst leaves in a few large writes instead of one system call a frame, and a frame on its
// own still leaves at once.
constexpr std::chrono::microseconds kBurstWindow{50};
// How long a client waits for the hub's answer to its ping: Qt's hub gives none.
constexpr int kPongWaitMs = 200;

struct HubAddress {
    std::string host;
    std::uint16_t port = 0;
    int channel = 0;
    bool loopback = false;
};

// Read as Qt's virtualcan plugin reads its interface names, so that both find the same hub.
std::optional<HubAddress> parseInterface(const std::string& interfaceName)
{
    const QUrl url(QString::fromStdString(interfaceName));
    static const QRegularExpression channelPattern(QStringLiteral("can(\\d)"));
    const QRegularExpressionMatch match = channelPattern.match(url.fileName());
    if (!match.hasMatch())
        return std::nullopt;
    HubAddress address;
    address.channel = match.captured(1).toInt();
    if (address.channel >= virtualbus::kChannels)
        return std::nullopt;
    // A name such as localhost is looked up once, at the open.
    address.host = sockets::numericAddress(url.host().isEmpty() ? "127.0.0.1" : url.host().toStdString());
    if (address.host.empty())
        return std::nullopt;
    address.loopback = QHostAddress(QString::fromStdString(address.host)).isLoopback();
    address.port = static_cast<std::uint16_t>(url.port(virtualbus::kDefaultHubPort));
    return address;
}

// The I/O thread's side of one client: connecting, reading, reconnecting. Sends come from any
// thread and write directly.
class Client final : public QObject, public IoResident {
public:
    Client(std::shared_ptr<ReceiveQueue> queue, HubAddress address, BusOptions options)
        : m_queue(queue),
          m_address(std::move(address)),
          m_options(std::move(options)),
          m_recovery(this, std::move(queue), m_options.reconnect, [this] { connectBus(); }),
          m_in(kReadBuffer)
    {
        IoThread::instance().add(this);
    }
    ~Client() override
    {
        IoThread::instance().remove(this);
        shutdown();
    }

    void connectBus()
    {
        if (m_closing)
            return;
        if (m_options.mayHostHub && m_address.loopback)
            hostVirtualHub(m_address.port);
        bool inProgress = false;
        const int fd = sockets::startConnect(m_address.host, m_address.port, inProgress);
        if (fd < 0) {
            failed();
            return;
        }
        m_fd = fd;
        m_writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
        connect(m_writable.get(), &QSocketNotifier::activated, this, &Client::writable);
        if (!inProgress) {
            connected();
            return;
        }
        m_connecting = true;
        QTimer::singleShot(m_options.connectTimeoutMs, this, [this, fd] {
            if (m_connecting && m_fd == fd)
                failed();
        });
    }

    bool send(const CanFrame* frames, std::size_t count)
    {
        std::lock_guard lock(m_writeMutex);
        if (!m_sending)
            return false;
        if (m_localHub) {
            m_localLines.clear();
            for (std::size_t i = 0; i < count; ++i)
                virtualbus::appendSendLine(m_localLines, m_address.channel, frames[i]);
            m_localHub->forward(m_localPort, m_localLines);
            return true;
        }
        if (unsent() > kBacklogLimit)
            return false;
        const bool queued = unsent() > 0;
        for (std::size_t i = 0; i < count; ++i)
            virtualbus::appendSendLine(m_pending, m_address.channel, frames[i]);
        if (queued)
            return true; // the I/O thread writes it after what waits already
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastDirectWrite >= kBurstWindow) {
            m_lastDirectWrite = now;
            writeUnsent();
        }
        if (unsent() > 0)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_writable)
                        m_writable->setEnabled(true);
                },
                Qt::QueuedConnection);
        return true;
    }

    void shutdown() override
    {
        m_closing = true;
        closeSocket(false);
    }

    // With dropWaiting (on the I/O thread) the connection ends at once, reset, so that what the
    // system still held cannot reach the hub later, after it was counted.
    std::size_t takeLostSends(bool dropWaiting)
    {
        if (dropWaiting) {
            m_closing = true;
            closeSocket(true);
        }
        std::lock_guard lock(m_writeMutex);
        return std::exchange(m_lostSends, 0);
    }

private:
    // With m_writeMutex held from here to dropPending.
    std::size_t unsent() const { return m_pending.size() - m_sent; }

    // Hands the socket what it takes of the unsent bytes, and forgets those the hub's side has
    // acknowledged. False when the connection is broken, which the reading side finds and reports.
    bool writeUnsent()
    {
        const long n = sockets::writeSome(m_fd, m_pending.data() + m_sent, unsent());
        if (n < 0)
            return false;
        m_sent += static_cast<std::size_t>(n);
        const long held = sockets::unacknowledged(m_fd);
        if (held < 0 || static_cast<std::size_t>(held) >= m_sent)
            return true;
        const std::size_t acknowledged = m_sent - static_cast<std::size_t>(held);
        m_pending.erase(0, acknowledged);
        m_sent -= acknowledged;
        m_joinBytesPending -= std::min(m_joinBytesPending, acknowledged);
        return true;
    }

    // What waits to go out, and what the hub's side has not acknowledged (which a broken or
    // reset connection loses), never reaches the hub: its frames are counted for the sender,
    // also one whose line went out in part, which the hub never reads as a frame.
    void dropPending()
    {
        const long held = m_fd >= 0 ? sockets::unacknowledged(m_fd) : 0;
        const std::size_t lostFrom = m_sent - std::min(m_sent, held < 0 ? m_sent : static_cast<std::size_t>(held));
        const auto frames = m_pending.begin() + static_cast<std::ptrdiff_t>(std::max(lostFrom, m_joinBytesPending));
        m_lostSends += static_cast<std::size_t>(std::count(frames, m_pending.end(), '\n'));
        m_pending.clear();
        m_sent = 0;
        m_joinBytesPending = 0;
    }

    void connected()
    {
        m_connecting = false;
        if (m_address.loopback) {
            m_localPort = sockets::localPort(m_fd);
            addLocalClient(m_localPort, m_address.port, m_queue);
        }
        {
            std::lock_guard lock(m_writeMutex);
            // Only the lines that join go through the socket then: no frame can pass another.
            m_localHub = m_localPort != 0 ? localHub(m_address.host, m_address.port) : nullptr;
            m_pending = virtualbus::joinLines(m_address.channel);
            m_sent = 0;
            m_joinBytesPending = m_pending.size();
            m_sending = true;
            m_writable->setEnabled(writeUnsent() && unsent() > 0);
        }
        m_inHave = 0;
        m_readable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        connect(m_readable.get(), &QSocketNotifier::activated, this, &Client::readable);
        m_awaitingPong = true;
        QTimer::singleShot(kPongWaitMs, this, [this, fd = m_fd] {
            if (m_fd == fd)
                joined();
        });
    }

    void joined()
    {
        if (!m_awaitingPong)
            return;
        m_awaitingPong = false;
        m_recovery.connected();
    }

    void writable()
    {
        if (m_connecting) {
            if (sockets::connectSucceeded(m_fd))
                connected();
            else
                failed();
            return;
        }
        std::lock_guard lock(m_writeMutex);
        m_writable->setEnabled(writeUnsent() && unsent() > 0);
    }

    void readable()
    {
        for (;;) {
            const long n = sockets::readSome(m_fd, m_in.data() + m_inHave, m_in.size() - m_inHave);
            if (n < 0) {
                m_queue->push(m_frames.data(), m_frames.size());
                m_frames.clear();
                failed();
                return;
            }
            if (n == 0)
                break;
            m_inHave += static_cast<std::size_t>(n);
            takeLines();
        }
        m_queue->push(m_frames.data(), m_frames.size());
        m_frames.clear();
    }

    void takeLines()
    {
        const char* begin = m_in.data();
        const char* const end = begin + m_inHave;
        for (const char* eol;
             (eol = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin))));
             begin = eol + 1) {
            const std::string_view line(begin, static_cast<std::size_t>(eol - begin));
            if (const auto parsed = virtualbus::parseFrameLine(line)) {
                if (parsed->flexibleData)
                    m_queue->leaveAsideFlexibleData(parsed->frame.id);
                else
                    m_frames.push_back(parsed->frame);
            } else if (virtualbus::trimmed(line) == virtualbus::kPongLine)
                joined();
        }
        m_inHave = static_cast<std::size_t>(end - begin);
        if (m_inHave == m_in.size())
            m_inHave = 0; // a full buffer without a line feed holds no line of the bus
        else
            std::memmove(m_in.data(), begin, m_inHave);
    }

    void failed()
    {
        closeSocket(false);
        m_recovery.failed();
    }

    // reset: what the system holds goes with the connection instead of after it.
    void closeSocket(bool reset)
    {
        if (m_localPort != 0)
            removeLocalClient(m_localPort, m_address.port);
        m_localPort = 0;
        m_connecting = false;
        m_awaitingPong = false;
        // Notifiers go later: the one whose signal runs now may be among them.
        for (auto* notifier : {&m_readable, &m_writable})
            if (*notifier) {
                (*notifier)->setEnabled(false);
                notifier->release()->deleteLater();
            }
        std::lock_guard lock(m_writeMutex);
        m_sending = false;
        m_localHub = nullptr;
        dropPending();
        if (reset)
            sockets::resetOnClose(m_fd);
        sockets::closeSocket(m_fd);
        m_fd = -1;
    }

    std::shared_ptr<ReceiveQueue> m_queue;
    HubAddress m_address;
    BusOptions m_options;
    bool m_closing = false;
    bool m_connecting = false;
    bool m_awaitingPong = false;
    std::uint16_t m_localPort = 0; // while connected to a loopback hub, which may be this process's
    LinkRecovery m_recovery;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_writable;
    std::vector<char> m_in;
    std::size_t m_inHave = 0;
    std::vector<CanFrame> m_frames; // of one read, handed to the queue at once

    std::mutex m_writeMutex; // guards the members below, which senders use
    int m_fd = -1;
    bool m_sending = false;
    std::string m_pending;              // bytes the hub's side has not acknowledged yet
    std::size_t m_sent = 0;             // of them handed to the socket, at their start
    std::size_t m_joinBytesPending = 0; // of the join lines at the start of m_pending
    std::size_t m_lostSends = 0;        // frames sent that will never reach the hub, untold yet
    LocalHub* m_localHub = nullptr;     // while connected to a hub of this process
    std::string m_localLines;           // of one send to it
    std::chrono::steady_clock::time_point m_lastDirectWrite{};
};

class VirtualBusLink final : public BusLink {
public:
    VirtualBusLink(std::shared_ptr<ReceiveQueue> queue, HubAddress address, const BusOptions& options)
    {
        IoThread::instance().call([&] {
            m_client = new Client(std::move(queue), std::move(address), options);
            m_client->connectBus();
        });
    }
    ~VirtualBusLink() override
    {
        Client* client = m_client;
        IoThread::instance().call([client] { delete client; });
    }

    bool send(const CanFrame* frames, std::size_t count) override { return m_client->send(frames, count); }
    std::size_t takeLostSends(bool dropWaiting) override
    {
        if (!dropWaiting)
            return m_client->takeLostSends(false);
        std::size_t lost = 0; // the connection's notifiers live on the I/O thread
        IoThread::instance().call([&] { lost = m_client->takeLostSends(true); });
        return lost;
    }

private:
    Client* m_client = nullptr; // lives on the I/O thread
};

} // namespace

std::unique_ptr<BusLink> openVirtualBus(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName,
                                        const BusOptions& options)
{
    const std::optional<HubAddress> address = parseInterface(interfaceName);
    if (!address)
        return nullptr;
    return std::make_unique<VirtualBusLink>(std::move(queue), *address, options);
}

} // namespace platform::can
