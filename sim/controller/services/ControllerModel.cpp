/*
 * Keeps the state of the simulated controller behind one mutex, so that the serving thread and a
 * test can use it side by side. Getters hand out copies, which stay valid after the lock is
 * released. handleRequest() logs a request and works out its answer, and endOfExchange() then puts
 * pending changes of baud rate, node number and bootstrap mode into force. Faults and overrides
 * set beforehand alter or suppress answers along the way.
 */
#include "sim/controller/services/ControllerModel.h"

#include "platform/tick/Tick.h"
#include "sim/controller/services/Signature.h"
#include "sim/controller/services/SystemLogRing.h"

#include <algorithm>

namespace sim::controller {

namespace {
// Keeps a log from growing without end. At the limit the older half goes in one step, which spares
// moving the entries on every later append: a log of 1000 would shrink to 500 and then take the
// new entry. Positions in the log are therefore not stable.
template <typename Entry>
void appendBounded(std::vector<Entry>& log, Entry entry)
{
    if (log.size() >= ControllerModel::kLogLimit)
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() / 2));
    log.push_back(std::move(entry));
}

// Turns a variant outside 1 to 3 into 2. It runs before the layout is chosen, so later code can
// rely on one of the three.
ControllerConfig withKnownVariant(ControllerConfig config)
{
    if (config.variant < 1 || config.variant > 3)
        config.variant = 2;
    return config;
}

// Where the C167-type bootloaders keep their firmware and hardware texts (16 bytes each, NUL-padded).
constexpr std::uint32_t kBootIdentityOffset = 0x5000;

// The resize works both ways: shorter texts are padded with NULs, longer ones cut to 16 bytes. A
// text of 16 characters or more thus ends without a NUL.
Bytes bootText(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(16, 0);
    return bytes;
}
} // namespace

// m_config has to be initialised first, as the memory layout and the pending baud rate are taken
// from it. The pending rate starts equal to the current one.
ControllerModel::ControllerModel(ControllerConfig config)
    : m_config(withKnownVariant(std::move(config))),
      m_memory(MemoryLayout::forVariant(m_config.variant)),
      m_pendingBaud(m_config.baud)
{
    if (m_config.variant != 3) {
        const std::uint32_t at = m_memory.layout().boot.base + kBootIdentityOffset;
        m_memory.write(AreaCode::Bootloader, at, bootText(BootloaderName(m_config.variant)));
        m_memory.write(AreaCode::Bootloader, at + 16, bootText("SIM-BOARD 167"));
    }
}

// Logs the request before deciding anything, so requests that get no answer can be seen too. An
// unset response in the reply means that nothing is to be sent.
ControllerModel::Reply ControllerModel::handleRequest(const Bytes& request, Channel channel,
                                                      std::vector<std::size_t> blocks)
{
    std::lock_guard lock(m_mutex);
    appendBounded(m_requests, LoggedRequest{channel, request, platform::systemClock().nowMs(), std::move(blocks)});
    Reply reply;
    if (m_mode == ControllerMode::BootstrapLoader)
        return reply;
    if (!request.empty() && m_unansweredCodes.count(request[0])) {
        // Recorded so that answerWithheld() can tell an answer held back on purpose from one still
        // to come.
        m_answerWithheld = true;
        return reply;
    }
    // An empty request has no code to look up and goes to answer(). A refused code gets its status
    // instead of answer(), so the request has no effect on the model.
    const auto refusal = request.empty() ? m_refusals.end() : m_refusals.find(request[0]);
    reply.response = refusal != m_refusals.end() ? status(refusal->second) : answer(request, reply.delayMs);
    if (reply.response && !request.empty()) {
        const auto cut = m_responseLengths.find(request[0]);
        if (cut != m_responseLengths.end()) {
            // Shortens the answer or fills it up with zeros, and does so for refusals as well.
            reply.response->resize(cut->second.length, 0);
            // With 2 remaining, this answer and the next are resized and the entry is then
            // removed. A count of 0 never reaches the erase and stays in force.
            if (cut->second.remaining > 0 && --cut->second.remaining == 0)
                m_responseLengths.erase(cut);
        }
    }
    // Added to the delay that answer() may have set, not put in its place.
    reply.delayMs += m_faults.responseDelayMs;
    return reply;
}

