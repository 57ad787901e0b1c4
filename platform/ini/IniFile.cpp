/*
 * Reads and edits an INI file while keeping its comments, blank lines and order. The lines in
 * m_lines hold the text; m_sections and m_keys map folded names to line indices, so each insertion
 * or removal must correct them. Loading goes from readWhole through parse to reindex, and lookups
 * go through findKeyLine. Changes edit the lines and end in commit, which replaces the whole file
 * or, inside a Batch, waits for the outermost one to close. A failed write reloads the file, so
 * memory and disk agree.
 */
#include "platform/ini/IniFile.h"

#include "platform/files/FileReplacement.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Names taken from lines hold no line break, so it separates the parts without ambiguity: "ab"
// with "c" and "a" with "bc" give different indices.
std::string sectionKeyIndex(std::string_view foldedSection, std::string_view foldedKey)
{
    std::string k;
    k.reserve(foldedSection.size() + foldedKey.size() + 1);
    k.append(foldedSection).push_back('\n');
    k.append(foldedKey);
    return k;
}

// A name or value must not be able to change the file's structure when written.
std::string singleLine(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// Takes an optional sign, then an optional 0x or $ prefix, then digits up to the end. Trailing
// characters make it fail, so "12abc" gives no number instead of 12.
std::optional<std::int32_t> parseInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 1 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    }
    // A sign or a prefix alone, such as "0x", has no digits left and is no number.
    if (s.empty())
        return std::nullopt;
    // Parsing into an unsigned type makes from_chars refuse a second minus sign, so "--5" fails.
    std::uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (base == 16) {
        // Hexadecimal texts name 32 bits, so $FFFFFFFF reads as -1.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(magnitude);
        // Negating in unsigned arithmetic wraps without overflow: -$1 becomes 0xFFFFFFFF, which is
        // -1.
        const auto value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
        return value;
    }
    // The negative range reaches one further, so -2147483648 is accepted and 2147483648 is not.
    // The sign is applied in 64 bits, where that value still fits.
    const std::int64_t limit = negative ? 2147483648ll : 2147483647ll;
    if (magnitude > static_cast<std::uint64_t>(limit))
        return std::nullopt;
    const auto v = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::optional<double> parseFloat(std::string_view s)
{
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars also reads "inf" and "nan"; the finite test turns those away. It ignores the
    // locale, so the decimal sign is a point.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The whole of a regular file; the system's error number when it cannot be read. A device or a
// pipe is never opened: opening one may wait, or change the device's state.
int readWhole(const std::string& path, std::string& bytes)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            // A read of zero bytes is the end of the file. A read interrupted by a signal is
            // simply repeated.
            break;
        } else if (errno != EINTR) {
            // Bytes already appended stay in the caller's string, so the error number must be
            // checked before they are used.
            error = errno;
            break;
        }
    }
    ::close(fd);
    return error;
}

} // namespace

IniFile::IniFile(std::string path, Codepage cp) : m_path(std::move(path)), m_cp(cp) { reload(); }

IniFile::~IniFile()
{
    // A change put off by a batch may still be waiting to be written.
    if (m_dirty)
        commit();
}

// Throws away the lines in memory and reads the file again. When it cannot be read, the object is
// left empty with the reason in m_readError, and lookups then find nothing.
void IniFile::reload()
{
    m_lines.clear();
    m_loaded = false;
    m_utf8Mark = false;
    std::string bytes;
    m_readError = readWhole(m_path, bytes);
    m_loaded = m_readError == 0;
    if (m_loaded) {
        constexpr std::string_view kMark = "\xEF\xBB\xBF";
        m_utf8Mark = std::string_view(bytes).starts_with(kMark);
        // The mark says the text is UTF-8 whatever codepage was given. It is remembered so that
        // commit writes it back.
        if (m_utf8Mark)
            parse(std::string_view(bytes).substr(kMark.size()));
        else
            parse(toUtf8(bytes, m_cp));
    }
    reindex();
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view IniFile::trim(std::string_view s)
{
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lowers ASCII and Cyrillic letters so that names compare without regard to case; other bytes pass
// through. The length in bytes stays the same.
std::string IniFile::foldName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c + 32));
        } else if ((c == 0xD0 || c == 0xD1) && i + 1 < name.size()) {
            // Cyrillic in UTF-8: U+0400..U+047F is D0/D1 + continuation byte.
            const auto d = static_cast<unsigned char>(name[i + 1]);
            // The code point is rebuilt because lowering can change the lead byte: D0 A0 is
            // U+0420, which becomes U+0440, written D1 80. The letters U+0400 to U+040F lie 0x50
            // below their small forms instead of 0x20.
            unsigned cp = ((c & 0x1Fu) << 6) | (d & 0x3Fu);
            if (cp >= 0x410 && cp <= 0x42F)
                cp += 0x20;
            else if (cp >= 0x400 && cp <= 0x40F)
                cp += 0x50;
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Keeps each line as written, comments and blanks included, without its line ending. A final line
// break adds no empty line, since start then equals the size. The names are left for reindex to
// fill.
void IniFile::parse(std::string_view utf8)
{
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos)
            end = utf8.size();
        std::string_view text = utf8.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.remove_suffix(1);
        m_lines.push_back(Line{std::string(text), {}, {}, false});
        start = end + 1;
    }
}

