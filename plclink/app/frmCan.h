// The CAN settings window, so far the services the link core relies on: it holds the VCI wrapper
// object and feeds its received messages into the receive ring, decides on close and restart
// when the driver kind changes, and probes nodes for the module scan.
#pragma once
#include "plclink/link/can/CanWindowServices.h"
#include "platform/vci/VciWrapper.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class frmCan final : public QDialog, public plclink::CanWindowServices {
public:
    explicit frmCan(QWidget* parent = nullptr);
    ~frmCan() override;

    vci::VCIWrapper* objVCI() override { return m_objVCI.get(); }
    void setObjVCI(std::unique_ptr<vci::VCIWrapper> wrapper) override;

    // The wrapper's receive event: every message waiting in the queue goes into the receive ring.
    void objVCI_OnVCIRxEvent(std::int32_t boardHandle, std::int32_t queueHandle);

private:
    std::unique_ptr<vci::VCIWrapper> m_objVCI;
};

namespace plclink::app {

// The one CAN settings window; made (hidden) when first referred to, registered as the link's
// CAN window, freed with the application.
frmCan& CanSettingsWindow();

// The last step of applying the CAN settings: against the stored gCanDriver, closes the CAN
// interface (always when it was VCI, and whenever the kind changes) and tells "Restart required"
// (for no driver, and for VCI coming from another kind); then stores the kind and sets
// gInterfaceReady. The board is gCanBoard, already taken from the dialog.
void ApplyCanDriverKind();

// The receive mask of the module scan: 0xFF80 in variant 1, 0xF580 in variants 2 and 3.
std::uint16_t ModuleScanRxMask();
// Variants 2 and 3: the CANopen probe (an expedited download of 1 to 0x1025 sub-index 1) to
// node id; true when the node answers within 100 ms.
bool ProbeCanopenNode(int id);

} // namespace plclink::app
