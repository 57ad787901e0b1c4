// INI files with the rules of the Windows profile functions: names match without regard to case
// (Cyrillic too), the first matching section and key win, values are trimmed and lose one pair of
// enclosing quotes, text after a value (a "; comment") is part of it, a section exists
// only while it holds a key, comments and unknown lines survive a write. The file is read once
// when the object is made; every write goes to disk at once (CR LF line ends, in the file's code
// page) unless a Batch is open, which writes once when it closes. A file that opens with the UTF-8
// byte-order mark is read and written as UTF-8, the mark kept.
#pragma once

#include "platform/codepage/Codepage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class IniFile {
public:
    explicit IniFile(std::string path, Codepage cp = Codepage::Windows1251);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::string& path() const { return m_path; }
    // True when the file could be read when the object was made (or after reload()).
    bool loaded() const { return m_loaded; }
    // The system's error number of a read that failed (EISDIR for a folder, EINVAL for another
    // file that is no regular one); 0 once the file was read.
    int readError() const { return m_readError; }
    // Reads the file again, dropping what this object held.
    void reload();

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal, or hexadecimal after 0x, 0X or $ (up to 32 bits, taken as signed); anything else gives def.
    std::int32_t readInteger(std::string_view section, std::string_view key, std::int32_t def) const;
    // The key's integer as readInteger reads it; none when the key is missing or holds no integer.
    std::optional<std::int32_t> findInteger(std::string_view section, std::string_view key) const;
    // Point as the decimal separator; anything that is not a whole number text gives def.
    double readFloat(std::string_view section, std::string_view key, double def) const;
    // The key's number as readFloat reads it; none when the key is missing or holds no number.
    std::optional<double> findFloat(std::string_view section, std::string_view key) const;
    // An integer, non-zero meaning true.
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    // Key names of a section in file order (each once, first spelling); empty when it does not exist.
    std::vector<std::string> readSection(std::string_view section) const;
    // Key-value pairs of a section in file order (the first of repeated keys only), values as read.
    std::vector<std::pair<std::string, std::string>> readSectionValues(std::string_view section) const;
    // Names of the sections that hold at least one key, in file order, each once.
    std::vector<std::string> readSections() const;

    // A key line that the first-match rule leaves unread: one in a later block of its section, or a
    // later copy of a key in the block that is read.
    struct UnreadKey {
        std::size_t line = 0;     // 1 for the file's first line
        std::size_t readLine = 0; // what is read instead: the first block's header, or the key's first line
        bool laterBlock = false;  // else a repeat in the first block
        std::string section;      // as its header spells it
        std::string key;          // as spelt
        std::string value;        // as a read would give it
    };
    // In file order.
    std::vector<UnreadKey> unreadKeys() const;

    // Writing in place when the key exists, else after the section's last key, else in a new
    // section at the end; a write or delete leaves no later copy of the key in its section.
    // Returns false when the file could not be written.
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    // Shortest text that reads back as the same double, with a point.
    bool writeFloat(std::string_view section, std::string_view key, double value);
    bool writeBool(std::string_view section, std::string_view key, bool value);
    bool deleteKey(std::string_view section, std::string_view key);
    bool eraseSection(std::string_view section);

    // Groups writes: the file is written once, when the outermost Batch ends.
    class Batch {
    public:
        explicit Batch(IniFile& ini);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        IniFile& m_ini;
    };

    // True when the last write to disk failed; the file is unchanged and the object holds it
    // as it is on disk again.
    bool writeFailed() const { return m_writeFailed; }
    // The system's error number of the last failed write to disk; 0 after one that worked.
    int writeError() const { return m_writeError; }

    // Folds ASCII and Cyrillic letters to lower case, as profile names are compared.
    static std::string foldName(std::string_view name);

private:
    struct Line {
        std::string text;    // the line as read, UTF-8, without its line end
        std::string section; // folded section name for a header line
        std::string key;     // folded key for a key line, empty otherwise
        bool header = false;
    };

    void parse(std::string_view utf8);
    void reindex();
    void shiftIndices(std::size_t from, int delta);
    void dropRepeats(std::size_t first);
    std::optional<std::size_t> findKeyLine(std::string_view section, std::string_view key) const;
    bool commit();
    static std::string_view trim(std::string_view s);
    static std::string_view lineValue(std::string_view line);

    std::string m_path;
    Codepage m_cp;
    bool m_loaded = false;
    int m_readError = 0;
    bool m_utf8Mark = false;
    std::vector<Line> m_lines;
    // folded section name -> indices of its header lines, in file order
    std::unordered_map<std::string, std::vector<std::size_t>> m_sections;
    // folded "section\nkey" -> index of the first matching key line
    std::unordered_map<std::string, std::size_t> m_keys;
    int m_batchDepth = 0;
    bool m_dirty = false;
    bool m_writeFailed = false;
    int m_writeError = 0;
};

} // namespace platform
