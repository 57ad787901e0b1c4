// The simulated controller behind the wire: its identity, run state, password, memory and the
// answer to every service request; also the log of what reached it. Safe to use from any thread.
#pragma once
#include "sim/controller/services/Debugging.h"
#include "sim/controller/services/Faults.h"
#include "sim/controller/services/FileSystem.h"
#include "sim/controller/services/MemoryModel.h"
#include "sim/controller/services/WireBytes.h"
#include "sim/controller/services/WireCounters.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim::controller {

struct ControllerConfig {
    int variant = 2;                   // 1 the maker's older system, 2 C167-type, 3 Tricore-type
    std::uint32_t baud = 57600;        // serial rate the controller listens and talks at
    std::uint16_t nodeId = 32;         // CAN node (variant 1: 1-30 receive on 222 + node, others on 254)
    std::uint32_t canBitrate = 125000; // bus time every message takes, both ways (0: none)
    std::string password;              // empty: the controller has no password (the service answers 50)
    std::string name;                  // identity fields; empty: the variant's default
    std::string version;
    std::string vendor = "Qelvard";
    std::string userIdentity = "SimApplication V1.0";
    bool blockTransfers = true;           // SDO block transfers offered (false: the block probe is refused)
    std::uint8_t sdoBlockSize = 127;      // segments per block the server asks for in a block download
    std::size_t responseBlockSize = 1024; // payload bytes per block frame of a response
    std::uint32_t longOperationMs = 0;    // time of a hard reset or a flash erase
    std::uint32_t bootstrapSilenceMs = 3000;
    std::uint32_t targetId = 0x12345678; // what the Target-Id exchange proves
    std::array<std::uint8_t, 4> targetIdConstants{0xA7, 0x4D, 0x1B, 0xC8};
    std::uint16_t programId = 0x4711;
    // Cycle time: the worst cycle in microseconds and the cycles a second (1000/x is the cycle in ms);
    // a 4 ms cycle whose worst took 4.5 ms.
    std::uint32_t maxCycleUs = 4500;
    std::uint16_t cycleRate = 250;
    bool fileSystem = true;  // false: the file services are not offered (50)
    bool buildCrcSum = true; // false: Build CRC Sum is not offered (50)
    // Variant 3: the three CRC information values behind the CRCs of Get CRC Sum, least significant
    // byte first; no byte palindromes, so a side that reverses their bytes is seen.
    std::array<std::uint32_t, 3> crcInformation{0x12345678, 0x9ABCDEF0, 0x0F1E2D3C};
};

enum class Channel { Serial, CanBlock, SdoRequest, SdoBulk };

struct LoggedRequest {
    Channel channel = Channel::Serial;
    Bytes bytes;
    std::uint32_t atMs = 0;
    std::vector<std::size_t> blocks; // block protocol: the payload bytes of each frame that carried it
};

// A run of serial input at one rate of the PC side (rates change as the PC scans them).
struct RateRun {
    std::uint32_t rate = 0;
    std::uint64_t bytes = 0;
    friend bool operator==(const RateRun&, const RateRun&) = default;
};

struct CanMessage {
    std::uint32_t id = 0;
    Bytes data;
};

enum class ControllerMode { RuntimeSystem, Bootloader, BootstrapLoader };

// The bootloader's firmware name of the variant, as its identity gives it and as it stands in its
// flash (variants 1 and 2).
std::string BootloaderName(int variant);

class ControllerModel {
public:
    explicit ControllerModel(ControllerConfig config);

    // The answer to one request; none for requests the controller does not answer (the
    // variant-1 Assign Modul Identifier) and while the bootstrap loader runs.
    struct Reply {
        std::optional<Bytes> response;
        std::uint32_t delayMs = 0; // time the controller takes before it answers
    };
    Reply handleRequest(const Bytes& request, Channel channel, std::vector<std::size_t> blocks = {});
    // After the answer went out: settings the session changed take effect (baud, node, mode).
    void endOfExchange();

