/*
 * Translates between the data areas as the program names them and as requests to the controller
 * carry them. A transfer walks kDataAreas or looks a code up in it, takes the range from the
 * memory map, and converts code and address for the request. The CRC helpers work on hex text, so
 * a word is cut out by its digit position.
 */
#include "plclink/image/transfer/TransferAreas.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>

namespace plclink {

const std::array<DataAreaEntry, 7> kDataAreas{{
    {faFileFlash, maFileFlash, "File Flash"},
    {faUserFlash, maUserFlash, "User Flash"},
    {faDataFlash, maDataFlash, "Data Flash"},
    {faMemRetain, maMemoryRetain, "Memory Retains"},
    {faVarRetain, maVarRetain, "Var Retains"},
    {faEeprom, maEeprom, "EEPROM/FRAM Data"},
    {faPlcParameter, maPlcParameter, "PLC Parameter Data"},
}};

const DataAreaEntry* FindDataArea(MemoryArea code)
{
    const auto entry =
        std::find_if(kDataAreas.begin(), kDataAreas.end(), [code](const auto& e) { return e.code == code; });
    return entry == kDataAreas.end() ? nullptr : &*entry;
}

const MemoryRange& RangeOfDataArea(MemoryArea code)
{
    switch (code) {
    case maFileFlash: return gFileFlashArea;
    case maUserFlash: return gUserFlashArea;
    case maDataFlash: return gDataFlashArea;
    case maMemoryRetain: return gMemoryRetainArea;
    case maVarRetain: return gVarRetainArea;
    case maEeprom: return gEepromArea;
    // Every other code ends here too, so check it with FindDataArea first, as UploadMemoryArea
    // does.
    default: return gPlcParameterArea;
    }
}

std::int16_t WireAreaCode(ProtocolVariant variant, MemoryArea code)
{
    if (code == maDataFlash)
        return maUserFlash;
    // The upload appends its own CRC word by this result, so only variant 3 gets one behind a
    // retain area.
    if (variant != pvTricore && (code == maMemoryRetain || code == maVarRetain))
        return maNone;
    return code;
}

Address WireAddress(MemoryArea code, Address address)
{
    // With a base of 4000h, address 4060h goes out as 60h.
    return code == maEeprom ? address - gEepromArea.Base : address;
}

std::string ControllerNameOf(ProtocolVariant variant, ByteArray loginReply)
{
    const std::string identity = BytesToString(loginReply, false);
    return GetIdentityName(variant, identity);
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::optional<std::string> BuildCrcSumText(LinkContext& link, Address start, std::uint32_t count)
{
    ByteArray response;
    // The first 4 digits are the status word; a 2-byte CRC word is digits 4 to 7.
    if (BuildCrcSum(link, start, count, response))
        return BytesToHexString(response).substr(4, 2u * link.crcWordSize());
    if (StatusWordOf(response) == std::optional<std::int16_t>(rsNoService))
        return std::nullopt;
    // A failure with another status ends here too.
    return std::string();
}

std::string CrcSumWord(const std::string& replyText, int word, std::size_t wordSize)
{
    const std::size_t digits = 2u * wordSize;
    // With 2-byte words, word 3 starts at digit 8; a reply that ends inside it gives fewer digits.
    const std::size_t from = digits * static_cast<std::size_t>(word - 1);
    return from < replyText.size() ? replyText.substr(from, digits) : std::string();
}

} // namespace plclink
