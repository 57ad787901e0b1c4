// What the CAN transport uses of PlcLink's CAN settings window (frmCan): the slot of the VCI
// wrapper object, whose receive event the window handles.
#pragma once
#include <memory>

namespace vci {
class VCIWrapper;
}

namespace plclink {

class CanWindowServices {
public:
    virtual ~CanWindowServices() = default;
    virtual vci::VCIWrapper* objVCI() = 0;
    // Replaces the wrapper object; the window connects its receive event handler to the new one.
    virtual void setObjVCI(std::unique_ptr<vci::VCIWrapper> wrapper) = 0;
};

// The window that holds the wrapper; without one the second-generation VCI path cannot start.
void SetCanWindow(CanWindowServices* window);
CanWindowServices* CanWindow();

} // namespace plclink
