/*
 * Turns what the benchmarks' exchanges put on a link into bits, bytes and ratios, and clears away
 * modal boxes that would stall a run. On CAN, BusCount drains the received frames and adds up
 * their bits, and CanBusSeconds converts these to time. On the serial link, SerialWireShare
 * records one exchange in the dump and sizes every logged line through wireBytesOf.
 */
#include "plclink/bench/WindowBench.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <string>
#include <vector>

namespace plclink::bench {

namespace {

constexpr std::size_t kAcknowledgeBytes = 6;
constexpr std::size_t kBlockFrameOverhead = 8;

// A dump line starts with the frame's bytes in hex: a block frame's length word is its bytes 2 and 3.
std::size_t wireBytesOf(const std::string& line)
{
    // Lines without the AA AA start count as an acknowledge. The length word is low byte first:
    // "AA AA 10 01" gives 0x10 | 0x01 << 8 = 272, so 280 bytes on the wire.
    if (line.rfind("AA AA ", 0) != 0 || line.size() < 12)
        return kAcknowledgeBytes;
    const std::size_t length = std::stoul(line.substr(6, 2), nullptr, 16) | std::stoul(line.substr(9, 2), nullptr, 16)
                                                                                << 8;
    return length + kBlockFrameOverhead;
}

void closeMessageBox()
{
    QWidget* box = QApplication::activeModalWidget();
    if (!box)
        return;
    // Qt's name for the text label of a QMessageBox. Another modal widget is closed as well, with
    // an empty text printed.
    const QWidget* label = box->findChild<QWidget*>("qt_msgbox_label");
    std::printf("message box: %s\n", label ? qPrintable(label->property("text").toString()) : "");
    box->close();
}

} // namespace

std::uint64_t BusCount::count()
{
    if (!m_bus)
        return 0;
    // Zero waiting time: the loop takes what has already arrived and ends at the first call that
    // yields no frame.
    for (std::vector<platform::can::CanFrame> frames;
         m_bus->receiveMany(frames, 1u << 16, 1, std::chrono::microseconds(0)) == platform::can::CanBus::Receive::Frame;
         frames.clear())
        for (const platform::can::CanFrame& frame : frames)
            m_seen += canFrameBits(frame.len);
    // The dropped frames are added to the result and not to m_seen, so repeated calls do not pile
    // them up.
    return m_seen + std::uint64_t{m_bus->droppedFrames()} * kCanFrameBits;
}

double CanBusSeconds(std::uint64_t bits, double bitrate) { return static_cast<double>(bits) / bitrate; }

double SerialWireShare(std::size_t payload, const std::function<bool()>& exchange)
{
    ClearComDump();
    StartComDump();
    const bool done = exchange();
    StopComDump();
    std::size_t onWire = 0;
    std::string text;
    std::string comment;
    std::uint32_t colour = 0;
    for (bool restart = true; GetNextComDumpLine(gProtocolVariant, restart, text, comment, colour); restart = false)
        onWire += wireBytesOf(text);
    ClearComDump();
    return done && onWire > 0 ? double(payload) / double(onWire) : 0.0;
}

MessageBoxCloser::MessageBoxCloser()
{
    // The timer fires only while an event loop runs, which a modal box's own loop provides.
    QObject::connect(&m_timer, &QTimer::timeout, closeMessageBox);
    m_timer.start(500);
}

} // namespace plclink::bench
