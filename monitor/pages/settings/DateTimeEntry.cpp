/*
 * Keeps the five fields as text while they are typed and turns them into numbers only when entered
 * is asked. start fills them, touch and typeDigit move the write position, and entered checks them
 * together, so half-typed or impossible values may stand in the fields in between.
 */
#include "monitor/pages/settings/DateTimeEntry.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace monitor {

namespace {

// A text that is no number counts as one no field accepts.
constexpr int kNotANumber = 10000;

std::string twoDigits(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%.2u", static_cast<unsigned>(value) % 100u);
    return text;
}

// Spaces at either end are dropped, then the whole rest must be a number: " 7" gives 7, while two
// spaces or "1x" give kNotANumber, which lies outside every range that entered checks.
int numberOf(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : kNotANumber;
}

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table; entered tests it before calling.
int daysIn(int month, int year)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

} // namespace

void DateTimeEntry::start(const platform::LocalMinute& now)
{
    m_field = 0;
    // Only the hours need their position set here; another field's goes back to 1 when typing
    // moves to it.
    m_position[0] = 1;
    m_texts = {twoDigits(now.hour), twoDigits(now.minute), twoDigits(now.day), twoDigits(now.month),
               twoDigits(now.year - 2000)};
}

void DateTimeEntry::touch(int field)
{
    if (field < 0 || field >= kFieldCount)
        return;
    m_field = field;
    m_position[static_cast<std::size_t>(field)] = 1;
}

void DateTimeEntry::typeDigit(char digit)
{
    const auto f = static_cast<std::size_t>(m_field);
    m_texts[f][static_cast<std::size_t>(m_position[f] - 1)] = digit;
    // Digits overwrite in place: with "12" in the hours, typing 0 gives "02", then 7 gives "07"
    // and the minutes become current.
    if (++m_position[f] > 2) {
        m_field = (m_field + 1) % kFieldCount;
        m_position[static_cast<std::size_t>(m_field)] = 1;
    }
}

std::optional<platform::LocalMinute> DateTimeEntry::entered() const
{
    const int hour = numberOf(m_texts[0]);
    const int minute = numberOf(m_texts[1]);
    const int day = numberOf(m_texts[2]);
    const int month = numberOf(m_texts[3]);
    const int yy = numberOf(m_texts[4]);
    if (yy < 0 || yy > 99 || month < 1 || month > 12)
        return std::nullopt;
    const int year = 2000 + yy;
    if (day < 1 || day > daysIn(month, year))
        return std::nullopt;
    const bool timeOfDay = hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
    // 24:00 passes, 24:01 does not.
    if (!timeOfDay && !(hour == 24 && minute == 0))
        return std::nullopt;
    return platform::LocalMinute{year, month, day, hour, minute};
}

} // namespace monitor
