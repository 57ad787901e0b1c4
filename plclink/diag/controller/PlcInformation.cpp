#include "plclink/diag/controller/PlcInformation.h"

#include "platform/comm/CommControl.h"
#include "plclink/diag/controller/SystemData.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/serial/SerialPorts.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

namespace {

constexpr char kNotAvailable[] = "Not available";
constexpr char kNoApplication[] = "No Application";
constexpr Address kBootIdentityOffset = 0x5000;
constexpr std::int16_t kSystemDataHead = 64;

enum class Mode { None, Bootloader, RuntimeSystem };

std::string part(const std::string& text, std::size_t from, std::size_t count)
{
    return from < text.size() ? text.substr(from, count) : std::string();
}

// Fifteen characters of the 16 bytes at the offset of the bootloader, NUL bytes kept.
bool readBootText(Address offset, std::string& text)
{
    ByteArray data;
    std::int16_t status = 0;
    if (!DumpMemory(gBootArea.Base + offset, maBootloader, data, 16, status))
        return false;
    text.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(data.size(), 15)));
    return true;
}

class Filling {
public:
    PlcInformation run();

private:
    void identityVariant1(const std::string& identity);
    void identityVariant2Or3(const std::string& identity);
    void bootloaderOnly();
    void bootIdentityFromMemory();
    void showTargetId();
    void systemDataBlock();
    void statusAndChecksums();
    void link();

    PlcInformation m_info;
    Mode m_mode = Mode::None;
    bool m_link = false;
    bool m_mapRead = false;
    bool m_applicationPresent = false;
    std::string m_name, m_release, m_vendor;
};

PlcInformation Filling::run()
{
    m_mapRead = ReadIdentityAndMemoryMap();
    std::string identity, status, cycle;
    if (ReadIdentityAndStatus(identity, status, cycle)) {
        m_link = m_info.identityRead = true;
        if (gProtocolVariant == pvVorplex)
            identityVariant1(identity);
        else if (gProtocolVariant == pvC167 || gProtocolVariant == pvTricore)
            identityVariant2Or3(identity);
    } else {
        ShowWarning("Communication Error");
    }
    m_info.bootloaderRuns = m_mode == Mode::Bootloader;
    m_info.runtimeSystemRuns = m_mode == Mode::RuntimeSystem;
    switch (gProtocolVariant) {
    case pvVorplex: m_info.txt_comm_protocol = "V2.1"; break;
    case pvC167: m_info.txt_comm_protocol = "V2.3  C167"; break;
    case pvTricore: m_info.txt_comm_protocol = "V2.3  Tricore"; break;
    default:
        if (gBootstrapMode || gBootstrapAutoMode)
            m_info.txt_comm_protocol = "Bootstrap";
    }
    if (m_link)
        statusAndChecksums();
    m_info.txt_appl_userid =
        m_applicationPresent && gUserIdentity != kNoIdentity ? gUserIdentity : std::string(kNotAvailable);
    if (gProtocolVariant == pvVorplex || !m_link) {
        m_info.txt_comm_id = kNotAvailable;
    } else if (std::string id; GetDownloadId(id)) {
        m_info.txt_comm_id = id;
    }
    link();
    return m_info;
}

void Filling::identityVariant1(const std::string& identity)
{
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
    ConnectToController(response);
    bootIdentityFromMemory();
    LogoutFromController(response);
}

