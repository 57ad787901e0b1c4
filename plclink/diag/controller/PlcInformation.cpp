/*
 * Collects what the controller tells about itself into one record of display texts. The memory map
 * is read first and the identity next; the identity decides whether the bootloader or the runtime
 * system is answering, and the protocol variant decides where the remaining identity texts come
 * from. Status, cycle time and checksums follow in a connection of their own, but only if the step
 * before them was answered. The interface fields at the end need no answer from the controller.
 */
#include "plclink/diag/controller/PlcInformation.h"

#include "platform/comm/CommControl.h"
#include "plclink/diag/controller/SystemData.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

namespace {

constexpr char kNotAvailable[] = "Not available";
// Serves both as the status text compared with the controller's answer and as the text shown for
// the cycle time, so changing the wording would also change the comparison.
constexpr char kNoApplication[] = "No Application";
constexpr Address kBootIdentityOffset = 0x5000;
// The fields taken from the block end at offset 38, well inside this length.
constexpr std::int16_t kSystemDataHead = 64;

// None stays when no identity was read or the variant is not one of the three handled; the steps
// that depend on the mode then leave their fields alone.
enum class Mode { None, Bootloader, RuntimeSystem };

std::string part(const std::string& text, std::size_t from, std::size_t count)
{
    // substr throws when it starts beyond the end, so a short answer gives an empty field here
    // instead of an exception.
    return from < text.size() ? text.substr(from, count) : std::string();
}

// Fifteen characters of the 16 bytes at the offset of the bootloader, NUL bytes kept.
bool readBootText(LinkContext& link, Address offset, std::string& text)
{
    ByteArray data;
    std::int16_t status = 0;
    if (!DumpMemory(link, gBootArea.Base + offset, maBootloader, data, 16, status))
        return false;
    text.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(data.size(), 15)));
    return true;
}

// Holds the state of a single run: the identity steps set m_mode and m_answered, and the later
// steps read them.
class Filling {
public:
    explicit Filling(LinkContext& link) : m_link(link) {}
    PlcInformation run();

private:
    void identityVariant1(const std::string& identity);
    void identityVariant2Or3(const std::string& identity);
    void bootloaderOnly();
    void bootIdentityFromMemory();
    void showTargetId();
    void systemDataBlock();
    void statusAndChecksums();
    void interfaceFields();

    LinkContext& m_link;
    PlcInformation m_info;
    Mode m_mode = Mode::None;
    // Tells whether the latest step that tracks its answer got one. A failed read of the boot
    // identity or the system block clears it, and status, checksums and download id are then not
    // asked for.
    bool m_answered = false;
    bool m_mapRead = false;
    bool m_applicationPresent = false;
    std::string m_name, m_release, m_vendor;
};

PlcInformation Filling::run()
{
    // Comes first because the later reads use addresses from the map, such as the base of the
    // bootloader and the system data block.
    m_mapRead = ReadIdentityAndMemoryMap(m_link);
    std::string identity, status, cycle;
    if (ReadIdentityAndStatus(m_link, identity, status, cycle)) {
        m_answered = m_info.identityRead = true;
        if (m_link.variant == pvVorplex)
            identityVariant1(identity);
        else if (m_link.variant == pvC167 || m_link.variant == pvTricore)
            identityVariant2Or3(identity);
    } else {
        m_link.feedback.showWarning("Communication Error");
    }
    m_info.bootloaderRuns = m_mode == Mode::Bootloader;
    m_info.runtimeSystemRuns = m_mode == Mode::RuntimeSystem;
    switch (m_link.variant) {
    case pvVorplex: m_info.txt_comm_protocol = "V2.1"; break;
    case pvC167: m_info.txt_comm_protocol = "V2.3  C167"; break;
    case pvTricore: m_info.txt_comm_protocol = "V2.3  Tricore"; break;
    default:
        if (gBootstrapMode || gBootstrapAutoMode)
            m_info.txt_comm_protocol = "Bootstrap";
    }
    if (m_answered)
        statusAndChecksums();
    // Only a runtime system with an application sets m_applicationPresent, so after a bootloader
    // identity this again gives "Not available".
    m_info.txt_appl_userid =
        m_applicationPresent && gUserIdentity != kNoIdentity ? gUserIdentity : std::string(kNotAvailable);
    // The download id is not requested for this variant or after an unanswered step. When the
    // request itself fails, the field keeps its initial value.
    if (m_link.variant == pvVorplex || !m_answered) {
        m_info.txt_comm_id = kNotAvailable;
    } else if (std::string id; GetDownloadId(m_link, id)) {
        m_info.txt_comm_id = id;
    }
    interfaceFields();
    return m_info;
}

