/*
 * Carries classic CAN frames between a Qt CAN device on the I/O thread and callers on other
 * threads. Received frames are read in batches and pushed into the shared queue. Frames to send
 * gather in an outbox under a mutex, and a flush posted to the I/O thread writes them. The
 * device's state changes set the queue's status, which the link checks before it accepts a send.
 */
#include "platform/can/QtDeviceLink.h"

#include "platform/can/IoThread.h"
#include "platform/can/LinkRecovery.h"

#include <QCanBus>
#include <QCanBusDevice>
#include <QCanBusFrame>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::can {

namespace {

// The I/O thread's side: the Qt device and its reopening.
class QtDevice final : public QObject, public IoResident {
public:
    QtDevice(std::shared_ptr<ReceiveQueue> queue, QString interfaceName, BusOptions options)
        : m_queue(queue),
          m_interface(std::move(interfaceName)),
          m_options(std::move(options)),
          m_recovery(this, std::move(queue), m_options.reconnect, [this] { connectBus(); })
    {
        IoThread::instance().add(this);
    }
    ~QtDevice() override
    {
        IoThread::instance().remove(this);
        shutdown();
    }

    void connectBus()
    {
        // A retry timer started before the shutdown may still fire, and must not create a new
        // device then.
        if (m_closing)
            return;
        QString error;
        m_device = QCanBus::instance()->createDevice(QString::fromStdString(m_options.plugin), m_interface, &error);
        if (!m_device) {
            failed();
            return;
        }
        m_device->setParent(this);
        // Connected before connectDevice, so that a state change or error raised during that call
        // is handled too.
        connect(m_device, &QCanBusDevice::framesReceived, this, &QtDevice::framesArrived);
        connect(m_device, &QCanBusDevice::stateChanged, this, &QtDevice::stateChanged);
        connect(m_device, &QCanBusDevice::errorOccurred, this, [this](QCanBusDevice::CanBusError e) {
            if (e == QCanBusDevice::ConnectionError)
                failed();
        });
        if (!m_device->connectDevice()) {
            failed();
            return;
        }
        // An error raised inside connectDevice may have dropped the device already, hence the null
        // check. A device still connecting is reported later by stateChanged; being told twice
        // only sets the same status again.
        if (m_device && m_device->state() == QCanBusDevice::ConnectedState)
            m_recovery.connected();
    }

    bool queueForSending(const CanFrame* frames, std::size_t count)
    {
        bool post = false;
        {
            std::lock_guard lock(m_outboxMutex);
            m_outbox.insert(m_outbox.end(), frames, frames + count);
            // Only the batch that finds no flush on its way posts one; later batches go out with
            // it, in order.
            post = !m_flushPosted;
            m_flushPosted = true;
        }
        if (post)
            QMetaObject::invokeMethod(
                this, [this] { flush(); }, Qt::QueuedConnection);
        return true;
    }