// Puts into force what the exchange asked for. Doing it here rather than while the request is
// handled lets the answer and its acknowledges still travel with the old settings.
void ControllerModel::endOfExchange()
{
    std::lock_guard lock(m_mutex);
    if (m_applyPendingBaud) {
        m_config.baud = m_pendingBaud;
        m_applyPendingBaud = false;
    }
    if (m_applyPendingNode && m_pendingNode) {
        m_config.nodeId = *m_pendingNode;
        m_pendingNode.reset();
    }
    // Cleared even when no node number was pending, or one set later would take effect without
    // being asked for.
    m_applyPendingNode = false;
    if (m_bootstrapPending) {
        m_bootstrapPending = false;
        m_mode = ControllerMode::BootstrapLoader;
        // The silence is timed from the end of the exchange, not from the request that asked for
        // it.
        m_bootstrapUntil = Clock::now() + std::chrono::milliseconds(m_config.bootstrapSilenceMs);
    }
}

int ControllerModel::variant() const
{
    std::lock_guard lock(m_mutex);
    return m_config.variant;
}
std::uint32_t ControllerModel::baud() const
{
    std::lock_guard lock(m_mutex);
    return m_config.baud;
}
std::uint16_t ControllerModel::nodeId() const
{
    std::lock_guard lock(m_mutex);
    return m_config.nodeId;
}
std::uint32_t ControllerModel::canBitrate() const
{
    std::lock_guard lock(m_mutex);
    return m_config.canBitrate;
}
bool ControllerModel::blockTransfers() const
{
    std::lock_guard lock(m_mutex);
    return m_config.blockTransfers;
}
std::uint8_t ControllerModel::sdoBlockSize() const
{
    std::lock_guard lock(m_mutex);
    return m_config.sdoBlockSize;
}
std::uint32_t ControllerModel::pendingBaud() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingBaud;
}

// At least 1, since blocks of size 0 would never use up a response.
std::size_t ControllerModel::responseBlockSize() const
{
    std::lock_guard lock(m_mutex);
    return std::max<std::size_t>(1, m_config.responseBlockSize);
}

// In variant 1, nodes 1 to 30 map to 223 to 252 and other numbers share 254. The other variants
// add the node to 0x600, as CANopen does for SDO requests: node 5 gives 0x605.
std::uint32_t ControllerModel::canIdToController() const
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t node = m_config.nodeId;
    if (m_config.variant == 1)
        return node >= 1 && node <= 30 ? 222 + node : 254;
    return 0x600 + node;
}

// Variant 1 answers on 255 whatever its node. The others use 0x580 plus the node, so node 5
// answers on 0x585.
std::uint32_t ControllerModel::canIdFromController() const
{
    std::lock_guard lock(m_mutex);
    return m_config.variant == 1 ? 255 : 0x580 + m_config.nodeId;
}

// Not const, because asking also ends a bootstrap phase whose time is up. No timer does this, so
// mode() can go on reporting the bootstrap loader until this is called.
bool ControllerModel::isSilent()
{
    std::lock_guard lock(m_mutex);
    if (m_mode == ControllerMode::BootstrapLoader && Clock::now() >= m_bootstrapUntil)
        m_mode = ControllerMode::RuntimeSystem;
    return m_faults.silent || m_mode == ControllerMode::BootstrapLoader;
}

// The mark stays set until beginExchange() clears it.
void ControllerModel::withholdAnswer()
{
    std::lock_guard lock(m_mutex);
    m_answerWithheld = true;
}

bool ControllerModel::answerWithheld() const
{
    std::lock_guard lock(m_mutex);
    return m_answerWithheld || m_faults.silent;
}

// Counts a bootstrap that is asked for but waits for endOfExchange(), so there is no gap between
// the request and the change of mode.
bool ControllerModel::bootstrapRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_mode == ControllerMode::BootstrapLoader || m_bootstrapPending;
}

void ControllerModel::setFaults(const Faults& faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}
Faults ControllerModel::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