// Rebuilds both indices and each line's folded names from the texts. Lines before the first
// header, comments and lines without '=' get an empty key, which the other methods take to mean
// "not a key line".
void IniFile::reindex()
{
    m_sections.clear();
    m_keys.clear();
    std::string current;
    bool inSection = false;
    bool firstBlock = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        line.header = false;
        line.key.clear();
        line.section.clear();
        const std::string_view t = trim(line.text);
        if (!t.empty() && t.front() == '[') {
            std::string_view name = t.substr(1);
            const std::size_t close = name.find(']');
            // A missing bracket is tolerated: "[Main" opens the section Main.
            if (close != std::string_view::npos)
                name = name.substr(0, close);
            current = foldName(trim(name));
            line.header = true;
            line.section = current;
            auto& headers = m_sections[current];
            headers.push_back(i);
            // When a section name is repeated, only its first block answers lookups. Later blocks
            // are still recorded, for unreadKeys and eraseSection.
            firstBlock = headers.size() == 1;
            inSection = true;
            continue;
        }
        if (!inSection || t.empty() || t.front() == ';')
            continue;
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = trim(t.substr(0, eq));
        if (key.empty())
            continue;
        line.key = foldName(key);
        line.section = current;
        // emplace keeps an existing entry, so of two equal keys the first one counts.
        if (firstBlock)
            m_keys.emplace(sectionKeyIndex(current, line.key), i);
    }
}

