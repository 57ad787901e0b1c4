// The link layer's shared state (the protocol variant, the interface, its ports and CAN settings, the
// operation flags), listed in LinkStateList.h, with the codes that its users pass.
#pragma once
#include "plclink/link/base/CancelRequest.h"

#include <cstdint>
#include <string>

namespace plclink {

// Step codes of Feedback::showTransferProgress.
enum ProgressStep : std::uint8_t {
    psEraseStart = 1,
    psEraseEnd = 2,
    psLoadStart = 3,
    psAdvance = 4,
    psEnd = 5,
};

// Message-box result codes: the values of Feedback::askUser and of gAutoAnswer.
enum MsgBoxResult : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbAbort = 3,
    mbRetry = 4,
    mbIgnore = 5,
    mbYes = 6,
    mbNo = 7,
};

// The interface a link goes over; the numbers are those of DOWNLOAD.CFG and the command words.
enum LinkInterface : std::uint8_t {
    ifRs232 = 0,
    ifUsb = 1, // a USB virtual COM port
    ifCan = 2,
};

// The protocol variant by its menu entry; the numbers are those of "/LZSVERSION=".
enum ProtocolVariant : std::uint8_t {
    pvVorplex = 1, // "Vorplex V2.1"
    pvC167 = 2,    // "CoDeSys V2.3 C167"
    pvTricore = 3, // "CoDeSys V2.3 Tricore"
};

// What the variant decides: the bytes of the image signature's word, which data are aligned to (4 in
// variant 3, else 2), and what the maker's service codes have added on the wire (30 in variant 3).
constexpr std::uint8_t CrcWordSizeOf(ProtocolVariant variant) { return variant == pvTricore ? 4 : 2; }
constexpr std::int16_t ServiceOffsetOf(ProtocolVariant variant) { return variant == pvTricore ? 30 : 0; }

#define PLCLINK_LAYER LinkState
#define PLCLINK_LAYER_STATE gLinkState
#define PLCLINK_LAYER_LIST "plclink/link/base/LinkStateList.h"
#include "plclink/link/base/StateLayer.h"

} // namespace plclink
