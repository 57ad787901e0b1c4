/*
 * Dispatches each file request on its first byte and keeps at most one write and one read in
 * progress beside the stored files. A write gathers its blocks in m_incoming and reaches m_files
 * only when a matching transfer-done request arrives, so an unfinished upload never shows as a
 * file. A read works on its own copy in m_reading and hands it out block by block until the last
 * one clears it. Injected faults alter only the read answers.
 */
#include "sim/controller/services/FileSystem.h"

#include <algorithm>

namespace sim::controller {
namespace {

enum FileCode : int {
    kWriteStart = 47,
    kWriteCont = 48,
    kReadStart = 49,
    kReadCont = 50,
    kReadInfo = 52,
    kDelete = 54,
    kTransferDone = 67,
    kDirectory = 72,
};

constexpr std::uint16_t kStatusDone = 0;
constexpr std::uint16_t kStatusMalformed = 50;
// Filler for the data of a deliberately refused read.
constexpr std::uint8_t kJunk = 0xEE;

// A name field at the offset: its length word (characters + 1), the characters and a 0 byte.
struct NameField {
    std::string name;
    std::size_t end = 0;
};

std::optional<NameField> nameFieldAt(const Bytes& request, std::size_t at)
{
    // The length counts the closing 0 byte, so a valid field has at least 1. For a 3-character
    // name at offset 2 the length is 4 and the field ends at 2 + 2 + 4 = 8, where the next field
    // would begin.
    const std::size_t length = le16At(request, at);
    const std::size_t end = at + 2 + length;
    if (length == 0 || end > request.size() || request[end - 1] != 0)
        return std::nullopt;
    return NameField{std::string(request.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                 request.begin() + static_cast<std::ptrdiff_t>(end - 1)),
                     end};
}

// A write block's more flag, its data count and data from `from` on: none when they disagree.
std::optional<Bytes> blockData(const Bytes& request, std::size_t from)
{
    // The count covers only the data, not the name before it. The offset is compared first so that
    // the subtraction cannot wrap.
    if (from > request.size() || le16At(request, 2) != request.size() - from)
        return std::nullopt;
    return Bytes(request.begin() + static_cast<std::ptrdiff_t>(from), request.end());
}

} // namespace

bool FileSystem::isFileService(int code)
{
    // Must list the same codes as the switch in answer(), which calls anything else malformed.
    switch (code) {
    case kWriteStart:
    case kWriteCont:
    case kReadStart:
    case kReadCont:
    case kReadInfo:
    case kDelete:
    case kTransferDone:
    case kDirectory: return true;
    default: return false;
    }
}

Bytes FileSystem::answer(const Bytes& request, Faults& faults)
{
    // An empty request is treated as code 0, which no service uses, and so ends up malformed.
    switch (request.empty() ? 0 : request[0]) {
    case kWriteStart: return writeStart(request);
    case kWriteCont: return writeCont(request);
    case kReadStart: return readStart(request, faults);
    case kReadCont: return readCont(request, faults);
    case kReadInfo: return info(request);
    case kDelete: return erase(request);
    case kTransferDone: return transferDone(request);
    case kDirectory: return directory(request);
    default: return status(kStatusMalformed);
    }
}

void FileSystem::writeFile(const std::string& name, const Bytes& bytes) { m_files[name] = bytes; }

std::optional<Bytes> FileSystem::file(const std::string& name) const
{
    const auto found = m_files.find(name);
    return found == m_files.end() ? std::nullopt : std::optional<Bytes>(found->second);
}

std::vector<std::string> FileSystem::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : m_files)
        names.push_back(entry.first);
    return names;
}

template <typename Found>
Bytes FileSystem::withNamedFile(const Bytes& request, Found found)
{
    const std::optional<NameField> field = nameFieldAt(request, 2);
    // The name must be the last thing in the request; trailing bytes make it malformed.
    if (!field || field->end != request.size())
        return status(kStatusMalformed);
    const auto file = m_files.find(field->name);
    return file == m_files.end() ? status(kStatusRefused) : found(file);
}

Bytes FileSystem::readStart(const Bytes& request, Faults& faults)
{
    // Dropped before the request is checked, so after a failed start a continue is refused instead
    // of resuming the older file.
    m_reading.reset();
    return withNamedFile(request, [&](auto file) {
        // The content is copied, so overwriting or deleting the file does not disturb a read under
        // way.
        m_reading = Reading{file->second, 0};
        return nextReadBlock(faults);
    });
}

Bytes FileSystem::readCont(const Bytes& request, Faults& faults)
{
    if (request.size() != 1 || !m_reading)
        return status(kStatusRefused);
    if (faults.refusedFileReads > 0) {
        // The read position is left alone, so the next accepted continue sends the block that was
        // due here.
        --faults.refusedFileReads;
        Bytes out = status(kStatusRefused);
        // Laid out like a final data block: more flag 0, a spare byte, a count of 4 and four
        // filler bytes. Only the status tells it from real data.
        out.insert(out.end(), {0, 0, 4, 0, kJunk, kJunk, kJunk, kJunk});
        return out;
    }
    return nextReadBlock(faults);
}

