/*
 * Converts between three forms of local time: milliseconds since 30 December 1899, calendar
 * fields, and the date and time stamp of a record. The millisecond count is the hub: conversions
 * pass through it and are clamped to the years 1 to 9999, so even a damaged stamp gives a real
 * date. The text functions below work on the calendar fields.
 */
#include "monitor/core/records/format/LocalTime.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace monitor::records {

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch1899 = sys_days(year(1899) / December / 30);
constexpr std::int64_t kFirstDay = (sys_days(year(1) / January / 1) - kEpoch1899).count();
constexpr std::int64_t kLastDay = (sys_days(year(9999) / December / 31) - kEpoch1899).count();
constexpr std::int64_t kDaysFrom1899To1970 = (sys_days(year(1970) / January / 1) - kEpoch1899).count();

// The upper bound is the last millisecond of 31 December 9999, which keeps years within four
// digits.
std::int64_t clampMs(std::int64_t ms) { return std::clamp(ms, kFirstDay * kMsPerDay, (kLastDay + 1) * kMsPerDay - 1); }

struct DayAndTime {
    std::int64_t day; // days since 30 December 1899
    std::int64_t ms;  // milliseconds since that day's midnight
};

// Floor division, so times before 1899 fall on their own day.
DayAndTime splitDay(std::int64_t localMs)
{
    localMs = clampMs(localMs);
    // Division truncates toward zero: -1 ms gives day 0 and ms -1, which the correction turns into
    // day -1 and 86399999 ms.
    DayAndTime split{localMs / kMsPerDay, localMs % kMsPerDay};
    if (split.ms < 0) {
        split.ms += kMsPerDay;
        --split.day;
    }
    return split;
}

class SystemLocalClock final : public LocalClock {
public:
    std::int64_t localMs() const override
    {
        const auto now = round<milliseconds>(system_clock::now());
        const std::time_t seconds = system_clock::to_time_t(time_point_cast<std::chrono::seconds>(now));
        std::tm local{};
        ::localtime_r(&seconds, &local);
        // The system clock counts UTC from 1970, so the zone's offset at this moment, daylight
        // saving included, and the 25569 days since the 1899 epoch are added.
        return now.time_since_epoch().count() + std::int64_t(local.tm_gmtoff) * 1000 + kDaysFrom1899To1970 * kMsPerDay;
    }
};

} // namespace

const LocalClock& systemLocalClock()
{
    static const SystemLocalClock clock;
    return clock;
}

std::int64_t LocalMsOf(const LocalDateTime& t)
{
    // The month must be 1 to 12. Other fields may run over and carry on: hour 24 becomes the next
    // day's midnight.
    const std::int64_t days = (sys_days(year(t.year) / t.month / t.day) - kEpoch1899).count();
    const std::int64_t ms = ((std::int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    return clampMs(days * kMsPerDay + ms);
}

LocalDateTime LocalDateTimeOf(std::int64_t localMs)
{
    const auto [days, ms] = splitDay(localMs);
    const year_month_day date(kEpoch1899 + std::chrono::days(days));
    LocalDateTime t;
    t.year = int(date.year());
    t.month = int(unsigned(date.month()));
    t.day = int(unsigned(date.day()));
    t.hour = int(ms / 3'600'000);
    t.minute = int(ms / 60'000 % 60);
    t.second = int(ms / 1000 % 60);
    t.millisecond = int(ms % 1000);
    return t;
}

StorageStamp StampAt(std::int64_t localMs)
{
    const auto [days, ms] = splitDay(localMs);
    return {std::uint32_t(ms), std::uint32_t(days + kDayOf1899_12_30)};
}

LocalDateTime StampToDateTime(std::uint32_t time, std::uint32_t date)
{
    // Widening the date to 64 bits first lets a small one give a negative day instead of wrapping;
    // a time longer than a day runs into the next date.
    return LocalDateTimeOf((std::int64_t(date) - kDayOf1899_12_30) * kMsPerDay + time);
}

std::uint64_t PackTimeStamp(const LocalDateTime& time)
{
    const StorageStamp stamp = StampAt(LocalMsOf(time));
    // With the date in the high half, later stamps compare as larger numbers.
    return (std::uint64_t(stamp.Date) << 32) | stamp.Time;
}

std::string TimestampName(std::int64_t localMs)
{
    const LocalDateTime t = LocalDateTimeOf(localMs);
    char text[80];
    // Zero padding gives names a fixed 23 characters, as in 2024_03_05_07_08_09_012, so they sort
    // by time.
    std::snprintf(text, sizeof text, "%.4u_%.2u_%.2u_%.2u_%.2u_%.2u_%.3u", unsigned(t.year), unsigned(t.month),
                  unsigned(t.day), unsigned(t.hour), unsigned(t.minute), unsigned(t.second), unsigned(t.millisecond));
    return text;
}

bool IsTimestampName(std::string_view name)
{
    static constexpr std::string_view kForm = "dddd_dd_dd_dd_dd_dd_ddd";
    if (name.size() != kForm.size())
        return false;
    // Only the shape is checked: each 'd' stands for a digit, and a month of 99 passes.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (kForm[i] == 'd' ? (name[i] < '0' || name[i] > '9') : name[i] != kForm[i])
            return false;
    return true;
}

std::string ShortDateText(const LocalDateTime& t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", t.day, t.month, t.year);
    return text;
}

namespace {
// printf's "%02d".
char* putTwoDigits(char* out, int n)
{
    // Values outside two digits are written in full, so 7 gives "07" but 123 gives "123".
    if (n < 0 || n > 99)
        return std::to_chars(out, out + 12, n).ptr;
    *out++ = char('0' + n / 10);
    *out++ = char('0' + n % 10);
    return out;
}
} // namespace

// "%d:%02d:%02d" without printf: the CSV export writes one for every record.
char* PutLongTimeText(char* out, const LocalDateTime& t)
{
    out = std::to_chars(out, out + 12, t.hour).ptr;
    *out++ = ':';
    out = putTwoDigits(out, t.minute);
    *out++ = ':';
    return putTwoDigits(out, t.second);
}

std::string LongTimeText(const LocalDateTime& t)
{
    char text[kMaxLongTimeText];
    // The text has no terminating zero, so the string is built from its start and the returned
    // end.
    return {text, PutLongTimeText(text, t)};
}

} // namespace monitor::records
