// What a transfer's progress and an operation's end tell where no one sees the bar: the bytes of the
// total, a line at most every kProgressLineMs once the transfer has run that long, and the bytes and
// time of the operation for the line that says how it ended.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

inline constexpr std::uint32_t kProgressLineMs = 2000;

class ProgressReport {
public:
    // Bytes and time of the operation count from here.
    void beginOperation(std::uint32_t nowMs);
    // A bar of `maximum` is shown: a transfer of that many bytes begins, the one before it ends.
    void beginTransfer(std::int32_t maximum, std::uint32_t nowMs);
    // The bar stands at the position; the line that is due now, when one is.
    std::optional<std::string> advance(std::int32_t position, std::uint32_t nowMs);
    // The bar goes: a transfer that told its progress tells where it ended, its last line (which may
    // repeat the one before).
    std::optional<std::string> endTransfer();
    // "262144 bytes in 134.2 s", or "in 0.4 s" for an operation that moved no bar.
    std::string operationSummary(std::uint32_t nowMs) const;

private:
    std::string line() const;

    std::uint32_t m_operationStartMs = 0;
    std::int64_t m_operationBytes = 0; // of the transfers that ended
    bool m_transferOpen = false;
    std::int32_t m_maximum = 0;
    std::int32_t m_position = 0;
    std::uint32_t m_lastLineMs = 0; // the transfer's start until its first line
    bool m_told = false;
};

} // namespace plclink
