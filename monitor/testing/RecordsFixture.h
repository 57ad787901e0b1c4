// What the recording engine tests add to the file tests' fixture: a driven local clock, faked
// free space and an operator who answers from a script.
#pragma once

#include "monitor/core/records/FreeSpace.h"
#include "monitor/core/records/StorageMessages.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/testing/FormatFixture.h"
#include "platform/tick/Tick.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace monitor::records::test {

// Local time moved by a driven platform::ManualClock from a fixed start, so one advance of 1000 ms
// is one second of the engine's life.
class DrivenLocalClock final : public LocalClock {
public:
    explicit DrivenLocalClock(const LocalDateTime& start) : m_start(LocalMsOf(start)) {}
    std::int64_t localMs() const override { return m_start + m_ticks.nowMs(); }
    void advance(std::uint32_t ms) { m_ticks.advance(ms); }

private:
    std::int64_t m_start;
    platform::ManualClock m_ticks;
};

class FakeFreeSpace final : public FreeSpace {
public:
    std::optional<std::uint64_t> availableBytes(const std::string& folder) const override
    {
        asked.push_back(folder);
        return bytes;
    }
    std::optional<std::uint64_t> bytes = 50'000'000'000;
    mutable std::vector<std::string> asked;
};

// Answers each message with the next scripted answer (OK once the script runs out) and keeps
// what was shown; whileShown runs inside the modal call, as the page's timer would. With
// holdAnswers, what the engine tells waits for answerHeld, as a box left open does. The lines for
// the log are kept in logged.
class ScriptedOperator final : public StorageOperator {
public:
    void tell(const StorageMessage& message, Answered answered) override
    {
        if (!holdAnswers)
            return StorageOperator::tell(message, std::move(answered));
        shown.push_back(std::string(message.text));
        if (answered)
            held.push_back(std::move(answered));
    }
    void withdraw(const StorageMessage& message) override { withdrawn.push_back(std::string(message.text)); }
    void log(std::string_view line) override { logged.emplace_back(line); }
    void answerHeld(int answer)
    {
        for (const Answered& answered : std::exchange(held, {}))
            answered(answer);
    }

    int show(const StorageMessage& message) override
    {
        shown.push_back(std::string(message.text));
        if (whileShown)
            whileShown(message);
        if (answers.empty())
            return kAnswerOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<int> answers;
    std::vector<std::string> shown;
    std::function<void(const StorageMessage&)> whileShown;
    bool holdAnswers = false;
    std::vector<Answered> held;
    std::vector<std::string> withdrawn;
    std::vector<std::string> logged;
};

// Every counted record whole, and at most one record's bytes beyond them: all that a power loss
// may leave of a file.
inline ::testing::AssertionResult WholeOrTornInLast(const std::string& path)
{
    const std::string bytes = readBytes(path);
    const auto head = ReadDataFileHead(path);
    if (bytes.size() < kRecordsOffset || !head)
        return ::testing::AssertionFailure() << path << ": no whole header and channel table";
    const std::uint64_t counted = DataFileSize(head->header.RecordCount);
    if (bytes.size() < counted || bytes.size() - counted > kRecordSize)
        return ::testing::AssertionFailure()
               << path << ": " << bytes.size() << " bytes for " << head->header.RecordCount << " records";
    for (std::size_t at = kRecordsOffset; at < counted; at += kRecordSize) {
        const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        if (!HasRecordMarkers(std::span<const std::uint8_t, kRecordSize>(record, kRecordSize)))
            return ::testing::AssertionFailure() << path << ": the record at " << at << " is not whole";
    }
    return ::testing::AssertionSuccess();
}

} // namespace monitor::records::test
