/*
 * Reads two memory blocks from the controller and turns them into captioned texts. FillSystemData
 * needs ReadIdentityAndMemoryMap to succeed first, then fetches each block through ReadSystemBlock
 * and hands both to SystemDataFromBlocks. That function does no communication; a block that was
 * not read keeps its captions, with empty texts. Field access goes through SystemBlockBytes, so
 * the fixed offsets need no length check where they are used.
 */
#include "plclink/diag/controller/SystemData.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

namespace {

constexpr std::int16_t kBlockLength = 128;

std::uint8_t byteAt(const ByteArray& block, std::size_t offset) { return SystemBlockBytes(block, offset, 1)[0]; }
ByteArray bytesAt(const ByteArray& block, std::size_t offset, std::size_t count)
{
    return SystemBlockBytes(block, offset, count);
}

std::string crcText(const ByteArray& block, std::size_t offset) { return BytesToHexString(bytesAt(block, offset, 4)); }
// Joins the four bytes as a little-endian number before formatting, so 34 12 00 00 counts as hex
// 1234; crcText passes the bytes on in stored order instead.
std::string hexValue(const ByteArray& block, std::size_t offset)
{
    return DWordToHex(ReadDWordLEUnsigned(bytesAt(block, offset, 4)));
}
std::string flag(const ByteArray& block, std::size_t offset) { return byteAt(block, offset) ? "TRUE" : "FALSE"; }
std::string decimal(std::uint8_t value) { return std::to_string(value); }

bool safetyControllerWithCrc() { return gLzsIdentity.starts_with(kSafetyNamePrefix) && gWithCrc; }

} // namespace

ByteArray SystemBlockBytes(const ByteArray& block, std::size_t offset, std::size_t count)
{
    ByteArray bytes(count);
    // A four-byte field at offset 126 of a 128-byte block gets bytes 126 and 127, then two zeros.
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = offset + i < block.size() ? block[offset + i] : 0;
    return bytes;
}

std::optional<ByteArray> ReadSystemBlock(LinkContext& link, Address address, std::int16_t length)
{
    if (address <= 0)
        return std::nullopt;
    // The request holds the address, the length and the memory area, in that order. UploadData
    // works on the same buffer, which is returned as the block after success.
    ByteArray data = AppendBytes(AppendBytes(DWordToBytes(address), WordToBytes(length)), WordToBytes(maRamData));
    std::int16_t status = 0;
    if (!UploadData(link, data, status))
        return std::nullopt;
    return data;
}

SystemDataFields SystemDataFromBlocks(const std::optional<ByteArray>& systemData,
                                      const std::optional<ByteArray>& commSettings, bool safetyWithCrc)
{
    SystemDataFields fields;
    fields.anyBlockRead = systemData || commSettings;
    // The callable runs within this call and only when the block is there, so the lambdas below
    // may hold loop variables by reference and need no check for a missing block.
    const auto value = [](const std::optional<ByteArray>& block, auto&& text) {
        return block ? text(*block) : std::string();
    };
    const auto s = [&](auto&& text) { return value(systemData, text); };
    const auto c = [&](auto&& text) { return value(commSettings, text); };
    const std::pair<const char*, std::size_t> parts[] = {
        {"SaveCRC", 0}, {"StartUpperCRC", 4}, {"StartUpperLen", 8}, {"BootLoaderCRC", 12}, {"BootLoaderLen", 16},
        {"RtsCRC", 20}, {"RtsLen", 24},       {"ApplFlashCRC", 28}, {"ApplFlashLen", 32}};
    for (const auto& [caption, offset] : parts) {
        // The caption chooses the format: a row whose name ends in "Len" is shown as a number, any
        // other row of this table as stored bytes.
        const bool length = std::string_view(caption).ends_with("Len");
        fields.basics.emplace_back(caption, s([&, offset = offset](const ByteArray& b) {
                                       return length ? hexValue(b, offset) : crcText(b, offset);
                                   }));
    }
    fields.basics.emplace_back("BootLoaderLoaded", s([](const ByteArray& b) { return flag(b, 36); }));
    fields.basics.emplace_back("RtsLoaded", s([](const ByteArray& b) { return flag(b, 37); }));
    fields.basics.emplace_back("CoDeSysProgramLoaded", s([](const ByteArray& b) { return flag(b, 38); }));
    fields.basics.emplace_back("ControllerStatus",
                               s([](const ByteArray& b) { return byteAt(b, 39) ? "STOPPED" : "RUNNING"; }));
    const std::pair<const char*, std::size_t> application[] = {
        {"ApplRamCRC", 60}, {"ApplRamLen", 64}, {"ApplTable1CRC", 68}, {"ApplTable2CRC", 76}};
    // These offsets belong to the communication settings block, unlike the rows above. The four
    // rows are added in either case, so basics has 17 entries whatever was read.
    for (const auto& [caption, offset] : application)
        fields.basics.emplace_back(
            safetyWithCrc ? caption : "Unused",
            safetyWithCrc ? c([offset = offset](const ByteArray& b) { return hexValue(b, offset); }) : std::string());

    fields.rs232.emplace_back("RSBaudrate", c([](const ByteArray& b) {
                                  return std::to_string(
                                      static_cast<std::uint32_t>(ReadDWordLEUnsigned(bytesAt(b, 4, 4))));
                              }));
    fields.rs232.emplace_back("RSFormat", c([](const ByteArray& b) {
                                  // Bytes 8, 78 and 1 give "8 N1".
                                  return decimal(byteAt(b, 8)) + " " + std::string(1, static_cast<char>(byteAt(b, 9))) +
                                         decimal(byteAt(b, 10));
                              }));
    for (std::size_t channel = 1; channel <= 4; ++channel) {
        // Each channel takes four bytes: the id, the mode flag and a two-byte rate. Channel 1
        // starts at offset 12 and channel 4 at 24.
        const std::size_t offset = 8 + 4 * channel;
        const std::string name = "Can" + std::to_string(channel);
        fields.can.emplace_back(name + "DownloadId", c([&](const ByteArray& b) { return decimal(byteAt(b, offset)); }));
        fields.can.emplace_back(name + "ExtendedMode", c([&](const ByteArray& b) { return flag(b, offset + 1); }));
        fields.can.emplace_back(name + "Baudrate", c([&](const ByteArray& b) {
                                    return std::to_string(ReadWordLE(bytesAt(b, offset + 2, 2))) + "K";
                                }));
    }
    return fields;
}

SystemDataFields FillSystemData(LinkContext& link)
{
    if (!ReadIdentityAndMemoryMap(link))
        return SystemDataFromBlocks(std::nullopt, std::nullopt, false);
    // The globals behind this are looked at only after the identity has been read.
    const bool safetyWithCrc = safetyControllerWithCrc();
    // Stays empty until the system data block has arrived, so the hold spans the second read; when
    // the first read fails, the second runs without it. The reset ends the hold before the texts
    // are built.
    std::optional<BusyHold> busy;
    const std::optional<ByteArray> systemData = ReadSystemBlock(link, gSystemDataAddress, kBlockLength);
    if (systemData)
        busy.emplace();
    const std::optional<ByteArray> commSettings = ReadSystemBlock(link, gCommSettingsAddress, kBlockLength);
    busy.reset();
    return SystemDataFromBlocks(systemData, commSettings, safetyWithCrc);
}

} // namespace plclink
