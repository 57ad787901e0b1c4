/*
 * Joins one receive queue to at most one link, whose kind is chosen at the open from the interface
 * name and the plugin. The link puts arriving frames and its status into the queue; receiving
 * looks only at the queue, while sending goes straight to the link. The queue is made once and
 * kept across open and close, the link is made anew at each open.
 */
#include "platform/can/CanBus.h"

#include "platform/can/BusLink.h"
#include "platform/can/InProcessBus.h"
#include "platform/can/IoThread.h"
#include "platform/can/QtDeviceLink.h"
#include "platform/can/ReceiveQueue.h"
#include "platform/can/VirtualBusClient.h"
#include "platform/can/VirtualHub.h"

#include <QCanBus>

#include <algorithm>
#include <cstdlib>

namespace platform::can {

namespace {

bool valid(const CanFrame& frame)
{
    // A standard id has 11 bits and an extended one 29: 0x800 passes only with extended set,
    // 0x20000000 not at all.
    return frame.len <= 8 && (frame.extended || frame.id <= 0x7FFu) && frame.id <= 0x1FFFFFFFu;
}

} // namespace

void CanBus::setEventBatching(std::chrono::milliseconds interval) { IoThread::setBatching(interval); }

std::uint16_t CanBus::hostVirtualHubOnFreePort()
{
    std::uint16_t port = 0;
    // The call returns only after the lambda has run, so the local may be captured by reference.
    IoThread::instance().call([&port] { port = hostVirtualHub(0); });
    return port;
}

CanBus::CanBus() : m_queue(std::make_shared<ReceiveQueue>()) {}

CanBus::~CanBus() { close(); }

std::string CanBus::pluginFromEnvironment()
{
    const char* plugin = std::getenv("CANBUS_PLUGIN");
    // A variable that is set but empty counts as unset.
    return plugin && *plugin ? plugin : "socketcan";
}

bool CanBus::pluginKnown(const std::string& plugin)
{
    return plugin == "virtualcan" || QCanBus::instance()->plugins().contains(QString::fromStdString(plugin));
}

bool CanBus::open(const std::string& interfaceName, const BusOptions& options)
{
    close();
    BusOptions opts = options;
    if (opts.plugin.empty())
        opts.plugin = pluginFromEnvironment();
    m_queue->restart(interfaceName);
    // The name is tested before the plugin, so an in-process bus opens whatever plugin is set.
    if (isInProcessName(interfaceName))
        m_link = openInProcessBus(m_queue, interfaceName);
    else if (opts.plugin == "virtualcan")
        m_link = openVirtualBus(m_queue, interfaceName, opts);
    else
        m_link = openQtDevice(m_queue, interfaceName, opts);
    // Without a link this fails at once and skips the wait.
    const bool connected = m_link && m_queue->waitWhileConnecting(std::chrono::milliseconds(opts.connectTimeoutMs)) ==
                                         LinkStatus::Connected;
    if (!connected)
        close();
    return connected;
}

void CanBus::close()
{
    // The link goes first: while it lives it could still overwrite Closed with a status of its
    // own.
    m_link.reset();
    m_queue->setStatus(LinkStatus::Closed);
}

// Stays true while a lost bus waits to be reopened, as the link is kept until close.
bool CanBus::isOpen() const { return m_link != nullptr; }

bool CanBus::isConnected() const { return m_queue->status() == LinkStatus::Connected; }

bool CanBus::send(const CanFrame& frame) { return valid(frame) && m_link && m_link->send(&frame, 1); }

bool CanBus::send(const std::vector<CanFrame>& frames)
{
    // Every frame is checked before the link sees the first, so one invalid frame holds back the
    // whole batch.
    return std::all_of(frames.begin(), frames.end(), valid) && m_link && m_link->send(frames.data(), frames.size());
}

std::size_t CanBus::takeLostSends(bool dropWaiting) { return m_link ? m_link->takeLostSends(dropWaiting) : 0; }

CanBus::Receive CanBus::receive(CanFrame& frame, std::chrono::microseconds wait)
{
    return m_queue->takeOne(frame, wait) ? Receive::Frame : noFrame();
}

CanBus::Receive CanBus::receiveMany(std::vector<CanFrame>& frames, std::size_t most, std::size_t enough,
                                    std::chrono::microseconds wait)
{
    return m_queue->take(frames, most, enough, wait) > 0 ? Receive::Frame : noFrame();
}

CanBus::Receive CanBus::noFrame() const
{
    const LinkStatus status = m_queue->status();
    // Connecting counts as Empty, so a reader keeps trying while the bus is being reopened.
    return status == LinkStatus::Connected || status == LinkStatus::Connecting ? Receive::Empty : Receive::Lost;
}

std::size_t CanBus::droppedFrames() const { return m_queue->dropped(); }

std::size_t CanBus::flexibleDataFramesLeftAside() const { return m_queue->flexibleDataLeftAside(); }

int CanBus::arrivalDescriptor() { return m_queue->arrivalDescriptor(); }

} // namespace platform::can