    void shutdown() override
    {
        m_closing = true;
        dropDevice();
    }

private:
    void flush()
    {
        std::vector<CanFrame> frames;
        {
            std::lock_guard lock(m_outboxMutex);
            frames.swap(m_outbox);
            // Cleared under the same lock as the swap: a batch added afterwards posts its own
            // flush, so none is left lying in the outbox.
            m_flushPosted = false;
        }
        // The frames swapped out are not kept for a later connection.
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

    // Some plugins signal every frame of a read on its own; the frames are taken once the read
    // is through, so that a burst costs one lock and one wake-up of the reader.
    void framesArrived()
    {
        if (m_takePosted)
            return;
        m_takePosted = true;
        QMetaObject::invokeMethod(this, &QtDevice::takeFrames, Qt::QueuedConnection);
    }

    void takeFrames()
    {
        // Cleared before reading, so that a signal raised from here on posts another take.
        m_takePosted = false;
        if (!m_device)
            return;
        QList<QCanBusFrame> frames;
        while (m_device->framesAvailable())
            frames += m_device->readAllFrames();
        std::vector<CanFrame> taken;
        taken.reserve(static_cast<std::size_t>(frames.size()));
        for (const QCanBusFrame& in : frames) {
            // Other kinds, such as error frames, are no bus traffic for the reader and are
            // skipped.
            const auto type = in.frameType();
            if (type != QCanBusFrame::DataFrame && type != QCanBusFrame::RemoteRequestFrame)
                continue;
            const QByteArray payload = in.payload();
            // Either sign is enough: a 4-byte frame in FD format is left aside as well. What
            // passes has at most 8 bytes, which the length and the copy below rely on.
            if (in.hasFlexibleDataRateFormat() || payload.size() > 8) {
                m_queue->leaveAsideFlexibleData(in.frameId());
                continue;
            }
            CanFrame f;
            f.id = in.frameId();
            f.extended = in.hasExtendedFrameFormat();
            f.remote = type == QCanBusFrame::RemoteRequestFrame;
            f.len = static_cast<std::uint8_t>(payload.size());
            std::copy(payload.begin(), payload.end(), f.data.begin());
            taken.push_back(f);
        }
        m_queue->push(taken.data(), taken.size());
    }

    void stateChanged(QCanBusDevice::CanBusDeviceState state)
    {
        if (state == QCanBusDevice::ConnectedState) {
            m_recovery.connected();
        } else if (state == QCanBusDevice::UnconnectedState && !m_closing) {
            failed();
        }
    }

    // Dropping the device first lets the reopen start from none. A second call for the same break
    // finds no device, and the recovery keeps its single timer.
    void failed()
    {
        dropDevice();
        m_recovery.failed();
    }

    void dropDevice()
    {
        if (!m_device)
            return;
        QCanBusDevice* device = m_device;
        // Cleared and cut off from its signals before it disconnects, or the resulting state
        // change would come back as another failure.
        m_device = nullptr;
        device->disconnect(this);
        if (device->state() == QCanBusDevice::ConnectedState)
            device->disconnectDevice();
        // Deleted later, because one of the device's own signals may be running now.
        device->deleteLater();
    }

    std::shared_ptr<ReceiveQueue> m_queue;
    QString m_interface;
    BusOptions m_options;
    QCanBusDevice* m_device = nullptr;
    // Must stay declared after m_queue and m_options: its initializer moves the queue pointer that
    // m_queue copies, and reads m_options.reconnect.
    LinkRecovery m_recovery;
    bool m_closing = false;
    bool m_takePosted = false;
    // Guards m_outbox and m_flushPosted, which senders touch from their own threads.
    std::mutex m_outboxMutex;
    std::vector<CanFrame> m_outbox;
    bool m_flushPosted = false;
};

class QtDeviceLink final : public BusLink {
public:
    QtDeviceLink(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName, const BusOptions& options)
        : m_queue(queue)
    {
        // The lambda borrows the constructor's arguments by reference, so it has to finish before
        // call returns.
        IoThread::instance().call([&] {
            m_device = new QtDevice(std::move(queue), QString::fromStdString(interfaceName), options);
            m_device->connectBus();
        });
    }
    ~QtDeviceLink() override
    {
        QtDevice* device = m_device;
        IoThread::instance().call([device] { delete device; });
    }

    bool send(const CanFrame* frames, std::size_t count) override
    {
        // Refuses frames until the bus is connected; the state may still change before the flush,
        // which checks the device again.
        return m_queue->status() == LinkStatus::Connected && m_device->queueForSending(frames, count);
    }

private:
    std::shared_ptr<ReceiveQueue> m_queue;
    QtDevice* m_device = nullptr; // lives on the I/O thread
};

} // namespace

std::unique_ptr<BusLink> openQtDevice(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName,
                                      const BusOptions& options)
{
    return std::make_unique<QtDeviceLink>(std::move(queue), interfaceName, options);
}

} // namespace platform::can
