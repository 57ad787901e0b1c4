/*
 * Connects the CAN settings window with the link layer. The window owns the VCI wrapper, and the
 * wrapper's receive event drains the driver's queue into the shared receive ring. The free
 * functions create and register the single window, apply a changed driver kind and probe nodes by
 * a request and its reply.
 */
#include "plclink/app/frmCan.h"

#include "plclink/app/AppWindow.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/link/feedback/MessageBoxes.h"

#include <algorithm>

frmCan::frmCan(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmCan");
    setWindowTitle("CAN");
}

frmCan::~frmCan()
{
    // Unregisters only itself, so destroying another instance does not drop the window in use.
    if (plclink::CanWindow() == this)
        plclink::SetCanWindow(nullptr);
}

void frmCan::setObjVCI(std::unique_ptr<vci::VCIWrapper> wrapper)
{
    m_objVCI = std::move(wrapper);
    // A null wrapper is accepted: it releases the old one and hooks up no event.
    if (m_objVCI)
        m_objVCI->setOnVCIRxEvent([this](std::int32_t board, std::int32_t queue) { objVCI_OnVCIRxEvent(board, queue); });
}

void frmCan::objVCI_OnVCIRxEvent(std::int32_t, std::int32_t queueHandle)
{
    if (!m_objVCI)
        return;
    std::int32_t waiting = 0;
    m_objVCI->ReadQueStatus(plclink::gVciBoardHandle, queueHandle, waiting);
    if (waiting <= 0)
        return;
    for (;;) {
        std::int32_t read = 0;
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        std::uint8_t length = 0;
        std::uint8_t unused1 = 0;
        std::uint8_t unused2 = 0;
        std::vector<std::uint8_t> data;
        m_objVCI->ReadQueObj(plclink::gVciBoardHandle, queueHandle, 1, read, first, second, length, unused1, unused2,
                             data);
        // The queue is read until it yields nothing, not for the count in waiting, so messages
        // arriving during the loop are taken too.
        if (read <= 0)
            return;
        plclink::VciRxMessage message;
        message.Value1 = first;
        message.Value2 = second;
        message.Length = std::min<std::int16_t>(length, 8);
        // Copies no more than the bytes delivered and the capped length: length 8 with 3 bytes of
        // data copies 3.
        std::copy_n(data.begin(), std::min<std::size_t>(data.size(), static_cast<std::size_t>(message.Length)),
                    message.Data.begin());
        plclink::PushVciRxMessage(message);
    }
}

namespace plclink::app {

namespace {

constexpr std::uint32_t kProbeWaitMs = 100;

} // namespace

frmCan& CanSettingsWindow()
{
    return appWindow<frmCan>([](frmCan& window) { SetCanWindow(&window); });
}

void ApplyCanDriverKind()
{
    // Read before gCanDriver is overwritten below, as both decisions compare the old kind with the
    // new one.
    const std::int16_t stored = gCanDriver;
    const std::int16_t kind = GetCanDriverKind();
    if (stored == cdkVci || kind != stored)
        CloseCanInterface();
    if (kind == cdkNoDriver || (kind == cdkVci && stored != cdkVci))
        ShowInfo("Restart required");
    gCanDriver = kind;
    gInterfaceReady = true;
}

std::uint16_t ModuleScanRxMask() { return gProtocolVariant == 1 ? 0xFF80 : 0xF580; }

bool ProbeCanopenNode(int id)
{
    static const ByteArray kProbe{0x2F, 0x25, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00};
    if (!SendCanMessage(static_cast<std::int16_t>(0x600 + id), kProbe))
        return false;
    ByteArray reply;
    // Any message under the reply identifier counts as an answer; its content is not examined.
    // Node 5 is asked on 0x605 and answers on 0x585.
    return ReceiveCanMessage(static_cast<std::int16_t>(0x580 + id), reply, kProbeWaitMs);
}

} // namespace plclink::app
