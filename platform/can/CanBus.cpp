#include "platform/can/CanBus.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>
#include <QCoreApplication>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <set>

namespace platform::can {

namespace {

constexpr std::size_t kReceiveQueueLimit = 1u << 17;
constexpr int kReconnectDelayMs = 100;
constexpr int kHubProbeTimeoutMs = 300;
constexpr quint16 kVirtualHubDefaultPort = 35468;

std::atomic<int> g_batchMs{0};

// Runs the I/O thread's events; with batching it takes them in rounds a few milliseconds apart,
// so that frames arriving one by one are read many at a time.
class EventThread : public QThread {
public:
    void stop()
    {
        m_stop = true;
        quit();
    }

protected:
    void run() override
    {
        const int batchMs = g_batchMs.load();
        if (batchMs <= 0) {
            exec();
            return;
        }
        while (!m_stop) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QThread::msleep(static_cast<unsigned long>(batchMs));
        }
    }

private:
    std::atomic<bool> m_stop{false};
};

// The one thread of the process on which every Qt CAN device lives and gets its events.
class IoThread {
public:
    static IoThread& instance()
    {
        // Never destroyed: CanBus objects may go after static destruction began; the thread
        // itself is stopped when the application object goes.
        static IoThread* thread = new IoThread;
        return *thread;
    }

    QObject* context() const { return m_context; }

    // Runs fn on the I/O thread and waits; at once when already there or once the thread ended.
    void call(const std::function<void()>& fn)
    {
        if (!m_running || QThread::currentThread() == &m_thread) {
            fn();
            return;
        }
        QMetaObject::invokeMethod(m_context, fn, Qt::BlockingQueuedConnection);
    }

    void add(CanBus::Link* link)
    {
        std::lock_guard lock(m_mutex);
        m_links.insert(link);
    }
    void remove(CanBus::Link* link)
    {
        std::lock_guard lock(m_mutex);
        m_links.erase(link);
    }

private:
    IoThread()
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.setObjectName(QStringLiteral("can-bus-io"));
        m_thread.start();
        m_running = true;
        qAddPostRoutine(&IoThread::stopAtExit);
    }

    static void stopAtExit();

    EventThread m_thread;
    QObject* m_context = nullptr;
    bool m_running = false;
    std::mutex m_mutex;
    std::set<CanBus::Link*> m_links;
};

enum class Status { Connecting, Connected, Failed, Lost, Closed };

} // namespace

struct CanBus::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CanFrame> received;
    std::vector<CanFrame> outbox;
    bool flushPosted = false;
    Status status = Status::Closed;
    std::size_t dropped = 0;

    void setStatus(Status s)
    {
        {
            std::lock_guard lock(mutex);
            status = s;
        }
        changed.notify_all();
    }
};

// The I/O thread's side of one bus: the Qt device and its reopening.
class CanBus::Link : public QObject {
public:
    Link(std::shared_ptr<Shared> shared, QString interfaceName, BusOptions options)
        : m_shared(std::move(shared)), m_interface(std::move(interfaceName)), m_options(std::move(options))
    {
        IoThread::instance().add(this);
    }
    ~Link() override
    {
        IoThread::instance().remove(this);
        shutdown();
    }

    void connectBus()
    {
        if (m_closing)
            return;
        if (!hubReachable()) {
            failed();
            return;
        }
        QString error;
        m_device = QCanBus::instance()->createDevice(QString::fromStdString(m_options.plugin), m_interface, &error);
        if (!m_device) {
            failed();
            return;
        }
        m_device->setParent(this);
        connect(m_device, &QCanBusDevice::framesReceived, this, &Link::framesArrived);
        connect(m_device, &QCanBusDevice::stateChanged, this, &Link::stateChanged);
        connect(m_device, &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError e) {
            if (e == QCanBusDevice::ConnectionError)
                failed();
        });
        if (!m_device->connectDevice()) {
            failed();
            return;
        }
        if (m_device && m_device->state() == QCanBusDevice::ConnectedState)
            m_shared->setStatus(Status::Connected);
    }

    void flush()
    {
        std::vector<CanFrame> frames;
        {
            std::lock_guard lock(m_shared->mutex);
            frames.swap(m_shared->outbox);
            m_shared->flushPosted = false;
        }
        if (!m_device || m_device->state() != QCanBusDevice::ConnectedState)
            return;
        for (const CanFrame& f : frames) {
            QCanBusFrame frame(f.id, QByteArray(reinterpret_cast<const char*>(f.data.data()), f.len));
            frame.setExtendedFrameFormat(f.extended);
            if (f.remote)
                frame.setFrameType(QCanBusFrame::RemoteRequestFrame);
            m_device->writeFrame(frame);
        }
    }

    void shutdown()
    {
        m_closing = true;
        dropDevice();
    }