// The value of a key line: trimmed, and without one pair of enclosing double or single quotes.
std::string_view IniFile::lineValue(std::string_view line)
{
    // The first '=' ends the key and later ones belong to the value: "a=b=c" gives "b=c".
    std::string_view value = trim(line.substr(line.find('=') + 1));
    // The size test keeps a lone quote from being taken as a pair. Spaces inside the quotes
    // survive, as trimming came before.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// The index holds only until lines are inserted or removed.
std::optional<std::size_t> IniFile::findKeyLine(std::string_view section, std::string_view key) const
{
    const auto it = m_keys.find(sectionKeyIndex(foldName(section), foldName(key)));
    if (it == m_keys.end())
        return std::nullopt;
    return it->second;
}

// A section counts as existing only when its first block holds at least one key line; a header
// followed by comments alone does not.
bool IniFile::sectionExists(std::string_view section) const
{
    const std::string folded = foldName(section);
    const auto it = m_sections.find(folded);
    if (it == m_sections.end())
        return false;
    for (std::size_t i = it->second.front() + 1; i < m_lines.size() && !m_lines[i].header; ++i)
        if (!m_lines[i].key.empty())
            return true;
    return false;
}

bool IniFile::valueExists(std::string_view section, std::string_view key) const
{
    return findKeyLine(section, key).has_value();
}

// A key with nothing after '=' gives an empty string, not nullopt, so readString returns its
// default only for an absent key.
std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const
{
    const auto line = findKeyLine(section, key);
    if (!line)
        return std::nullopt;
    return std::string(lineValue(m_lines[*line].text));
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto v = find(section, key);
    return v ? std::move(*v) : std::string(def);
}

// The default also stands in for text that is not a number or does not fit.
std::int32_t IniFile::readInteger(std::string_view section, std::string_view key, std::int32_t def) const
{
    return findInteger(section, key).value_or(def);
}

std::optional<std::int32_t> IniFile::findInteger(std::string_view section, std::string_view key) const
{
    const auto v = find(section, key);
    if (!v)
        return std::nullopt;
    return parseInteger(*v);
}

double IniFile::readFloat(std::string_view section, std::string_view key, double def) const
{
    return findFloat(section, key).value_or(def);
}

std::optional<double> IniFile::findFloat(std::string_view section, std::string_view key) const
{
    const auto v = find(section, key);
    if (!v)
        return std::nullopt;
    return parseFloat(*v);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const
{
    // Nonzero integers are true. A word such as "yes" is no integer and gives the default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::string> IniFile::readSection(std::string_view section) const
{
    std::vector<std::string> keys;
    for (auto& [k, v] : readSectionValues(section))
        keys.push_back(std::move(k));
    return keys;
}

std::vector<std::pair<std::string, std::string>> IniFile::readSectionValues(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> out;
    const auto it = m_sections.find(foldName(section));
    if (it == m_sections.end())
        return out;
    const std::string& folded = it->first;
    for (std::size_t i = it->second.front() + 1; i < m_lines.size() && !m_lines[i].header; ++i) {
        const Line& line = m_lines[i];
        // The index names the first line of a repeated key, so later copies are skipped. The
        // lookup cannot throw, because reindex entered each key of this first block.
        if (line.key.empty() || m_keys.at(sectionKeyIndex(folded, line.key)) != i)
            continue;
        const std::string_view t = line.text;
        out.emplace_back(std::string(trim(t.substr(0, t.find('=')))), std::string(lineValue(t)));
    }
    return out;
}

std::vector<std::string> IniFile::readSections() const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // Lists a repeated section once, at its first header, and leaves out sections without
        // keys. Names keep the spelling of the file.
        if (!line.header || m_sections.at(line.section).front() != i || !sectionExists(line.section))
            continue;
        std::string_view name = trim(line.text).substr(1);
        name = name.substr(0, name.find(']'));
        out.emplace_back(trim(name));
    }
    return out;
}

std::vector<IniFile::UnreadKey> IniFile::unreadKeys() const
{
    std::vector<UnreadKey> out;
    std::size_t header = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        // Folded names cannot tell two blocks of one section apart, so the header last passed is
        // remembered.
        if (line.header)
            header = i;
        if (line.key.empty())
            continue;
        const std::size_t firstHeader = m_sections.at(line.section).front();
        const std::size_t read =
            header == firstHeader ? m_keys.at(sectionKeyIndex(line.section, line.key)) : firstHeader;
        if (read == i)
            continue;
        std::string_view name = trim(m_lines[header].text).substr(1);
        name = trim(name.substr(0, name.find(']')));
        const std::string_view t = line.text;
        out.push_back({i + 1, read + 1, header != firstHeader, std::string(name),
                       std::string(trim(t.substr(0, t.find('=')))), std::string(lineValue(t))});
    }
    return out;
}

bool IniFile::writeString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string cleanKey = singleLine(trim(key));
    const std::string cleanValue = singleLine(value);
    // Such a key would be read back as a header, a comment or a shorter name, so it is refused
    // before anything changes.
    if (cleanKey.empty() || cleanKey.find('=') != std::string::npos || cleanKey.front() == '[' ||
        cleanKey.front() == ';')
        return false;
    if (const auto line = findKeyLine(section, cleanKey)) {
        std::string& text = m_lines[*line].text;
        // The key keeps the spelling in the file, while spaces around '=' go: "Key = 1" becomes
        // "Key=2".
        const std::string spelling(trim(std::string_view(text).substr(0, text.find('='))));
        text = spelling + "=" + cleanValue;
        dropRepeats(*line);
        return commit();
    }
    const std::string newLine = cleanKey + "=" + cleanValue;
    const std::string foldedSection = foldName(trim(section));
    const auto it = m_sections.find(foldedSection);
    // A new key goes right after the last key line of the section's first block, so blank lines
    // and comments that trail the block stay below it. In a block without keys it follows the
    // header.
    std::size_t at = m_lines.size();
    if (it != m_sections.end()) {
        at = it->second.front() + 1;
        for (std::size_t i = at; i < m_lines.size() && !m_lines[i].header; ++i)
            if (!m_lines[i].key.empty())
                at = i + 1;
    } else {
        // An unknown section is added at the end of the file, and the key's place is then one past
        // its header.
        m_lines.push_back(Line{"[" + singleLine(trim(section)) + "]", foldedSection, {}, true});
        m_sections[foldedSection].push_back(at);
        ++at;
    }
    // The indices move before the new key is entered; in the other order its own index would be
    // shifted as well.
    shiftIndices(at, +1);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                   Line{newLine, foldedSection, foldName(cleanKey), false});
    m_keys.emplace(sectionKeyIndex(foldedSection, m_lines[at].key), at);
    return commit();
}

