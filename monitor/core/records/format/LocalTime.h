// Local calendar time of the recordings: the stamps of the records, the names of operation files
// and the date and time texts of the CSV export.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor::records {

struct LocalDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// Local time as milliseconds since 30 December 1899 00:00, what every stamp is made from. The
// monotonic platform::Clock cannot serve here: the stamps follow the calendar and the operator's
// setting of the clock.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual std::int64_t localMs() const = 0;
};

// The computer's local time.
const LocalClock& systemLocalClock();

inline constexpr std::int64_t kMsPerDay = 86'400'000;
// The day number of 30 December 1899, counting 1 January 0001 as day 1.
inline constexpr std::uint32_t kDayOf1899_12_30 = 693'594;

struct StorageStamp {
    std::uint32_t Time = 0; // milliseconds since local midnight
    std::uint32_t Date = 0; // day number, 1 January 0001 is day 1
    friend bool operator==(const StorageStamp&, const StorageStamp&) = default;
};

// Times before 1 January 0001 or after 31 December 9999 are taken as those days' limits.
std::int64_t LocalMsOf(const LocalDateTime& time);
LocalDateTime LocalDateTimeOf(std::int64_t localMs);

StorageStamp StampAt(std::int64_t localMs);
LocalDateTime StampToDateTime(std::uint32_t time, std::uint32_t date);
// Date in the upper 32 bits, Time in the lower.
std::uint64_t PackTimeStamp(const LocalDateTime& time);

// The name of an operation file made at localMs: 2015_03_07_14_05_09_123.
std::string TimestampName(std::int64_t localMs);
// Whether name has the form TimestampName gives.
bool IsTimestampName(std::string_view name);

// The display computer's regional formats: short date "dd.MM.yyyy", long time "H:mm:ss".
std::string ShortDateText(const LocalDateTime& time);
std::string LongTimeText(const LocalDateTime& time);
// The long time text written at out, which has room for kMaxLongTimeText characters; its end.
inline constexpr std::size_t kMaxLongTimeText = 36;
char* PutLongTimeText(char* out, const LocalDateTime& time);

} // namespace monitor::records
