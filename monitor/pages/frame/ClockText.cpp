/*
 * Formats a time and a date for display, with variants that read the local clock and pass its
 * parts to the plain ones.
 */
#include "monitor/pages/frame/ClockText.h"

#include <QDate>
#include <QTime>

#include <cstdio>

namespace monitor {

std::string timeText(int hour, int minute, int second)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", hour, minute, second);
    return text;
}

std::string currentTimeText()
{
    const QTime now = QTime::currentTime();
    return timeText(now.hour(), now.minute(), now.second());
}

std::string dateText(int day, int month, int year)
{
    // Months count from 1 and the table from 0, so 5 takes entry 4; the range test keeps other
    // months from indexing outside it.
    const char* name = month >= 1 && month <= 12 ? MonthNames[static_cast<std::size_t>(month - 1)] : "";
    return std::to_string(day) + "  " + name + "  " + std::to_string(year);
}

std::string currentDateText()
{
    const QDate today = QDate::currentDate();
    return dateText(today.day(), today.month(), today.year());
}

} // namespace monitor
