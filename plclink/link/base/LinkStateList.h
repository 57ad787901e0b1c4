// The link layer's shared state (the protocol variant that the frames, the signatures and the identity
// fields follow, the interface, its ports and CAN settings, the operation flags), one line a variable:
// type, name, start-up value. LinkState.h turns the list into the layer's struct and the names that
// refer to its fields, defining PLCLINK_STATE before each include; so this file has no include guard.

// The protocol variant, which the link's frames, signatures and service codes follow; the protocol
// switch sets it (from the menus, the settings and the login's answer).
PLCLINK_STATE(ProtocolVariant, gProtocolVariant, pvC167)
PLCLINK_STATE(bool, gMotorolaByteOrder, false)

// The interface and its ports.
PLCLINK_STATE(LinkInterface, gInterface, ifRs232)
PLCLINK_STATE(bool, gInterfaceReady, false)
PLCLINK_STATE(bool, gRs232PortOpen, false)
PLCLINK_STATE(bool, gUsbPortOpen, false)
PLCLINK_STATE(bool, gCanOpen, false)

// CAN settings.
PLCLINK_STATE(std::int16_t, gCanBoard, 7)
PLCLINK_STATE(std::int16_t, gVciVersion, 2)
PLCLINK_STATE(std::int16_t, gCanBaudCode, 5)
PLCLINK_STATE(std::int16_t, gCanIsaInterrupt, 1)
PLCLINK_STATE(std::int16_t, gCanIsaBase, 0)
PLCLINK_STATE(std::int16_t, gDownloadId, 0)
PLCLINK_STATE(std::uint16_t, gVciRxMask, 0xFFFF)
PLCLINK_STATE(bool, gCanBlockSupport, false)
PLCLINK_STATE(std::string, gScanFrom, std::string("0"))
PLCLINK_STATE(std::string, gScanTo, std::string("127"))

// The CAN driver.
PLCLINK_STATE(bool, gCanDriverReady, false)
PLCLINK_STATE(std::int32_t, gVciBoardHandle, 0)
PLCLINK_STATE(std::int32_t, gVciTxQueue, 0)
PLCLINK_STATE(std::int32_t, gVciRxQueue, 0)

// Operation state.
PLCLINK_STATE(bool, gBusy, false)
PLCLINK_STATE(bool, gTimer1Elapsed, false)
PLCLINK_STATE(bool, gTimer2Elapsed, false)
PLCLINK_STATE(bool, gActionCommand, false)
PLCLINK_STATE(int, gAutoAnswer, 0) // an MsgBoxResult; 0 = none