void Filling::identityVariant1(const std::string& identity)
{
    // The name is the first six characters, the seventh is skipped, and the rest is the release.
    m_name = TrimAndStripNuls(part(identity, 0, 6));
    m_release = TrimAndStripNuls(part(identity, 7, std::string::npos));
    if (m_name == kBootloaderName) {
        m_mode = Mode::Bootloader;
        m_info.txt_boot_firmware = m_name;
        m_info.txt_boot_hardware = m_release;
        bootloaderOnly();
        m_info.txt_boot_vendor = kNotAvailable;
        return;
    }
    m_mode = Mode::RuntimeSystem;
    m_info.txt_lzs_firmwarename = m_name;
    m_info.txt_lzs_firmwareversion = m_release;
    m_info.txt_lzs_vendor = kNotAvailable;
    ByteArray response;
    // The memory reads get a connection of their own, closed again before statusAndChecksums opens
    // the next. The result of the connect is not looked at; a failure shows in m_answered through
    // the reads.
    ConnectToController(m_link, response);
    bootIdentityFromMemory();
    LogoutFromController(m_link, response);
}

void Filling::identityVariant2Or3(const std::string& identity)
{
    m_name = GetIdentityName(m_link.variant, identity);
    m_release = GetIdentityVersion(m_link.variant, identity);
    m_vendor = GetIdentityVendor(m_link.variant, identity);
    const bool variant3 = m_link.variant == pvTricore;
    // A prefix is enough here, while identityVariant1 wants the whole name to match.
    if (m_name.starts_with(kBootloaderName)) {
        m_mode = Mode::Bootloader;
        m_info.txt_boot_firmware = m_name;
        m_info.txt_boot_hardware = m_release;
        m_info.txt_boot_vendor = m_vendor;
        bootloaderOnly();
        if (variant3) {
            std::string first, second;
            m_info.txt_boot_serialnr = GetIdentity(m_link, first, second) ? second : std::string(kNotAvailable);
            // Without a map read in this run the address of the block could not be relied on.
            if (m_mapRead)
                systemDataBlock();
        }
        return;
    }
    m_mode = Mode::RuntimeSystem;
    m_info.txt_lzs_firmwarename = m_name;
    m_info.txt_lzs_firmwareversion = m_release;
    m_info.txt_lzs_vendor = m_vendor;
    // This variant answers a request with hardware and serial number but gives no boot firmware or
    // vendor; the other has its boot texts read from memory and gets no serial number.
    if (variant3) {
        m_info.txt_boot_firmware = m_info.txt_boot_vendor = kNotAvailable;
        std::string first, second;
        const bool read = GetIdentity(m_link, first, second);
        m_info.txt_boot_hardware = read ? first : std::string(kNotAvailable);
        m_info.txt_boot_serialnr = read ? second : std::string(kNotAvailable);
    } else {
        bootIdentityFromMemory();
    }
    showTargetId();
}

void Filling::bootloaderOnly()
{
    m_info.txt_lzs_firmwarename = m_info.txt_lzs_firmwareversion = m_info.txt_lzs_vendor = kNotAvailable;
    m_info.txt_appl_userid = kNotAvailable;
}

void Filling::bootIdentityFromMemory()
{
    std::string firmware;
    m_answered = readBootText(m_link, kBootIdentityOffset, firmware);
    bool secondRead = false;
    if (m_answered) {
        // The second text, 16 bytes further on, is read only when the first begins with the
        // bootloader's name. Otherwise both fields become "Not available", yet m_answered stays
        // true, because the controller did answer.
        if (firmware.starts_with(kBootloaderName)) {
            m_info.txt_boot_firmware = firmware;
            std::string hardware;
            m_answered = readBootText(m_link, kBootIdentityOffset + 16, hardware);
            secondRead = true;
            m_info.txt_boot_hardware = m_answered ? hardware : std::string(kNotAvailable);
        } else {
            m_info.txt_boot_firmware = kNotAvailable;
        }
    }
    if (!secondRead)
        m_info.txt_boot_hardware = kNotAvailable;
    m_info.txt_boot_vendor = kNotAvailable;
}

void Filling::showTargetId()
{
    std::int32_t targetId = 0;
    const bool checked = CheckTargetId(m_link, targetId);
    // The target id is requested in either mode, but its number is shown only in service mode.
    m_info.txt_lzs_target_id = checked && gServiceMode ? std::to_string(targetId) : std::string();
}

