/*
 * Moves a link to another protocol variant and translates bit rates to and from codes. Both
 * setters meet in switchVariant, which touches the interface and the shared CAN settings only on a
 * change. The codes come from positions in two constant tables.
 */
#include "plclink/link/protocol/ProtocolSwitch.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Interface.h"

#include <array>

namespace plclink {

namespace {

// The position gives the code, so a rate inserted in the middle would renumber those after it.
constexpr std::array<std::int32_t, 9> kCanRates = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
constexpr std::array<std::int32_t, 6> kSerialRates = {9600, 19200, 28800, 38400, 57600, 115200};

void switchVariant(LinkContext& link, ProtocolVariant variant, bool change)
{
    if (change) {
        // Closed while link.variant still holds the old variant.
        CloseInterface(link);
        link.variant = variant;
        FitCanSettingsToVariant(link.variant);
    }
    StateChanged(ShownState::ProtocolMenus);
}

} // namespace

void SetProtocolVariant(LinkContext& link, ProtocolVariant variant)
{
    switchVariant(link, variant, variant != link.variant);
}

void SetProtocolVariant(LinkContext& link, std::int16_t& variant)
{
    // Compared before the correction: 7 on a link already at 2 still closes the interface.
    const bool change = variant != link.variant;
    if (variant < pvVorplex || variant > pvTricore)
        variant = pvC167;
    switchVariant(link, static_cast<ProtocolVariant>(variant), change);
}

// Not undone on the way back: node 0 turned into 32 stays 32 in variant 1.
void FitCanSettingsToVariant(ProtocolVariant variant)
{
    switch (variant) {
    case pvVorplex:
        if (gScanFrom == "1")
            gScanFrom = "0";
        break;
    case pvC167:
    case pvTricore:
        if (gDownloadId == 0)
            gDownloadId = 32;
        break;
    default: break;
    }
}

std::uint8_t CanBaudToCode(std::int32_t kbits)
{
    for (std::size_t i = 0; i < kCanRates.size(); ++i)
        if (kCanRates[i] == kbits)
            return static_cast<std::uint8_t>(i + 1);
    return 0;
}

std::string CanCodeToBaud(int code)
{
    if (code < 1 || code > static_cast<int>(kCanRates.size()))
        return {};
    return std::to_string(kCanRates[static_cast<std::size_t>(code - 1)]);
}

std::uint8_t SerialBaudToCode(std::int32_t baud)
{
    // Counted from 0, unlike the CAN codes: 57600 gives 4.
    for (std::size_t i = 0; i < kSerialRates.size(); ++i)
        if (kSerialRates[i] == baud)
            return static_cast<std::uint8_t>(i);
    return 0;
}

} // namespace plclink
