// What the connected controller is, as the "PLC Information" window shows it: its bootloader, its
// run-time system, its application and the link in use. Each member is the text of the window's
// field of the same name; empty fields stay empty in the window.
#pragma once
#include "plclink/link/context/LinkContext.h"
#include <string>

namespace plclink {

struct PlcInformation {
    std::string txt_boot_firmware, txt_boot_hardware, txt_boot_vendor, txt_boot_crc, txt_boot_serialnr;
    std::string txt_lzs_firmwarename, txt_lzs_firmwareversion, txt_lzs_vendor, txt_lzs_target_id, txt_lzs_crc,
        txt_lzs_status;
    std::string txt_appl_userid, txt_appl_crc, txt_appl_status, txt_appl_cycletime;
    std::string txt_comm_protocol, txt_comm_id, txt_comm_interface, txt_comm_baudrate;
    bool bootloaderRuns = false; // the frame of the part that runs is marked
    bool runtimeSystemRuns = false;
    bool identityRead = false; // false: the window closes before it is shown
};

// Reads everything, opening and closing the connections it needs; "Communication Error" when the
// identity cannot be read.
PlcInformation FillPlcInformation(LinkContext& link);

} // namespace plclink