// Only where the memory map gave the block an address: without it the read would go to address 0.
void Filling::systemDataBlock()
{
    if (gSystemDataAddress <= 0)
        return;
    const std::optional<ByteArray> block = ReadSystemBlock(m_link, gSystemDataAddress, kSystemDataHead);
    // A failed block read also keeps statusAndChecksums from running.
    m_answered = block.has_value();
    if (!block)
        return;
    m_info.txt_lzs_crc = BytesToHexString(SystemBlockBytes(*block, 20, 4));
    m_info.txt_appl_crc = BytesToHexString(SystemBlockBytes(*block, 28, 4));
    // A byte other than 0 means loaded: offset 37 stands for the runtime system and 38 for the
    // application.
    m_info.txt_lzs_status = SystemBlockBytes(*block, 37, 1)[0] ? "Loaded" : "Not loaded";
    m_info.txt_appl_status = SystemBlockBytes(*block, 38, 1)[0] ? "Loaded" : "Not loaded";
}

void Filling::statusAndChecksums()
{
    const bool olderVariant = m_link.variant == pvVorplex || m_link.variant == pvC167;
    ByteArray response;
    // This connection is closed on the last line of the method whatever failed in between, so an
    // early return would leave it open.
    ConnectToController(m_link, response);
    std::string status;
    m_answered = ReadPlcStatus(m_link, status);
    if (m_answered && m_mode == Mode::Bootloader) {
        // With a Tricore bootloader these two fields are left alone, since systemDataBlock may
        // have filled them already.
        if (olderVariant)
            m_info.txt_lzs_status = m_info.txt_appl_status = kNotAvailable;
        m_info.txt_appl_cycletime = kNotAvailable;
    } else if (m_answered && m_mode == Mode::RuntimeSystem) {
        m_info.txt_lzs_status = "Activ";
        if (status != kNoApplication) {
            m_info.txt_appl_status = status;
            // A stopped program has no cycle time; what the controller would report is its last one.
            if (status != kStatusRunning)
                m_info.txt_appl_cycletime = kNotAvailable;
            else if (std::string cycle; GetCycleTime(m_link, cycle))
                m_info.txt_appl_cycletime = cycle;
            m_applicationPresent = true;
        } else {
            m_info.txt_appl_status = kNotAvailable;
            m_info.txt_appl_cycletime = kNoApplication;
        }
    }
    if (m_answered) {
        std::string sums;
        m_answered = GetCrcSum(m_link, sums);
        if (m_answered) {
            // Two hex digits for each byte of a checksum. With a word size of 2 the answer
            // "1234ABCD5678" splits into 1234 for the bootloader, ABCD for the runtime system and
            // 5678 for the application.
            const std::size_t digits = 2u * m_link.crcWordSize();
            m_info.txt_boot_crc = part(sums, 0, digits);
            // A Tricore bootloader matches neither branch, so the checksums taken from the system
            // data block stay.
            if (m_mode == Mode::Bootloader && olderVariant) {
                m_info.txt_lzs_crc = m_info.txt_appl_crc = kNotAvailable;
            } else if (m_mode == Mode::RuntimeSystem) {
                m_info.txt_lzs_crc = part(sums, digits, digits);
                m_info.txt_appl_crc =
                    m_applicationPresent ? part(sums, 2 * digits, digits) : std::string(kNotAvailable);
            }
        }
    }
    LogoutFromController(m_link, response);
}

void Filling::interfaceFields()
{
    if (m_link.interface == ifRs232) {
        SerialPorts* ports = m_link.ports;
        const std::string settings = ports ? ports->MSComm1().Settings() : std::string();
        m_info.txt_comm_interface = "RS232";
        // The baud rate is the text before the first comma: "9600,n,8,1" gives "9600". Without a
        // comma the whole text is taken, and without ports the field is empty.
        m_info.txt_comm_baudrate = settings.substr(0, settings.find(','));
    } else if (m_link.interface == ifUsb) {
        m_info.txt_comm_interface = "USB";
        m_info.txt_comm_baudrate = "-";
    } else if (m_link.interface == ifCan) {
        m_info.txt_comm_interface = "CAN";
        m_info.txt_comm_baudrate = CanCodeToBaud(gCanBaudCode);
    }
}

} // namespace

PlcInformation FillPlcInformation(LinkContext& link) { return Filling(link).run(); }

} // namespace plclink