void Filling::identityVariant2Or3(const std::string& identity)
{
    m_name = GetIdentityName(identity);
    m_release = GetIdentityVersion(identity);
    m_vendor = GetIdentityVendor(identity);
    const bool variant3 = gProtocolVariant == pvTricore;
    if (m_name.starts_with(kBootloaderName)) {
        m_mode = Mode::Bootloader;
        m_info.txt_boot_firmware = m_name;
        m_info.txt_boot_hardware = m_release;
        m_info.txt_boot_vendor = m_vendor;
        bootloaderOnly();
        if (variant3) {
            std::string first, second;
            m_info.txt_boot_serialnr = GetIdentity(first, second) ? second : std::string(kNotAvailable);
            if (m_mapRead)
                systemDataBlock();
        }
        return;
    }
    m_mode = Mode::RuntimeSystem;
    m_info.txt_lzs_firmwarename = m_name;
    m_info.txt_lzs_firmwareversion = m_release;
    m_info.txt_lzs_vendor = m_vendor;
    if (variant3) {
        m_info.txt_boot_firmware = m_info.txt_boot_vendor = kNotAvailable;
        std::string first, second;
        const bool read = GetIdentity(first, second);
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
    m_link = readBootText(kBootIdentityOffset, firmware);
    bool secondRead = false;
    if (m_link) {
        if (firmware.starts_with(kBootloaderName)) {
            m_info.txt_boot_firmware = firmware;
            std::string hardware;
            m_link = readBootText(kBootIdentityOffset + 16, hardware);
            secondRead = true;
            m_info.txt_boot_hardware = m_link ? hardware : std::string(kNotAvailable);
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
    const bool checked = CheckTargetId(targetId);
    m_info.txt_lzs_target_id = checked && gServiceMode ? std::to_string(targetId) : std::string();
}

// Only where the memory map gave the block an address: without it the read would go to address 0.
void Filling::systemDataBlock()
{
    if (gSystemDataAddress <= 0)
        return;
    const std::optional<ByteArray> block = ReadSystemBlock(gSystemDataAddress, kSystemDataHead);
    m_link = block.has_value();
    if (!block)
        return;
    m_info.txt_lzs_crc = BytesToHexString(SystemBlockBytes(*block, 20, 4));
    m_info.txt_appl_crc = BytesToHexString(SystemBlockBytes(*block, 28, 4));
    m_info.txt_lzs_status = SystemBlockBytes(*block, 37, 1)[0] ? "Loaded" : "Not loaded";
    m_info.txt_appl_status = SystemBlockBytes(*block, 38, 1)[0] ? "Loaded" : "Not loaded";
}

void Filling::statusAndChecksums()
{
    const bool olderVariant = gProtocolVariant == pvVorplex || gProtocolVariant == pvC167;
    ByteArray response;
    ConnectToController(response);
    std::string status;
    m_link = ReadPlcStatus(status);
    if (m_link && m_mode == Mode::Bootloader) {
        if (olderVariant)
            m_info.txt_lzs_status = m_info.txt_appl_status = kNotAvailable;
        m_info.txt_appl_cycletime = kNotAvailable;
    } else if (m_link && m_mode == Mode::RuntimeSystem) {
        m_info.txt_lzs_status = "Activ";
        if (status != kNoApplication) {
            m_info.txt_appl_status = status;
            // A stopped program has no cycle time; what the controller would report is its last one.
            if (status != kStatusRunning)
                m_info.txt_appl_cycletime = kNotAvailable;
            else if (std::string cycle; GetCycleTime(cycle))
                m_info.txt_appl_cycletime = cycle;
            m_applicationPresent = true;
        } else {
            m_info.txt_appl_status = kNotAvailable;
            m_info.txt_appl_cycletime = kNoApplication;
        }
    }
    if (m_link) {
        std::string sums;
        m_link = GetCrcSum(sums);
        if (m_link) {
            const std::size_t digits = 2u * gCrcWordSize;
            m_info.txt_boot_crc = part(sums, 0, digits);
            if (m_mode == Mode::Bootloader && olderVariant) {
                m_info.txt_lzs_crc = m_info.txt_appl_crc = kNotAvailable;
            } else if (m_mode == Mode::RuntimeSystem) {
                m_info.txt_lzs_crc = part(sums, digits, digits);
                m_info.txt_appl_crc =
                    m_applicationPresent ? part(sums, 2 * digits, digits) : std::string(kNotAvailable);
            }
        }
    }
    LogoutFromController(response);
}

void Filling::link()
{
    if (gInterface == ifRs232) {
        SerialPorts* ports = LinkSerialPorts();
        const std::string settings = ports ? ports->MSComm1().Settings() : std::string();
        m_info.txt_comm_interface = "RS232";
        m_info.txt_comm_baudrate = settings.substr(0, settings.find(','));
    } else if (gInterface == ifUsb) {
        m_info.txt_comm_interface = "USB";
        m_info.txt_comm_baudrate = "-";
    } else if (gInterface == ifCan) {
        m_info.txt_comm_interface = "CAN";
        m_info.txt_comm_baudrate = CanCodeToBaud(gCanBaudCode);
    }
}

} // namespace

PlcInformation FillPlcInformation() { return Filling().run(); }

} // namespace plclink