bool IniFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeFloat(std::string_view section, std::string_view key, double value)
{
    char buffer[64];
    // Writes the shortest text that reads back as the same double, so 0.1 stays "0.1".
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return writeString(section, key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool IniFile::writeBool(std::string_view section, std::string_view key, bool value)
{
    return writeString(section, key, value ? "1" : "0");
}

bool IniFile::deleteKey(std::string_view section, std::string_view key)
{
    const auto line = findKeyLine(section, key);
    // Deleting an absent key succeeds without touching the file.
    if (!line)
        return true;
    const std::size_t at = *line;
    // Repeats lie below this line, so removing them leaves at valid.
    dropRepeats(at);
    // The index entry goes first, because its name is read from the line about to be erased.
    m_keys.erase(sectionKeyIndex(m_lines[at].section, m_lines[at].key));
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at));
    shiftIndices(at + 1, -1);
    return commit();
}

// A later copy of the key in its block would become the first match once this line goes, so it
// would outlive a delete and come back after a write: a written key is left once in its section.
void IniFile::dropRepeats(std::size_t first)
{
    // The reference stays valid during the loop, since erasing from a vector leaves the elements
    // before the erased one in place.
    const std::string& key = m_lines[first].key;
    const auto before = m_lines.size();
    // The index advances only when nothing was erased, as an erase brings the next line to the
    // same place.
    for (std::size_t i = first + 1; i < m_lines.size() && !m_lines[i].header;) {
        if (m_lines[i].key == key)
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (m_lines.size() != before)
        reindex();
}

// Moves every stored line index at or after from by delta, for a line inserted or removed there.
void IniFile::shiftIndices(std::size_t from, int delta)
{
    const auto move = [&](std::size_t& i) {
        if (i >= from)
            i = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + delta);
    };
    for (auto& [name, headers] : m_sections)
        for (std::size_t& i : headers)
            move(i);
    for (auto& [name, i] : m_keys)
        move(i);
}

// Removes each block with this name, including the repeated ones that lookups pass over, along
// with the comments inside them. Lines before the first header are kept.
bool IniFile::eraseSection(std::string_view section)
{
    const std::string folded = foldName(section);
    if (!m_sections.count(folded))
        return true;
    std::vector<Line> kept;
    kept.reserve(m_lines.size());
    bool dropping = false;
    for (Line& line : m_lines) {
        if (line.header)
            dropping = line.section == folded;
        if (!dropping)
            kept.push_back(std::move(line));
    }
    m_lines = std::move(kept);
    reindex();
    return commit();
}

bool IniFile::commit()
{
    // Inside a batch, true means only that the change is held in memory; the file is written
    // later.
    if (m_batchDepth > 0) {
        m_dirty = true;
        return true;
    }
    m_dirty = false;
    std::string text;
    // Each line gets a CRLF, the last one too, whatever ending it had when read.
    for (const Line& line : m_lines)
        text.append(line.text).append("\r\n");
    // A failed write never leaves half a file, and a read-only file is not written, as the profile
    // functions refuse it.
    std::error_code error;
    const bool ok = ReplaceFileWhole(m_path, m_utf8Mark ? "\xEF\xBB\xBF" + text : fromUtf8(text, m_cp), error, 0644);
    if (!ok) {
        // Like the profile functions, what this object answers is what the file holds.
        reload();
    }
    m_writeError = error.value();
    m_writeFailed = !ok;
    return ok;
}

// Batches may nest: the depth counts them, and writing waits until it returns to zero.
IniFile::Batch::Batch(IniFile& ini) : m_ini(ini) { ++m_ini.m_batchDepth; }

IniFile::Batch::~Batch()
{
    // Nothing is written when no change was made. A destructor returns no result, so the outcome
    // is left in m_writeFailed and m_writeError.
    if (--m_ini.m_batchDepth == 0 && m_ini.m_dirty)
        m_ini.commit();
}

} // namespace platform
