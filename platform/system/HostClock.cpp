/*
 * Sets the computer's clock from a local calendar minute. The minute is first turned into epoch
 * seconds, which sorts out times that do not exist, and the seconds go to the realtime function.
 * Only its answer EPERM leads on to timedatectl, which gets the minute as text and not the
 * seconds. Each outcome comes back as a SystemResult, with the reason as text when it failed.
 */
#include "platform/system/HostClock.h"

#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr int kTimedatectlWaitMs = 15000;

} // namespace

std::optional<std::time_t> localEpochOf(const LocalMinute& time)
{
    std::tm tm{};
    // tm counts years from 1900 and months from 0: February 2024 becomes 124 and 1.
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    // Leaves it to mktime to find out whether summer time holds then. With a fixed 0, a summer
    // minute would come back an hour later and fail the comparison below.
    tm.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    // A field out of its range comes back moved; so does a minute that a change to summer time skips.
    if (tm.tm_year != time.year - 1900 || tm.tm_mon != time.month - 1 || tm.tm_mday != time.day ||
        tm.tm_hour != time.hour || tm.tm_min != time.minute)
        return std::nullopt;
    return seconds;
}

std::vector<std::string> timedatectlArguments(const LocalMinute& time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", time.year, time.month, time.day, time.hour,
                  time.minute);
    return {"set-time", text};
}

int HostClock::setRealtimeClock(std::time_t seconds)
{
    const timespec at{seconds, 0};
    // errno is read only after a failure, as a success need not reset it.
    return ::clock_settime(CLOCK_REALTIME, &at) == 0 ? 0 : errno;
}

HostClock::HostClock(std::string timedatectl, Realtime realtime)
    : m_timedatectl(std::move(timedatectl)), m_realtime(std::move(realtime))
{
}

SystemResult HostClock::setLocalTime(const LocalMinute& time)
{
    const std::optional<std::time_t> seconds = localEpochOf(time);
    if (!seconds)
        return {"no such local time"};
    const int refused = m_realtime(*seconds);
    if (refused == 0)
        return {};
    // EPERM alone means that the right is missing, which timedatectl can get round by asking the
    // system. Any other refusal ends here.
    if (refused != EPERM)
        return {std::string("clock_settime: ") + std::strerror(refused)};
    return runTimedatectl(time);
}

SystemResult HostClock::runTimedatectl(const LocalMinute& time) const
{
    QStringList arguments;
    for (const std::string& a : timedatectlArguments(time))
        arguments << QString::fromStdString(a);
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(m_timedatectl), arguments);
    // False after the time ran out, but also when the program could not be started at all.
    if (!process.waitForFinished(kTimedatectlWaitMs)) {
        // Taken before the kill, which would put its own error in place of the real one.
        const std::string why = process.errorString().toStdString();
        process.kill();
        // Waits for the killed child to end, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return {m_timedatectl + ": " + why};
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return {};
    // What timedatectl wrote on stderr becomes the message; "refused" stands in when it failed
    // without a word.
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {m_timedatectl + ": " + (said.isEmpty() ? std::string("refused") : said.toStdString())};
}

} // namespace platform