// Hands out the faults for one exchange and takes them off the stock. With ignoreRequests at 3,
// the copy says 1 and the model keeps 2; at 0 both stay 0. Faults without a count, such as
// silence, remain set.
Faults ControllerModel::beginExchange()
{
    std::lock_guard lock(m_mutex);
    Faults now = m_faults;
    m_answerWithheld = false;
    now.ignoreRequests = std::min(m_faults.ignoreRequests, 1);
    now.dropFinalAcks = std::min(m_faults.dropFinalAcks, 1);
    now.wrongAckBlocks = std::min(m_faults.wrongAckBlocks, 1);
    m_faults.ignoreRequests = std::max(0, m_faults.ignoreRequests - 1);
    m_faults.dropFinalAcks = std::max(0, m_faults.dropFinalAcks - 1);
    m_faults.wrongAckBlocks = std::max(0, m_faults.wrongAckBlocks - 1);
    // The copy was taken above and still holds the cut, so it applies to this exchange and not to
    // the next.
    m_faults.cutResponseAtByte.reset();
    return now;
}

// The member pointer lets one method clear whichever optional fault the caller has used up, under
// the lock.
void ControllerModel::consumeFault(std::optional<int> Faults::*fault)
{
    std::lock_guard lock(m_mutex);
    (m_faults.*fault).reset();
}

std::vector<LoggedRequest> ControllerModel::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}
// Empties the CAN messages and the serial rate runs along with the requests, but leaves the
// counters as they are.
void ControllerModel::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_canMessages.clear();
    m_serialRates.clear();
}
WireCounters ControllerModel::counters() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}

void ControllerModel::logCanMessage(const CanMessage& message)
{
    std::lock_guard lock(m_mutex);
    appendBounded(m_canMessages, message);
}

// Merges input at an unchanged rate into one run: 9 bytes and then 6 at the same rate give a
// single run of 15. Going back to an earlier rate starts a new run.
void ControllerModel::noteSerialInput(std::uint32_t rate, std::size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_serialRates.empty() || m_serialRates.back().rate != rate)
        appendBounded(m_serialRates, RateRun{rate, 0});
    // A new run is appended with 0 bytes, so this line does the counting for new and old runs
    // alike.
    m_serialRates.back().bytes += bytes;
}

std::vector<RateRun> ControllerModel::serialInputRates() const
{
    std::lock_guard lock(m_mutex);
    return m_serialRates;
}

std::vector<CanMessage> ControllerModel::canMessages() const
{
    std::lock_guard lock(m_mutex);
    return m_canMessages;
}

void ControllerModel::setMemoryLayout(const MemoryLayout& layout)
{
    std::lock_guard lock(m_mutex);
    m_memory.setLayout(layout);
}
MemoryLayout ControllerModel::memoryLayout() const
{
    std::lock_guard lock(m_mutex);
    return m_memory.layout();
}

std::optional<Bytes> ControllerModel::readMemory(AreaCode area, std::uint32_t address, std::size_t count) const
{
    std::lock_guard lock(m_mutex);
    return m_memory.read(area, address, count);
}

bool ControllerModel::writeMemory(AreaCode area, std::uint32_t address, const Bytes& bytes)
{
    std::lock_guard lock(m_mutex);
    return m_memory.write(area, address, bytes);
}

// Puts a program into memory as if it had been downloaded: padded to whole words and followed by
// its signature.
void ControllerModel::loadApplication(const Bytes& program)
{
    std::lock_guard lock(m_mutex);
    const AreaRange area = m_memory.layout().userProgram;
    // Erased first, so that nothing of a longer program loaded before remains behind the new one.
    m_memory.erase(area);
    Bytes image = program;
    // Must come before the signature is computed, which has to cover the byte as it is stored. An
    // empty image has no first byte to set.
    if (m_config.variant != 3 && !image.empty())
        image[0] = kDownloadService;
    const auto word = static_cast<std::size_t>(wordSize());
    // Rounds up to whole words: 5 bytes with four-byte words become (5 + 3) / 4 * 4 = 8, and 8
    // stay 8.
    image.resize((program.size() + word - 1) / word * word, 0);
    const std::uint32_t signature = signatureOf(image, wordSize());
    // Appends the signature with its low byte first, one word long. It is computed beforehand, so
    // it does not cover itself.
    for (int i = 0; i < wordSize(); ++i)
        image.push_back(static_cast<std::uint8_t>(signature >> (8 * i)));
    m_memory.write(AreaCode::ApplicationProgram, area.base, image);
    // Variant 3 also keeps the image as a file, with padding and signature included.
    if (m_config.variant == 3)
        m_files.writeFile(kBootProjectName, image);
    // The length as passed in, without padding or signature.
    m_applicationLength = static_cast<std::uint32_t>(program.size());
    m_hasApplication = true;
}