    // Settings the transports follow.
    int variant() const;
    std::uint32_t baud() const;
    std::uint16_t nodeId() const;
    std::uint32_t canBitrate() const;
    std::uint32_t canIdToController() const;
    std::uint32_t canIdFromController() const;
    bool blockTransfers() const;
    std::uint8_t sdoBlockSize() const;
    std::size_t responseBlockSize() const;
    bool isSilent(); // silent fault, or the bootstrap loader runs

    // Faults: set, read, and (transports) take the ones an exchange uses up.
    void setFaults(const Faults& faults);
    Faults faults() const;
    // The faults of the exchange that begins; the counted ones of the block protocol are used up.
    Faults beginExchange();
    // An SDO fault fired and is used up.
    void consumeFault(std::optional<int> Faults::*fault);
    // A request left unanswered on purpose: nothing reaches the PC until it begins another exchange
    // (a test's clock may run ahead meanwhile). Also true under the silent fault.
    void withholdAnswer();
    bool answerWithheld() const;
    // The bootstrap loader runs for a while after the command: the one state that ends by itself.
    bool bootstrapRunning() const;

    // The request log and wire counters.
    std::vector<LoggedRequest> requests() const;
    void clearRequests();
    WireCounters counters() const;
    template <typename Change>
    void updateCounters(Change change)
    {
        std::lock_guard lock(m_mutex);
        change(m_counters);
    }
    void logCanMessage(const CanMessage& message);
    std::vector<CanMessage> canMessages() const;
    void noteSerialInput(std::uint32_t rate, std::size_t bytes);
    std::vector<RateRun> serialInputRates() const;

    // Fixtures for tests.
    void setMemoryLayout(const MemoryLayout& layout);
    MemoryLayout memoryLayout() const;
    std::optional<Bytes> readMemory(AreaCode area, std::uint32_t address, std::size_t count) const;
    bool writeMemory(AreaCode area, std::uint32_t address, const Bytes& bytes);
    // Puts an application program at the user program base with its signature word behind it, as a
    // download leaves it: in variants 1 and 2 its first byte replaced by the program stream's code, in
    // variant 3 also kept as the boot project.
    void loadApplication(const Bytes& program);
    void clearApplication();
    // File flash entries of these lengths (each starts with its length as 32 bits), then erased flash.
    void writeFileFlashChain(const std::vector<std::uint32_t>& lengths);
    // Cuts (or pads with zeros) the answers to requests whose first byte is this code: the next
    // `times` answers, or every one from now on while `times` is 0.
    void setResponseLength(std::uint8_t code, std::size_t length, int times = 0);
    // A flash cell that does not take what is programmed: the byte at this address of the application
    // comes out with its lowest bit flipped.
    void setFlashDefect(std::optional<std::uint32_t> address);
    // Requests whose first byte is this code get no answer while set (a controller that hangs there).
    void setUnanswered(std::uint8_t code, bool unanswered);
    // Requests whose first byte is this code are refused while set: answered with this status word
    // alone and not carried out (none: served again).
    void setRefusal(std::uint8_t code, std::optional<std::uint16_t> status);
    void setMapResponseLength(std::size_t length);
    // The run-time system records an event in its system log (variant 3); false without a log.
    bool appendLogEntry(const Bytes& entry);
    // The file system, the function blocks, the test points and the breakpoints.
    void writeFile(const std::string& name, const Bytes& bytes);
    std::optional<Bytes> file(const std::string& name) const;
    std::vector<std::string> fileNames() const;
    void addFunctionBlock(const std::string& name, std::size_t argumentSize);
    std::vector<FunctionBlockCall> functionBlockCalls() const;
    void setTestPoints(std::vector<std::uint32_t> addresses);
    std::vector<CoverageCommand> coverageCommands() const;
    std::vector<std::uint32_t> breakpoints() const;
    // Every write into the handlers' cells, in order.
    std::vector<CellWrite> handlerCellWrites() const;
    void setRunning(bool running);
    bool isRunning() const;
    ControllerMode mode() const;
    bool passwordAccepted() const;
    std::uint32_t pendingBaud() const;

