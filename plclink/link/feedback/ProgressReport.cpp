/*
 * Counts the bytes and time of one operation and turns a running transfer into occasional text
 * lines. beginOperation clears everything, beginTransfer and endTransfer bracket each bar, and an
 * ended transfer adds its bytes to the operation's total. It reads no clock and shows nothing:
 * callers pass the time in and put out the lines they get back.
 */
#include "plclink/link/feedback/ProgressReport.h"

#include <algorithm>
#include <cstdio>

namespace plclink {

void ProgressReport::beginOperation(std::uint32_t nowMs)
{
    *this = ProgressReport();
    m_operationStartMs = nowMs;
}

void ProgressReport::beginTransfer(std::int32_t maximum, std::uint32_t nowMs)
{
    // Drops the closing line of a transfer still open; a caller that wants it told calls
    // endTransfer first.
    endTransfer();
    m_transferOpen = true;
    m_maximum = std::max(maximum, 0);
    m_position = 0;
    m_lastLineMs = nowMs;
    m_told = false;
}

std::optional<std::string> ProgressReport::advance(std::int32_t position, std::uint32_t nowMs)
{
    if (!m_transferOpen)
        return std::nullopt;
    m_position = std::clamp(position, 0, m_maximum);
    // Unsigned subtraction keeps the gap right when the millisecond counter wraps; a gap of
    // exactly 2000 ms is due.
    if (nowMs - m_lastLineMs < kProgressLineMs)
        return std::nullopt;
    m_lastLineMs = nowMs;
    m_told = true;
    return line();
}

std::optional<std::string> ProgressReport::endTransfer()
{
    if (!m_transferOpen)
        return std::nullopt;
    m_transferOpen = false;
    m_operationBytes += m_position;
    if (!m_told)
        return std::nullopt;
    return line();
}

std::string ProgressReport::operationSummary(std::uint32_t nowMs) const
{
    const std::int64_t bytes = m_operationBytes + (m_transferOpen ? m_position : 0);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(nowMs - m_operationStartMs) / 1000);
    return (bytes > 0 ? std::to_string(bytes) + " bytes in " : std::string("in ")) + seconds;
}

std::string ProgressReport::line() const
{
    return std::to_string(m_position) + " of " + std::to_string(m_maximum) + " bytes";
}

} // namespace plclink
