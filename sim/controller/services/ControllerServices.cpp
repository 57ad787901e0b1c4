// The controller's answers to the service requests, from its memory model and state.
#include "sim/controller/services/ControllerModel.h"

#include "sim/controller/services/Signature.h"
#include "sim/controller/services/SystemLogRing.h"
#include "sim/controller/services/TargetId.h"

#include <algorithm>
#include <cctype>

namespace sim::controller {
namespace {

// Turns one request into one answer by its first byte: answer picks file services first, then the
// fixed codes, then the maker services, whose codes shift with the variant. The handlers check the
// request's length and fields before they touch memory or flags, so a refused request leaves the
// stored program as it was. Settings that would disturb the running exchange, such as baud rate
// and node, are only noted in pending members for endOfExchange. None of these methods takes
// m_mutex, so the caller must hold it while they run.
enum StandardService : int {
    kLogin = 1,
    kLogout = 2,
    kStart = 3,
    kStop = 4,
    kReadStatus = 16,
    kReadProgramId = 17,
    kReset = 19,
    kCheckBootProject = 65,
    kCheckTargetId = 66,
    kDownload = ControllerModel::kDownloadService,
    kCommandText = 146,
};

// Answers a program stream or boot project that fails its check or does not fit its area; a
// missing boot project gets 50 instead.
constexpr std::uint16_t kStatusStreamRefused = 110;

// Codes as variants 1 and 2 send them. Variant 3 sends each one 30 higher, and answer takes the 30
// off again before it compares with these values.
enum MakerService : int {
    kCycleTime = 200,
    kIdentity = 201,
    kAssignModulId = 202,
    kDump = 203,
    kModify = 204,
    kToBootloader = 205,
    kToBootstrapLoader = 206,
    kCrcSum = 207,
    kUploadProgram = 208,
    kDownloadData = 209,
    kUploadData = 210,
    kMemoryMap = 211,
    kPassword = 212,
    kClearStatistic = 213,
    kSetRs232Baud = 214,
    kSetCanBaud = 215,
    kBankSelect = 216,
    kUserIdentity = 217,
    kBuildCrc = 218,
    kToRuntimeSystem = 219,
    kFunctionBlock = 220,
    kCodeCoverage = 221,
};

constexpr int kFileDelete = 54;

// The order matters: a baud request carries an index into this table, not a rate, so index 4
// selects 57600.
constexpr std::uint32_t kSerialRates[] = {9600, 19200, 28800, 38400, 57600, 115200};

// A text field of fixed width, cut or filled with `fill`.
void putField(Bytes& out, const std::string& text, std::size_t width, std::uint8_t fill)
{
    // A text that fills the whole width gets no fill byte behind it, so a reader must go by the
    // width and not look for a terminator.
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : fill);
}

// Reads decimal digits up to the first other character: "12ab" gives 12, while "ab" and an empty
// text give 0. A caller that must tell "no number" from 0 has to check the first character itself.
std::uint32_t leadingNumber(const std::string& text)
{
    std::uint32_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

} // namespace

std::string BootloaderName(int variant) { return variant == 1 ? "BOOTLD V1.00" : "BOOTLD B1.00"; }

// The bootloader's name wins over a configured one, so the PC side can tell from the identity
// which system is answering. A configured name in turn wins over the variant's default.
std::string ControllerModel::identityName() const
{
    if (m_mode == ControllerMode::Bootloader)
        return BootloaderName(m_config.variant);
    if (!m_config.name.empty())
        return m_config.name;
    switch (m_config.variant) {
    case 1: return "VPX-SIM V2.10";
    case 3: return "SIMTC3 Tricore Sim";
    default: return "SIM167 C167 Sim";
    }
}

// Empty while the bootloader runs; the identity service then sends only a space and the vendor in
// its second field.
std::string ControllerModel::identityVersion() const
{
    if (m_mode == ControllerMode::Bootloader)
        return {};
    return m_config.version.empty() ? "V2.3.9.1" : m_config.version;
}

// Takes the raw code from the request, so unknown values are refused before a cast to AreaCode is
// put to use. The upper bound relies on PlcParameter being the highest code.
bool ControllerModel::knowsArea(std::uint32_t code) const
{
    // The C167-type system has no bootloader or retain area codes (its retain data is area 3).
    if (m_config.variant == 2 && (code == 9 || code == 10 || code == 11))
        return false;
    return code <= static_cast<std::uint32_t>(AreaCode::PlcParameter);
}

// Decides by the code without the variant's offset. Services not listed are answered without a
// password; kPassword must stay among them, or the password could never be given. Without a
// configured password nothing is locked.
bool ControllerModel::isProtected(int base) const
{
    switch (base) {
    case kDump:
    case kModify:
    case kUploadProgram:
    case kDownloadData:
    case kUploadData:
    case kClearStatistic:
    case kSetRs232Baud:
    case kSetCanBaud:
    case kBankSelect:
    case kBuildCrc: return !m_config.password.empty() && !m_passwordAccepted;
    default: return false;
    }
}

std::optional<Bytes> ControllerModel::answer(const Bytes& request, std::uint32_t& delayMs)
{
    if (request.empty())
        return status(kStatusUnknown);
    // The raw code decides here, so the standard and file services have the same numbers in all
    // variants.
    const int code = request[0];
    if (FileSystem::isFileService(code))
        return fileServiceAnswer(request, delayMs);
    switch (code) {
    case kDownload: return programStreamAnswer(request, delayMs);
    case kCheckBootProject: return bootProjectAnswer(request);
    // A new login starts without password rights, even if the session before had them.
    case kLogin: m_passwordAccepted = false; return loginAnswer();
    case kLogout:
        m_passwordAccepted = false;
        // Only marks the change: the new rate takes effect after the answer went out, so the
        // answer to the logout still travels at the old one.
        m_applyPendingBaud = m_pendingBaud != m_config.baud;
        return status(kStatusDone);
    // Reports success even when nothing can run; without an application, or in the bootloader, the
    // program simply stays stopped. The status service shows the outcome.
    case kStart: m_running = m_hasApplication && m_mode == ControllerMode::RuntimeSystem; return status(kStatusDone);
    case kStop: m_running = false; return status(kStatusDone);
    case kReadStatus: {
        Bytes out = status(kStatusDone);
        // State byte: 0 running, 1 stopped, and without an application 3 in variant 1 or 5 in the
        // others.
        out.push_back(!m_hasApplication ? (m_config.variant == 1 ? 3 : 5) : m_running ? 0 : 1);
        return out;
    }
    case kReadProgramId: {
        Bytes out = status(kStatusDone);
        putLe32(out, m_hasApplication ? m_config.programId : 0);
        return out;
    }
    case kReset: return resetAnswer(request, delayMs);
    case kCheckTargetId: {
        if (request.size() != 9)
            return status(kStatusUnknown);
        return targetIdAnswer(m_config.targetId, std::span<const std::uint8_t, 4>(request.begin() + 1, 4),
                              m_config.targetIdConstants);
    }
    case kCommandText:
        if (request.size() >= 2 && request[1] == 0)
            return commandTextAnswer(request);
        break;
    default: break;
    }
    // In variant 3 code 233 becomes 203 and reaches the dump, while a plain 203 becomes 173 and is
    // refused as unknown.
    const int base = code - serviceOffset();
    if (base >= kCycleTime && base <= 221)
        return answerMakerService(base, request, delayMs);
    return status(kStatusUnknown);
}

std::optional<Bytes> ControllerModel::answerMakerService(int base, const Bytes& request, std::uint32_t& delayMs)
{
    // Stands before the switch so that a locked service answers 112 whatever the rest of its
    // request looks like.
    if (isProtected(base))
        return status(kStatusPassword);
    const int variant = m_config.variant;
    switch (base) {
    case kCycleTime: {
        Bytes out = status(kStatusDone);
        putLe32(out, m_config.maxCycleUs);
        putLe16(out, m_config.cycleRate);
        return out;
    }
    case kIdentity: {
        Bytes out = status(kStatusDone);
        putField(out, identityName(), 32, 0);
        putField(out, identityVersion() + " " + m_config.vendor, 32, 0);
        return out;
    }
    case kAssignModulId:
        // Variant 1 only; the controller takes the new identifier silently and uses it after a reset.
        if (variant == 1 && request.size() == 2) {
            const int id = request[1];
            // Identifiers 223 to 252 stand for nodes 1 to 30, so 225 gives node 3; other values
            // give node 0. The reset service later marks the pending node for use.
            m_pendingNode = static_cast<std::uint16_t>(id >= 223 && id <= 252 ? id - 222 : 0);
            return std::nullopt;
        }
        return status(kStatusUnknown);
    case kDump:
        if (variant == 1 && request.size() == 6)
            return dumpAnswer(le32At(request, 2));
        return status(kStatusUnknown);
    case kModify:
        if (variant == 1 && request.size() == 7) {
            const Bytes one{request[6]};
            const std::uint32_t address = le32At(request, 2);
            // The breakpoint cells get the first chance at the address; memory is written only
            // when they do not take the byte.
            const bool written = m_breakpointCells.write(address, one) || m_memory.write(AreaCode::None, address, one);
            return status(written ? kStatusDone : kStatusUnknown);
        }
        return status(kStatusUnknown);
    case kToBootloader:
        // The mode changes at once, so the next identity request gives the bootloader's name and
        // the next program stream is taken as a runtime system.
        m_mode = ControllerMode::Bootloader;
        m_running = false;
        return status(kStatusDone);
    case kToBootstrapLoader:
        // Only noted here, since the controller falls silent once the bootstrap loader runs and
        // this request still needs its answer.
        m_bootstrapPending = true;
        m_running = false;
        return status(kStatusDone);
    case kToRuntimeSystem: m_mode = ControllerMode::RuntimeSystem; return status(kStatusDone);
    case kCrcSum: return crcSumAnswer();
    case kUploadProgram:
        if (request.size() == 6)
            return uploadProgramAnswer(le32At(request, 2));
        return status(kStatusUnknown);
    case kDownloadData: return downloadDataAnswer(request, delayMs);
    case kUploadData: return uploadDataAnswer(request);
    case kMemoryMap: return memoryMapAnswer();
    case kPassword: return passwordAnswer(request);
    case kClearStatistic:
        if (request.size() != 3)
            return status(kStatusUnknown);
        // Other selector values are acknowledged as well but clear nothing.
        if (request[2] == 1)
            clearStatistics(m_memory);
        else if (request[2] == 2)
            clearSystemLog(m_memory);
        return status(kStatusDone);
    case kSetRs232Baud:
        if (request.size() == 3 && request[2] < std::size(kSerialRates)) {
            // Held back until logout; until then the session goes on at the present rate.
            m_pendingBaud = kSerialRates[request[2]];
            return status(kStatusDone);
        }
        return status(kStatusUnknown);
    case kSetCanBaud:
        if (request.size() == 4) {
            m_canBaudValue = static_cast<std::uint16_t>(le16At(request, 2));
            return status(kStatusDone);
        }
        return status(kStatusUnknown);
    // Only the form of the request is checked; no state changes.
    case kBankSelect: return status(variant != 3 && request.size() == 8 ? kStatusDone : kStatusUnknown);
    case kUserIdentity: {
        Bytes out = status(kStatusDone);
        putText(out, m_config.userIdentity);
        return out;
    }
    case kBuildCrc: {
        if (request.size() != 10 || !m_config.buildCrcSum)
            return status(kStatusUnknown);
        const std::uint32_t start = le32At(request, 2), count = le32At(request, 6);
        // areaSignature gives 0 for a range it cannot read, which would look like a real result,
        // so an unmapped range is refused before it is computed.
        if (!m_memory.isMapped(AreaCode::None, start, count))
            return status(kStatusUnknown);
        Bytes out = status(kStatusDone);
        const std::uint32_t signature = areaSignature({start, count});
        for (int i = 0; i < wordSize(); ++i)
            out.push_back(static_cast<std::uint8_t>(signature >> (8 * i)));
        return out;
    }
    case kFunctionBlock: return m_functionBlocks.call(request);
    case kCodeCoverage: return m_testPoints.command(request, m_memory);
    default: return status(kStatusUnknown);
    }
}

Bytes ControllerModel::fileServiceAnswer(const Bytes& request, std::uint32_t& delayMs)
{
    if (!m_config.fileSystem)
        return status(kStatusUnknown);
    // Deleting erases the file flash.
    if (request[0] == kFileDelete)
        delayMs += m_config.longOperationMs;
    return m_files.answer(request, m_faults);
}

Bytes ControllerModel::loginAnswer() const
{
    Bytes out = status(kStatusDone);
    if (m_config.variant == 1) {
        putField(out, identityName(), 15, ' ');
        return out;
    }
    // Bytes 2-57 carry the run-time system's data; byte 56 tells a Tricore-type system (5).
    out.resize(58, 0);
    // The identity fields follow from byte 58, 32 bytes each: name at 58, version at 90, vendor at
    // 122, which makes 154 bytes in all.
    out[56] = m_config.variant == 3 ? 5 : 2;
    putField(out, identityName(), 32, 0);
    putField(out, identityVersion(), 32, 0);
    putField(out, m_config.vendor, 32, 0);
    return out;
}

// Reads the text from byte 5 up to the first zero or the end of the request. Setting an identifier
// falls through to the same reply as asking for it, so the PC sees the value just taken.
Bytes ControllerModel::commandTextAnswer(const Bytes& request)
{
    std::string text;
    for (std::size_t i = 5; i < request.size() && request[i] != 0; ++i)
        text.push_back(static_cast<char>(request[i]));
    const std::string setPrefix = "SetDownloadId ";
    if (text.rfind(setPrefix, 0) == 0) {
        const std::string number = text.substr(setPrefix.size());
        // The first character is checked apart because leadingNumber also gives 0 for text without
        // digits. "12x" is accepted as 12; 128 is refused.
        if (number.empty() || !std::isdigit(static_cast<unsigned char>(number[0])) || leadingNumber(number) > 127)
            return status(kStatusUnknown);
        m_pendingNode = static_cast<std::uint16_t>(leadingNumber(number));
    } else if (text != "GetDownloadId") {
        return status(kStatusUnknown);
    }
    // A pending identifier is shown before the active one, although it is not in use yet.
    const std::uint16_t shown = m_pendingNode.value_or(m_config.nodeId);
    Bytes out = status(kStatusDone);
    putLe16(out, kCommandText);
    out.insert(out.end(), 3, 0);
    putText(out, m_config.variant == 3 ? "Actual Download-ID 1: " : "Actual Download-ID: ");
    putText(out, std::to_string(shown));
    // Leaves at least one zero behind the text and pads short replies to 40 bytes.
    out.resize(std::max<std::size_t>(out.size() + 1, 40), 0);
    return out;
}

// The position of each value is the format: two status bytes, then 32-bit values, 130 bytes in
// all. A value a variant lacks is sent as 0 rather than left out, since a missing one would shift
// those behind it.
Bytes ControllerModel::memoryMapAnswer() const
{
    const MemoryLayout& m = m_memory.layout();
    const int variant = m_config.variant;
    Bytes out = status(kStatusDone);
    for (const std::uint32_t value :
         {m.boot.base, m.boot.size, m.runtimeSystem.base, m.userProgram.base, m.userFlash.base, m.userFlash.size,
          m.ram.base, m.ram.size, m.data.base, m.data.size, m.memoryFlags.base, m.memoryFlags.size})
        putLe32(out, value);
    // 50: memory retain (Tricore-type only); 58: memory retain (variant 1) or var retain.
    putLe32(out, variant == 3 ? m.memoryRetain.base : 0);
    putLe32(out, variant == 3 ? m.memoryRetain.size : 0);
    const AreaRange& retain = variant == 1 ? m.memoryRetain : m.varRetain;
    putLe32(out, retain.base);
    putLe32(out, retain.size);
    putLe32(out, m.dataFlash.base);
    putLe32(out, m.dataFlash.size);
    putLe32(out, m.fileFlash.base);
    putLe32(out, m.fileFlash.size);
    putLe32(out, variant == 3 ? m.runtimeSystem.size : m.statisticAddress); // 82
    const bool tricore = variant == 3;
    for (const std::uint32_t value :
         {m.systemDataAddress, 0u, m.commSettingsAddress, 0u, m.statisticAddress, 0u, m.systemLogAddress,
          m.systemLogSize, m.eepromSize, m.plcParameter.base, m.plcParameter.size})
        putLe32(out, tricore ? value : 0); // 86 .. 126
    // Comes last so that a length set by a test cuts or pads the finished map.
    if (m_mapResponseLength)
        out.resize(*m_mapResponseLength, 0);
    return out;
}

// Reads by plain address without an area code and gives 0 when the range cannot be read.
std::uint32_t ControllerModel::areaSignature(const AreaRange& range) const
{
    const auto bytes = m_memory.read(AreaCode::None, range.base, range.size);
    return bytes ? signatureOf(*bytes, wordSize(), true) : 0;
}

Bytes ControllerModel::crcSumAnswer() const
{
    const MemoryLayout& m = m_memory.layout();
    const std::uint32_t w = static_cast<std::uint32_t>(wordSize());
    // Leaves the last word of the area out of the sum. An area smaller than one word becomes
    // empty; the unsigned subtraction would otherwise wrap to a huge size.
    const auto lessWord = [w](const AreaRange& a) { return AreaRange{a.base, a.size >= w ? a.size - w : 0}; };
    // Rounds the length up to whole signature words: 101 bytes become 102 with 2-byte words and
    // 104 with 4-byte words.
    const std::uint32_t aligned = (m_applicationLength + w - 1) / w * w;
    std::vector<std::uint32_t> words{areaSignature(lessWord(m.boot)), areaSignature(lessWord(m.runtimeSystem)),
                                     m_hasApplication ? areaSignature({m.userProgram.base, aligned}) : 0};
    if (m_config.variant == 3)
        words.insert(words.end(), m_config.crcInformation.begin(), m_config.crcInformation.end());
    Bytes out = status(kStatusDone);
    for (const std::uint32_t word : words)
        for (std::uint32_t i = 0; i < w; ++i)
            out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    return out;
}

Bytes ControllerModel::passwordAnswer(const Bytes& request)
{
    if (m_config.password.empty())
        return status(kStatusUnknown);
    const std::string& wanted = m_config.password;
    bool accepted = false;
    if (m_config.variant == 1) {
        // Variant 1 compares numbers of 16 bits, so the password "70000" is matched by 4464.
        accepted = request.size() == 4 && le16At(request, 2) == (leadingNumber(wanted) & 0xFFFF);
    } else {
        // Length, signature and the password bytes padded with 0xFF to a whole signature word.
        const std::size_t w = static_cast<std::size_t>(wordSize());
        const std::size_t header = 2 + 2 * w;
        const std::uint32_t length = w == 2 ? le16At(request, 2) : le32At(request, 2);
        const std::uint32_t signature = w == 2 ? le16At(request, 4) : le32At(request, 6);
        // The length field counts the signature word and the padded text. For "abc" with 2-byte
        // words the text is padded to 4 bytes, the field says 6 and the request has 10 bytes.
        if (request.size() >= header && length == w + (request.size() - header)) {
            const Bytes padded(request.begin() + static_cast<std::ptrdiff_t>(header), request.end());
            Bytes expected(wanted.begin(), wanted.end());
            while (expected.size() % w != 0)
                expected.push_back(0xFF);
            accepted = padded == expected && signature == signatureOf(padded, static_cast<int>(w));
        }
    }
    // Set on failure too: a wrong password takes back rights granted earlier in the session.
    m_passwordAccepted = accepted;
    return status(accepted ? kStatusDone : kStatusPassword);
}

// The offset counts program bytes only, not the length in front. A program of 300 bytes is read at
// offsets 0, 120 and 244, giving 120, 124 and 56 bytes; an offset at or past the end gets the bare
// status, as does a controller without an application.
Bytes ControllerModel::uploadProgramAnswer(std::uint32_t offset) const
{
    // The stream of the application: its length as 32 bits, then its bytes, in blocks of 124.
    Bytes out = status(kStatusDone);
    if (!m_hasApplication)
        return out;
    std::size_t take = kUploadBlockSize;
    if (offset == 0) {
        putLe32(out, m_applicationLength);
        take -= 4;
    }
    if (offset < m_applicationLength) {
        const std::size_t count = std::min<std::size_t>(take, m_applicationLength - offset);
        const auto bytes =
            m_memory.read(AreaCode::ApplicationProgram, m_memory.layout().userProgram.base + offset, count);
        if (bytes)
            out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

// Request layout: address at byte 2, length at 6, area code at 8, data from 10. The length must
// match the data that really came.
Bytes ControllerModel::downloadDataAnswer(const Bytes& request, std::uint32_t& delayMs)
{
    if (request.size() < 10)
        return status(kStatusUnknown);
    const std::uint32_t address = le32At(request, 2);
    const std::size_t length = le16At(request, 6);
    const auto area = static_cast<AreaCode>(le16At(request, 8));
    if (length != request.size() - 10 || !knowsArea(le16At(request, 8)))
        return status(kStatusUnknown);
    if (area == AreaCode::RamData && m_breakpointCells.write(address, std::span(request).subspan(10)))
        return status(kStatusDone);
    // Has to come before the erase below, or a refused request could still wipe a flash area.
    if (!m_memory.isMapped(area, address, length))
        return status(kStatusUnknown);
    const bool flashArea = area == AreaCode::UserFlash || area == AreaCode::DataFlash || area == AreaCode::FileFlash;
    // Writing the first byte of a flash area erases the area first.
    if (flashArea) {
        if (const auto flash = m_memory.layout().flashAreaAt(address)) {
            m_memory.erase(*flash);
            delayMs += m_config.longOperationMs;
        }
    }
    m_memory.write(area, address, std::span(request).subspan(10));
    return status(kStatusDone);
}

Bytes ControllerModel::uploadDataAnswer(const Bytes& request) const
{
    if (request.size() != 10)
        return status(kStatusUnknown);
    const std::uint32_t address = le32At(request, 2);
    const std::size_t length = le16At(request, 6);
    const auto area = static_cast<AreaCode>(le16At(request, 8));
    const bool known = length <= kMaxDataReply && knowsArea(le16At(request, 8));
    // Breakpoint cells answer only for RAM data; when they hold nothing for the range, memory is
    // read instead.
    auto bytes = known && area == AreaCode::RamData ? m_breakpointCells.read(address, length) : std::nullopt;
    if (!bytes && known)
        bytes = m_memory.read(area, address, length);
    if (!bytes)
        return status(kStatusUnknown);
    Bytes out = status(kStatusDone);
    out.insert(out.end(), bytes->begin(), bytes->end());
    return out;
}

Bytes ControllerModel::dumpAnswer(std::uint32_t address) const
{
    // The controller dumps a block of its own size, shortened at the end of the area.
    for (std::size_t count = kDumpBlockSize; count > 0; --count) {
        if (const auto bytes = m_memory.read(AreaCode::None, address, count)) {
            Bytes out = status(kStatusDone);
            out.insert(out.end(), bytes->begin(), bytes->end());
            return out;
        }
    }
    return status(kStatusUnknown);
}

Bytes ControllerModel::programStreamAnswer(const Bytes& request, std::uint32_t& delayMs)
{
    // The bootloader takes a runtime system (100, 0 in front), the runtime system an application
    // (its first byte replaced by 100); the CRC of what came in follows the data.
    const bool runtime = m_mode == ControllerMode::Bootloader;
    const std::size_t w = static_cast<std::size_t>(wordSize());
    // In the bootloader the two leading bytes are dropped. An application keeps its first byte,
    // the service code, as part of the data, so the check word covers it and it is stored too.
    const std::size_t from = runtime ? 2 : 0;
    if (request.size() < from + w || (runtime && request[1] != 0))
        return status(kStatusStreamRefused);
    const std::span<const std::uint8_t> data(request.data() + from, request.size() - from - w);
    std::uint32_t sent = 0;
    for (std::size_t i = 0; i < w; ++i)
        sent |= std::uint32_t(request[request.size() - w + i]) << (8 * i);
    // All checks come before the erase, so a damaged stream leaves the old program in place.
    if (signatureOf(data, wordSize()) != sent)
        return status(kStatusStreamRefused);
    const AreaRange area = runtime ? m_memory.layout().runtimeSystem : m_memory.layout().userProgram;
    if (data.size() > area.size)
        return status(kStatusStreamRefused);
    delayMs += m_config.longOperationMs;
    m_memory.erase(area);
    // A runtime system is stored without its check word and leaves the application's length and
    // flags alone.
    if (runtime) {
        m_memory.write(AreaCode::RuntimeSystem, area.base, data);
        return status(kStatusDone);
    }
    Bytes image(data.begin(), data.end());
    for (std::size_t i = 0; i < w; ++i)
        image.push_back(static_cast<std::uint8_t>(sent >> (8 * i)));
    programApplication(area, image);
    // Counts the data without the check word stored behind it; the program upload and the CRC sum
    // work from this length.
    m_applicationLength = static_cast<std::uint32_t>(data.size());
    return status(kStatusDone);
}

Bytes ControllerModel::bootProjectAnswer(const Bytes& request)
{
    // The boot project becomes the application when its byte sum is the one announced.
    const std::optional<Bytes> project = m_files.file(kBootProjectName);
    const std::size_t w = static_cast<std::size_t>(wordSize());
    if (request.size() != 6 || !project || project->size() < w)
        return status(kStatusUnknown);
    std::uint32_t sum = 0;
    for (const std::uint8_t b : *project)
        sum += b;
    // A plain sum of all bytes of the file, its last word included: bytes 10, 20 and 30 give 60.
    if (sum != le32At(request, 2))
        return status(kStatusStreamRefused);
    const AreaRange area = m_memory.layout().userProgram;
    if (project->size() > area.size)
        return status(kStatusStreamRefused);
    m_memory.erase(area);
    programApplication(area, *project);
    // The file ends with its check word, which is stored but not counted: 1004 bytes in variant 3
    // make an application of 1000.
    m_applicationLength = static_cast<std::uint32_t>(project->size() - w);
    return status(kStatusDone);
}

// Expects the area to be erased already and the image to carry its check word; the caller sets
// m_applicationLength. The program is left stopped and needs a start request.
void ControllerModel::programApplication(const AreaRange& area, const Bytes& image)
{
    m_memory.write(AreaCode::ApplicationProgram, area.base, image);
    // Applied after the write, so the flipped bit shows when the program is read back or summed:
    // 0x64 becomes 0x65. An address outside this area has no effect.
    if (m_flashDefect && area.contains(*m_flashDefect, 1)) {
        const auto cell = m_memory.read(AreaCode::ApplicationProgram, *m_flashDefect, 1);
        if (cell)
            m_memory.write(AreaCode::ApplicationProgram, *m_flashDefect,
                           Bytes{static_cast<std::uint8_t>((*cell)[0] ^ 1)});
    }
    m_hasApplication = true;
    m_running = false;
}

Bytes ControllerModel::resetAnswer(const Bytes& request, std::uint32_t& delayMs)
{
    // A request without a mode byte counts as mode 0, which keeps both the retain data and the
    // application.
    const int mode = request.size() >= 2 ? request[1] : 0;
    if (mode > 2 || request.size() > 2)
        return status(kStatusUnknown);
    m_running = false;
    // This is what lets a node set earlier take effect; until a reset it stays pending.
    m_applyPendingNode = true;
    const MemoryLayout& m = m_memory.layout();
    if (mode >= 1) { // cold and hard resets clear the retain data
        m_memory.erase(m.memoryRetain);
        m_memory.erase(m.varRetain);
    }
    if (mode == 2) { // a hard reset also erases the application
        m_memory.erase(m.userProgram);
        m_hasApplication = false;
        m_applicationLength = 0;
        delayMs += m_config.longOperationMs;
    }
    return status(kStatusDone);
}

} // namespace sim::controller
