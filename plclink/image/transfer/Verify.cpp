/*
 * Runs a verify as one session: connect, compare the enabled areas, log out, then show one
 * message. VerifyFile hands the program to VerifyApplicationCrc and the data areas to
 * VerifyMemoryArea, joining the lines they give into the report. Both compare CRCs first and call
 * firstDifference to read bytes back only after a mismatch; the EEPROM has to be read through
 * ComputeMemoryCrc even to get its CRC. The link carries the variant, the CRC word size and the
 * cancel request, so the comparisons rely on the connection VerifyFile has set up.
 */
#include "plclink/image/transfer/Verify.h"

#include "plclink/image/files/ImageCrc.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <optional>

namespace plclink {
namespace {

// The most bytes one read asks for; the last piece takes the remainder, so 250 bytes are read as
// 96, 96 and 58.
constexpr std::int16_t kPieceSize = 96;
constexpr char kApplicationName[] = "Application Program";

// The report line of an area: the two CRCs, and where a differing area's bytes first differ.
std::string reportLine(const std::string& name, const std::string& controllerCrc, const std::string& fileCrc,
                       std::optional<Address> difference)
{
    std::string line = name + " Memory CRC: " + controllerCrc + "  =  File CRC: " + fileCrc;
    if (difference)
        line += ", first difference at " + DWordToHex(*difference) + "h";
    return line;
}

// Where the controller's first `count` bytes of the area from `start` first differ from the file's,
// read back once their CRCs differed; nothing when a piece is not answered whole or none differs.
std::optional<Address> firstDifference(LinkContext& link, MemoryArea area, Address start, std::uint32_t count)
{
    // Image offset 0 corresponds to controller address `start`. The loops run over the bytes the
    // image returned, not over `count`.
    const ByteArray expected = ReadImageBytes(area, 0, count);
    for (std::uint32_t at = 0; at < expected.size() && !link.cancel.requested(); at += kPieceSize) {
        const auto piece = static_cast<std::int16_t>(std::min<std::size_t>(kPieceSize, expected.size() - at));
        // UploadData takes the request header in `data` and leaves the answer there, so the header
        // is built anew for each piece and the size check afterwards measures the answer.
        ByteArray data = MemoryBlockHeader(WireAddress(area, start + at), piece, WireAreaCode(link.variant, area));
        std::int16_t status = 0;
        if (!UploadData(link, data, status) || data.size() != static_cast<std::size_t>(piece))
            return std::nullopt;
        for (std::uint32_t i = 0; i < data.size(); ++i)
            if (data[i] != expected[at + i])
                return start + at + i;
    }
    return std::nullopt;
}

// The bytes before the CRC word of an area of `length` bytes; none for a shorter one.
std::uint32_t dataBytes(std::uint32_t length, std::size_t wordSize)
{
    // The comparison comes before the subtraction because the types are unsigned: length 1 with a
    // 2-byte word would otherwise wrap to FFFFFFFFh.
    return length > wordSize ? length - static_cast<std::uint32_t>(wordSize) : 0;
}

} // namespace

bool VerifyFile(LinkContext& link, const LoadedFile& file)
{
    link.feedback.showStatus("");
    ByteArray login;
    bool communicated = ConnectToController(link, login);
    // The identity text itself is not used; what counts is whether the request succeeds. A failure
    // here skips the comparisons and ends as a communication error.
    if (communicated && link.variant != pvVorplex &&
        StartsWith(ControllerNameOf(link.variant, login), kBootloaderName) && file.hasRuntimeSystem) {
        std::string identity;
        communicated = GetUserIdentity(link, identity);
    }
    // Starts true and is only ever lowered, so one differing area fails the whole verify while the
    // remaining areas are still compared and reported.
    bool verified = true;
    std::string report;
    if (communicated) {
        if (file.program().Enabled) {
            std::string line;
            verified = VerifyApplicationCrc(link, file.program(), &line);
            if (!line.empty())
                report += line + "\r\n";
        }
        for (const DataAreaEntry& entry : kDataAreas) {
            if (!file.area(entry.file).Enabled)
                continue;
            std::string line;
            if (!VerifyMemoryArea(link, file, entry.code, line))
                verified = false;
            if (!line.empty())
                report += line + "\r\n";
        }
    }
    // Runs on every path, a failed connect included, and before any message box, so the session is
    // not held open while the user reads the result.
    LogoutFromController(link, login);
    link.feedback.showStatus("");
    if (link.cancel.requested())
        return false;
    if (!communicated) {
        link.feedback.showWarning("Communication error");
        return false;
    }
    if (verified)
        link.feedback.showInfo("Verify successful\r\n" + report);
    else
        link.feedback.showWarning("Verify failed\r\n" + report);
    return verified;
}

// `failure` is written only when the CRCs differ. If Get CRC Sum fails, the result is false
// without a line, and a matching program adds no line to the report either.
bool VerifyApplicationCrc(LinkContext& link, const FileArea& program, std::string* failure)
{
    std::string reply;
    if (!GetCrcSum(link, reply))
        return false;
    const Address start = program.StartAddress;
    const std::size_t wordSize = link.crcWordSize();
    std::string controllerCrc = reply;
    // The two exact bases are tested before the open-ended user program range, so they keep their
    // own words wherever they lie. A start address that fits no case compares the whole reply.
    if (start == gBootArea.Base)
        controllerCrc = CrcSumWord(reply, 1, wordSize);
    else if (start == gLzsArea.Base)
        controllerCrc = CrcSumWord(reply, 2, wordSize);
    else if (start >= gUserProgramArea.Base)
        controllerCrc = CrcSumWord(reply, 3, wordSize);
    if (SameCrcOfByteDigits(controllerCrc, program.CrcText, wordSize))
        return true;
    // Variant 3 holds the application as its boot project, which is no memory to read back.
    if (failure) {
        const std::optional<Address> difference =
            link.variant == pvTricore
                ? std::nullopt
                : firstDifference(link, maApplicationProgram, start, dataBytes(program.Length, wordSize));
        *failure = reportLine(kApplicationName, controllerCrc, program.CrcText, difference);
    }
    return false;
}

bool VerifyMemoryArea(LinkContext& link, const LoadedFile& loaded, MemoryArea area, std::string& line)
{
    line.clear();
    const DataAreaEntry* entry = FindDataArea(area);
    if (!entry)
        return false;
    const FileArea& file = loaded.area(entry->file);
    link.feedback.showStatus("Verifying");
    const Address base = RangeOfDataArea(area).Base;
    // Negative for an area shorter than its CRC word: nothing to read, and the controller is asked
    // for the count modulo 2^32 as the request carries it.
    const std::int64_t count = std::int64_t{file.Length} - link.crcWordSize();
    std::optional<std::string> controllerCrc;
    if (area == maEeprom) {
        ByteArray crc;
        const std::uint32_t readCount = count > 0 ? static_cast<std::uint32_t>(count) : 0;
        // The CRC arrives as 4 bytes, least significant first, with two digits a byte. With a
        // 2-byte word, 1234h gives 34120000 and the first four digits, 3412, are kept.
        controllerCrc = ComputeMemoryCrc(link, area, base, readCount, crc)
                            ? BytesToHexString(crc).substr(0, 2u * link.crcWordSize())
                            : std::string();
    } else {
        controllerCrc = BuildCrcSumText(link, base, static_cast<std::uint32_t>(count));
    }
    link.feedback.showStatus("");
    // No value and an empty text mean different things: no value passes the area without a line,
    // while an empty text fails it without one. For the EEPROM, an empty text follows from an
    // incomplete read or a cancel.
    if (!controllerCrc)
        return true;
    if (controllerCrc->empty())
        return false;
    if (SameCrcOfByteDigits(*controllerCrc, file.CrcText, link.crcWordSize())) {
        line = reportLine(entry->name, *controllerCrc, file.CrcText, std::nullopt);
        return true;
    }
    const std::optional<Address> difference =
        firstDifference(link, area, base, dataBytes(file.Length, link.crcWordSize()));
    line = reportLine(entry->name, *controllerCrc, file.CrcText, difference);
    return false;
}

// A count of 0 sends no request and succeeds with the CRC of no bytes, unless a cancel is pending.
// `crc` is written even on failure, from whatever bytes had arrived, so the caller must check the
// result before using it.
bool ComputeMemoryCrc(LinkContext& link, MemoryArea area, Address start, std::uint32_t count, ByteArray& crc)
{
    ByteArray bytes;
    bool answered = true;
    // Counted in 64 bits, so a range that reaches past FFFFFFFFh ends; the addresses wrap as the
    // requests carry them.
    const std::uint64_t end = std::uint64_t{start} + count;
    for (std::uint64_t at = start; answered && !link.cancel.requested() && at < end; at += kPieceSize) {
        link.feedback.processWindowEvents();
        const auto piece = static_cast<std::int16_t>(std::min<std::uint64_t>(kPieceSize, end - at));
        ByteArray data =
            MemoryBlockHeader(WireAddress(area, static_cast<Address>(at)), piece, WireAreaCode(link.variant, area));
        std::int16_t status = 0;
        answered = UploadData(link, data, status) && data.size() == static_cast<std::size_t>(piece);
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    crc = DWordToBytes(static_cast<std::uint32_t>(ImageCrcOfBytes(bytes, link.crcWordSize())));
    // The cancel is tested again because one that comes during the last piece would otherwise pass
    // as a complete read.
    return answered && !link.cancel.requested();
}

} // namespace plclink
