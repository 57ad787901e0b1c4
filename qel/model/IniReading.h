// The one way the monitor reads a value from its INI files: by its kind, its range and its
// default. A key that is missing gives the default; a value outside what the program allows is
// refused and named once, with the file, the section, the key, the value, what is allowed and
// what the refusal leaves in force.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace qel {

// The refused values of a reading, each a line of its own.
using IniNotices = std::vector<std::string>;

struct IntegerRange {
    std::int64_t min;
    std::int64_t max;
};

class IniReading {
public:
    // Without notices the values are checked alike and nothing is named: a second reading of a
    // file whose values the start-up has named already.
    IniReading(const platform::IniFile& ini, IniNotices* notices);

    const platform::IniFile& ini() const { return m_ini; }

    // An integer (decimal, or hexadecimal after 0x or $) within range. Missing: def. Refused:
    // named with what it leaves in force (refusal), and none.
    std::optional<std::int32_t> integer(std::string_view section, std::string_view key, IntegerRange range,
                                        std::int32_t def, std::string_view refusal);
    // The same, a refused value taking def, which the notice names.
    std::int32_t integerSetting(std::string_view section, std::string_view key, IntegerRange range, std::int32_t def);

    // A number with a point, finite and, with nonZero, other than 0.
    std::optional<double> number(std::string_view section, std::string_view key, double def, bool nonZero,
                                 std::string_view refusal);

    // A text that accepts takes; allowed says which texts those are.
    std::optional<std::string> text(std::string_view section, std::string_view key, std::string_view def,
                                    const std::function<bool(std::string_view)>& accepts, std::string_view allowed,
                                    std::string_view refusal);

    // Names a value whose refusal the caller decides (a combination of keys, a name the model lacks).
    void refuse(std::string_view section, std::string_view key, std::string_view value, std::string_view allowed,
                std::string_view refusal);
    // A notice about the file as a whole.
    void tell(std::string_view text);

private:
    const platform::IniFile& m_ini;
    IniNotices* m_notices;
};

// "взято <value>": what a refused setting leaves in force.
std::string TakenInstead(std::string_view value);

} // namespace qel