    static constexpr std::size_t kLogLimit = 100000; // entries per log; the oldest half goes beyond it
    static constexpr std::size_t kDumpBlockSize = 128;
    static constexpr std::size_t kUploadBlockSize = 124;
    static constexpr std::size_t kMaxDataReply = 255;
    static constexpr std::uint16_t kStatusDone = 0;
    static constexpr std::uint16_t kStatusUnknown = 50;
    static constexpr std::uint16_t kStatusPassword = 112;
    static constexpr char kBootProjectName[] = "default.prg";
    // The service code of the program stream, which also stands in the first byte of the application
    // it carries.
    static constexpr std::uint8_t kDownloadService = 100;

private:
    using Clock = std::chrono::steady_clock;
    int wordSize() const { return m_config.variant == 3 ? 4 : 2; }
    int serviceOffset() const { return m_config.variant == 3 ? 30 : 0; }
    std::optional<Bytes> answer(const Bytes& request, std::uint32_t& delayMs);
    std::optional<Bytes> answerMakerService(int base, const Bytes& request, std::uint32_t& delayMs);
    Bytes fileServiceAnswer(const Bytes& request, std::uint32_t& delayMs);
    Bytes loginAnswer() const;
    Bytes commandTextAnswer(const Bytes& request);
    Bytes memoryMapAnswer() const;
    Bytes crcSumAnswer() const;
    Bytes passwordAnswer(const Bytes& request);
    Bytes uploadProgramAnswer(std::uint32_t offset) const;
    Bytes downloadDataAnswer(const Bytes& request, std::uint32_t& delayMs);
    Bytes uploadDataAnswer(const Bytes& request) const;
    Bytes dumpAnswer(std::uint32_t address) const;
    Bytes resetAnswer(const Bytes& request, std::uint32_t& delayMs);
    Bytes programStreamAnswer(const Bytes& request, std::uint32_t& delayMs);
    Bytes bootProjectAnswer(const Bytes& request);
    void programApplication(const AreaRange& area, const Bytes& image);
    std::uint32_t areaSignature(const AreaRange& range) const;
    std::string identityName() const;
    std::string identityVersion() const;
    bool isProtected(int base) const;
    bool knowsArea(std::uint32_t code) const;

    mutable std::mutex m_mutex;
    ControllerConfig m_config;
    MemoryModel m_memory;
    Faults m_faults;
    std::vector<LoggedRequest> m_requests;
    std::vector<CanMessage> m_canMessages;
    std::vector<RateRun> m_serialRates;
    WireCounters m_counters;
    struct CutAnswers {
        std::size_t length = 0;
        int remaining = 0; // 0: lasting
    };
    std::map<std::uint8_t, CutAnswers> m_responseLengths;
    std::set<std::uint8_t> m_unansweredCodes;
    std::map<std::uint8_t, std::uint16_t> m_refusals;
    bool m_answerWithheld = false;
    std::optional<std::uint32_t> m_flashDefect;
    std::optional<std::size_t> m_mapResponseLength;
    FileSystem m_files;
    FunctionBlockTable m_functionBlocks;
    TestPoints m_testPoints;
    BreakpointCells m_breakpointCells;

    ControllerMode m_mode = ControllerMode::RuntimeSystem;
    Clock::time_point m_bootstrapUntil{};
    bool m_bootstrapPending = false;
    bool m_running = false;
    bool m_hasApplication = false;
    std::uint32_t m_applicationLength = 0;
    bool m_passwordAccepted = false;
    std::uint32_t m_pendingBaud = 0;
    std::optional<std::uint16_t> m_pendingNode;
    bool m_applyPendingNode = false;
    bool m_applyPendingBaud = false;
    std::uint16_t m_canBaudValue = 0;
};

} // namespace sim::controller