// Running is cleared too, which keeps the rule of setRunning() that nothing runs without an
// application.
void ControllerModel::clearApplication()
{
    std::lock_guard lock(m_mutex);
    m_memory.erase(m_memory.layout().userProgram);
    m_hasApplication = false;
    m_running = false;
    m_applicationLength = 0;
}

// Writes headers alone, each holding the distance to the next. Lengths of 0x100 and 0x40 put
// headers at the base and at base + 0x100, and the chain ends at base + 0x140, where the flash
// stays erased.
void ControllerModel::writeFileFlashChain(const std::vector<std::uint32_t>& lengths)
{
    std::lock_guard lock(m_mutex);
    const AreaRange flash = m_memory.layout().fileFlash;
    m_memory.erase(flash);
    std::uint32_t address = flash.base;
    for (const std::uint32_t length : lengths) {
        Bytes header;
        putLe32(header, length);
        m_memory.write(AreaCode::FileFlash, address, header);
        if (length == 0)
            break; // a chain that loops on itself: nothing after it can be reached
        address += length;
    }
}

bool ControllerModel::appendLogEntry(const Bytes& entry)
{
    std::lock_guard lock(m_mutex);
    return appendSystemLogEntry(m_memory, entry);
}

// A positive times resizes that many answers to this code. With 0 or less the length holds until
// it is set anew.
void ControllerModel::setResponseLength(std::uint8_t code, std::size_t length, int times)
{
    std::lock_guard lock(m_mutex);
    m_responseLengths[code] = {length, times};
}

void ControllerModel::setFlashDefect(std::optional<std::uint32_t> address)
{
    std::lock_guard lock(m_mutex);
    m_flashDefect = address;
}

void ControllerModel::setUnanswered(std::uint8_t code, bool unanswered)
{
    std::lock_guard lock(m_mutex);
    if (unanswered)
        m_unansweredCodes.insert(code);
    else
        m_unansweredCodes.erase(code);
}

// A status replaces one set earlier for the code, and an empty value lets the code be answered
// normally again.
void ControllerModel::setRefusal(std::uint8_t code, std::optional<std::uint16_t> status)
{
    std::lock_guard lock(m_mutex);
    if (status)
        m_refusals[code] = *status;
    else
        m_refusals.erase(code);
}

void ControllerModel::setMapResponseLength(std::size_t length)
{
    std::lock_guard lock(m_mutex);
    m_mapResponseLength = length;
}
void ControllerModel::writeFile(const std::string& name, const Bytes& bytes)
{
    std::lock_guard lock(m_mutex);
    m_files.writeFile(name, bytes);
}

std::optional<Bytes> ControllerModel::file(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    return m_files.file(name);
}

std::vector<std::string> ControllerModel::fileNames() const
{
    std::lock_guard lock(m_mutex);
    return m_files.names();
}

void ControllerModel::addFunctionBlock(const std::string& name, std::size_t argumentSize)
{
    std::lock_guard lock(m_mutex);
    m_functionBlocks.add(name, argumentSize);
}

std::vector<FunctionBlockCall> ControllerModel::functionBlockCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_functionBlocks.calls();
}

void ControllerModel::setTestPoints(std::vector<std::uint32_t> addresses)
{
    std::lock_guard lock(m_mutex);
    m_testPoints.set(std::move(addresses));
}

std::vector<CoverageCommand> ControllerModel::coverageCommands() const
{
    std::lock_guard lock(m_mutex);
    return m_testPoints.commands();
}

std::vector<std::uint32_t> ControllerModel::breakpoints() const
{
    std::lock_guard lock(m_mutex);
    return m_breakpointCells.breakpoints();
}

std::vector<CellWrite> ControllerModel::handlerCellWrites() const
{
    std::lock_guard lock(m_mutex);
    return m_breakpointCells.writes();
}

// A request to run without an application loaded is dropped without a word and leaves the
// controller stopped.
void ControllerModel::setRunning(bool running)
{
    std::lock_guard lock(m_mutex);
    m_running = running && m_hasApplication;
}
bool ControllerModel::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}
ControllerMode ControllerModel::mode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}
bool ControllerModel::passwordAccepted() const
{
    std::lock_guard lock(m_mutex);
    return m_passwordAccepted;
}

} // namespace sim::controller
