// The date and time page apart from its widgets: five two-digit fields (hours, minutes, day,
// month, year of the century) typed into digit by digit, and whether they form a time to set.
#pragma once

#include "platform/system/ClockControl.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace monitor {

class DateTimeEntry {
public:
    static constexpr int kFieldCount = 5; // hours, minutes, day, month, year

    // Typing starts in the hours; every field shows the time given.
    void start(const platform::LocalMinute& now);
    // Typing goes on in field, from its first digit.
    void touch(int field);
    // The digit goes to the current field's write position; after its second digit the next
    // field (after the year the hours) takes the typing.
    void typeDigit(char digit);

    int field() const { return m_field; }
    const std::string& text(int field) const { return m_texts[static_cast<std::size_t>(field)]; }
    // The time to set: a date of the calendar in 2000 to 2099 and a time of day, or 24:00; none
    // for anything else.
    std::optional<platform::LocalMinute> entered() const;

private:
    std::array<std::string, kFieldCount> m_texts{"  ", "  ", "  ", "  ", "  "};
    std::array<int, kFieldCount> m_position{1, 1, 1, 1, 1};
    int m_field = 0;
};

} // namespace monitor