Bytes FileSystem::nextReadBlock(Faults& faults)
{
    Reading& reading = *m_reading;
    // A file of 1200 bytes goes out as 512, 512 and 176 bytes with more flags 1, 1 and 0. An empty
    // file still gets one block, with count 0.
    const std::size_t count = std::min(kReadBlockSize, reading.data.size() - reading.at);
    const bool more = reading.at + count < reading.data.size();
    Bytes out = status(kStatusDone);
    out.push_back(more ? 1 : 0);
    out.push_back(0);
    // Only the count field is falsified; the data sent and the read position stay true. With
    // fileReadCountAt at 2 and the fault armed before the read starts, the second block makes the
    // claim, and the fault is then used up.
    const bool claim = faults.fileReadCount && ++reading.blocks == faults.fileReadCountAt;
    putLe16(out, claim ? *faults.fileReadCount : static_cast<std::uint32_t>(count));
    if (claim)
        faults.fileReadCount.reset();
    const auto from = reading.data.begin() + static_cast<std::ptrdiff_t>(reading.at);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(count));
    reading.at += count;
    // Must stay the last use of the read state, because the local reference points into it.
    if (!more)
        m_reading.reset();
    return out;
}

Bytes FileSystem::writeStart(const Bytes& request)
{
    // A new start abandons any unfinished upload, even if the new request proves malformed.
    m_incoming.reset();
    const std::optional<NameField> field = nameFieldAt(request, 4);
    const std::optional<Bytes> data = field ? blockData(request, field->end) : std::nullopt;
    if (request.size() < 2 || !data)
        return status(kStatusMalformed);
    // A more flag of 0 marks a file that fits in this single block; it then waits for
    // transferDone() and takes no further blocks.
    m_incoming = Incoming{field->name, *data, request[1] == 0};
    return status(kStatusDone);
}

Bytes FileSystem::writeCont(const Bytes& request)
{
    const std::optional<Bytes> data = blockData(request, 4);
    if (request.size() < 4 || !data)
        return status(kStatusMalformed);
    // Refusal keeps what has been gathered, so a completed upload can still be confirmed
    // afterwards.
    if (!m_incoming || m_incoming->complete)
        return status(kStatusRefused);
    m_incoming->data.insert(m_incoming->data.end(), data->begin(), data->end());
    m_incoming->complete = request[1] == 0;
    return status(kStatusDone);
}

Bytes FileSystem::transferDone(const Bytes& request)
{
    // The name, a 0 byte and four 0 bytes; or, for a boot project, the name, a 0 byte, the number 4
    // and the byte sum of the file (32 bits each).
    const auto nul = std::find(request.begin() + 1, request.end(), 0);
    // The two forms cannot be confused: from the 0 byte after the name, the plain one has 5 bytes
    // left and the summed one 1 + 4 + 4 = 9. A name without a 0 byte matches neither.
    const bool plain = request.end() - nul == 5 && std::all_of(nul, request.end(), [](auto b) { return b == 0; });
    const bool summed =
        request.end() - nul == 9 && le32At(request, static_cast<std::size_t>(nul - request.begin()) + 1) == 4;
    if (request.empty() || (!plain && !summed))
        return status(kStatusMalformed);
    const std::string name(request.begin() + 1, nul);
    if (!m_incoming || !m_incoming->complete || m_incoming->name != name)
        return status(kStatusRefused);
    if (summed) {
        std::uint32_t sum = 0;
        for (const std::uint8_t b : m_incoming->data)
            sum += b;
        // The sum wraps at 32 bits; the bytes 0x10 and 0xFF give 0x10F. A mismatch keeps the
        // upload, so the request can be repeated with the right sum.
        if (sum != le32At(request, static_cast<std::size_t>(nul - request.begin()) + 5))
            return status(kStatusRefused);
    }
    // Replaces an existing file of the same name. The data is moved out, so the upload must be
    // cleared right after.
    m_files[name] = std::move(m_incoming->data);
    m_incoming.reset();
    return status(kStatusDone);
}

Bytes FileSystem::info(const Bytes& request)
{
    return withNamedFile(request, [](auto file) {
        Bytes out = status(kStatusDone);
        const auto size = static_cast<std::uint32_t>(file->second.size());
        // The size goes out in 24 bits, low word first: 70000 is 0x11170, sent as 0x1170 and then
        // 0x01.
        putLe16(out, size & 0xFFFF);
        out.push_back(static_cast<std::uint8_t>(size >> 16));
        return out;
    });
}

Bytes FileSystem::erase(const Bytes& request)
{
    // Two bytes with no name field delete every file; the second byte is not looked at.
    if (request.size() == 2) {
        m_files.clear();
        return status(kStatusDone);
    }
    return withNamedFile(request, [this](auto file) {
        m_files.erase(file);
        return status(kStatusDone);
    });
}

Bytes FileSystem::directory(const Bytes& request) const
{
    if (request != Bytes{kDirectory, 0, 0, 0, 0})
        return status(kStatusMalformed);
    // The number of files and a spare byte, then each file as its name, a 0 byte and a spare byte.
    Bytes out = status(kStatusDone);
    putLe16(out, static_cast<std::uint32_t>(m_files.size()));
    out.push_back(0);
    // The map keeps its keys sorted, so files are listed by name and not in the order they were
    // written.
    for (const auto& entry : m_files) {
        putText(out, entry.first);
        out.insert(out.end(), {0, 0});
    }
    return out;
}

} // namespace sim::controller