private:
    // Without leave to host it, a virtual hub that nobody runs counts as a missing bus, instead of
    // this process silently becoming the hub.
    bool hubReachable() const
    {
        if (m_options.plugin != "virtualcan" || m_options.mayHostHub)
            return true;
        const QUrl url(m_interface);
        const QHostAddress host = url.host().isEmpty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(url.host());
        if (!host.isLoopback())
            return true;
        QTcpSocket probe;
        probe.connectToHost(host, static_cast<quint16>(url.port(kVirtualHubDefaultPort)));
        const bool up = probe.waitForConnected(kHubProbeTimeoutMs);
        probe.abort();
        return up;
    }

    // Some plugins signal every frame of a read on its own; the frames are taken once the read
    // is through, so that a burst costs one lock and one wake-up of the reader.
    void framesArrived()
    {
        if (m_takePosted)
            return;
        m_takePosted = true;
        QMetaObject::invokeMethod(this, &Link::takeFrames, Qt::QueuedConnection);
    }

    void takeFrames()
    {
        m_takePosted = false;
        if (!m_device)
            return;
        QList<QCanBusFrame> frames;
        while (m_device->framesAvailable())
            frames += m_device->readAllFrames();
        {
            std::lock_guard lock(m_shared->mutex);
            for (const QCanBusFrame& in : frames) {
                const auto type = in.frameType();
                if (type != QCanBusFrame::DataFrame && type != QCanBusFrame::RemoteRequestFrame)
                    continue;
                const QByteArray payload = in.payload();
                if (payload.size() > 8)
                    continue;
                CanFrame f;
                f.id = in.frameId();
                f.extended = in.hasExtendedFrameFormat();
                f.remote = type == QCanBusFrame::RemoteRequestFrame;
                f.len = static_cast<std::uint8_t>(payload.size());
                std::copy(payload.begin(), payload.end(), f.data.begin());
                if (m_shared->received.size() >= kReceiveQueueLimit) {
                    m_shared->received.pop_front();
                    ++m_shared->dropped;
                }
                m_shared->received.push_back(f);
            }
        }
        m_shared->changed.notify_all();
    }

    void stateChanged(QCanBusDevice::CanBusDeviceState state)
    {
        if (state == QCanBusDevice::ConnectedState) {
            m_everConnected = true;
            m_shared->setStatus(Status::Connected);
        } else if (state == QCanBusDevice::UnconnectedState && !m_closing) {
            failed();
        }
    }

    void failed()
    {
        dropDevice();
        if (!m_everConnected) {
            m_shared->setStatus(Status::Failed);
            return;
        }
        m_shared->setStatus(Status::Lost);
        if (m_options.reconnect && !m_retryPending) {
            m_retryPending = true;
            QTimer::singleShot(kReconnectDelayMs, this, [this] {
                m_retryPending = false;
                connectBus();
            });
        }
    }

    void dropDevice()
    {
        if (!m_device)
            return;
        QCanBusDevice* device = m_device;
        m_device = nullptr;
        device->disconnect(this);
        if (device->state() == QCanBusDevice::ConnectedState)
            device->disconnectDevice();
        device->deleteLater();
    }

    std::shared_ptr<Shared> m_shared;
    QString m_interface;
    BusOptions m_options;
    QCanBusDevice* m_device = nullptr;
    bool m_closing = false;
    bool m_everConnected = false;
    bool m_retryPending = false;
    bool m_takePosted = false;
};

namespace {
void IoThread::stopAtExit()
{
    IoThread& io = instance();
    io.call([&io] {
        std::lock_guard lock(io.m_mutex);
        for (CanBus::Link* link : io.m_links)
            link->shutdown();
    });
    io.m_thread.stop();
    io.m_thread.wait();
    io.m_running = false;
}
} // namespace

void CanBus::setEventBatching(std::chrono::milliseconds interval) { g_batchMs = static_cast<int>(interval.count()); }

CanBus::CanBus() : m_shared(std::make_shared<Shared>()) {}

CanBus::~CanBus() { close(); }

std::string CanBus::pluginFromEnvironment()
{
    const char* plugin = std::getenv("CANBUS_PLUGIN");
    return plugin && *plugin ? plugin : "socketcan";
}

bool CanBus::open(const std::string& interfaceName, const BusOptions& options)
{
    close();
    BusOptions opts = options;
    if (opts.plugin.empty())
        opts.plugin = pluginFromEnvironment();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->status = Status::Connecting;
        m_shared->received.clear();
        m_shared->outbox.clear();
        m_shared->flushPosted = false;
    }
    IoThread& io = IoThread::instance();
    io.call([&] {
        m_link = new Link(m_shared, QString::fromStdString(interfaceName), opts);
        m_link->connectBus();
    });
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait_for(lock, std::chrono::milliseconds(opts.connectTimeoutMs),
                               [&] { return m_shared->status != Status::Connecting; });
    const bool connected = m_shared->status == Status::Connected;
    lock.unlock();
    if (!connected)
        close();
    return connected;
}

void CanBus::close()
{
    if (m_link) {
        Link* link = m_link;
        m_link = nullptr;
        IoThread::instance().call([link] { delete link; });
    }
    m_shared->setStatus(Status::Closed);
}

bool CanBus::isOpen() const { return m_link != nullptr; }

bool CanBus::isConnected() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->status == Status::Connected;
}

bool CanBus::send(const CanFrame& frame)
{
    if (frame.len > 8 || (!frame.extended && frame.id > 0x7FFu) || frame.id > 0x1FFFFFFFu)
        return false;
    bool post = false;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->status != Status::Connected || !m_link)
            return false;
        m_shared->outbox.push_back(frame);
        post = !m_shared->flushPosted;
        m_shared->flushPosted = true;
    }
    if (post) {
        Link* link = m_link;
        QMetaObject::invokeMethod(link, [link] { link->flush(); }, Qt::QueuedConnection);
    }
    return true;
}

CanBus::Receive CanBus::receive(CanFrame& frame, std::chrono::microseconds wait)
{
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->received.empty() && m_shared->status != Status::Closed && wait.count() > 0)
        m_shared->changed.wait_for(lock, wait, [&] {
            return !m_shared->received.empty() || m_shared->status == Status::Closed;
        });
    if (!m_shared->received.empty()) {
        frame = m_shared->received.front();
        m_shared->received.pop_front();
        return Receive::Frame;
    }
    return m_shared->status == Status::Connected || m_shared->status == Status::Connecting ? Receive::Empty
                                                                                            : Receive::Lost;
}

std::size_t CanBus::droppedFrames() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->dropped;
}

} // namespace platform::can
