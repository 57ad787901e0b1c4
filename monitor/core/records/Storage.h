// The recording engine: once a second a record of the recorded parameters goes into the black-box
// ring and, while the operator records, into the current operation file, which rolls over into a
// new file with its CSV after TOTAL_RECORDS records; it also keeps the one-second histories.
#pragma once

#include "monitor/core/records/BlackBoxRing.h"
#include "monitor/core/records/FreeSpace.h"
#include "monitor/core/records/ParameterHistory.h"
#include "monitor/core/records/StorageMessages.h"
#include "monitor/core/records/StorageSettings.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/core/records/format/StorageLayout.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace qel {
class TQelManager;
class TQelParam;
} // namespace qel

namespace monitor::records {

struct StoragePlace {
    std::string blackBoxFolder;
    std::string operationFolder;
    StorageSettingsFiles settings;
    BlackBoxShape ring;
};

// What the engine works with and does not own; each must outlive it.
struct StorageServices {
    const qel::TQelManager& model; // values are looked up by parameter number at each append
    const LocalClock& clock;
    const FreeSpace& space;
    StorageOperator& user;
};

enum class OpState : std::int32_t { None = 0, Paused = 1, Recording = 2 };

class TFileStorage {
public:
    // Operation records stop below this many free bytes on the operation folder's disk; the
    // operator is told without waiting, and the message is taken back once the space returns.
    static constexpr std::uint64_t kMinFreeBytes = 1'000'000'000;

    // recorded: the parameters to record in list order (the first kMaxChannels go into the files,
    // all into the histories). May ask the operator whether to resume the last operation; the
    // answer may come after ticks have run.
    TFileStorage(std::span<qel::TQelParam* const> recorded, StoragePlace place, StorageServices services);
    TFileStorage(const TFileStorage&) = delete;
    TFileStorage& operator=(const TFileStorage&) = delete;

    // One second of recording.
    void Tick();
    // Pushes every recorded parameter's current value into its history, none for one that holds
    // no value to show (HasValue); after each Tick.
    void PushHistories();

    // A new operation file, paused; its time-stamp name.
    std::string NewOperation();
    void CloseOperation(bool deleteFile);
    // False, and nothing changes, without an operation file or while free space is short (the
    // operator is told why).
    bool Record();
    void Pause();
    // The CSV of the current operation file; its path, or empty when it could not be written.
    std::string ExportCsv();

    // OP_FILE_NAME as the settings file holds it now.
    std::string GetOpFileName() const;
    OpState GetState() const { return m_state; }
    // The current operation file; empty when there is none.
    const std::string& OpPath() const { return m_opPath; }
    // Free space was short at the last tick or the last Record.
    bool SpaceShort() const { return m_spaceShort; }
    // Recording, yet the operation file could not be written at the last try: its records are lost.
    bool OperationRecordsLost() const { return m_state == OpState::Recording && m_operationFault.has_value(); }

    const ChannelTable& Channels() const { return m_channels; }

    void PushHistory(const qel::TQelObj* parameter, HistoryValue value) { m_history.PushHistory(parameter, value); }
    void GetHistory(const qel::TQelObj* parameter, std::vector<HistoryValue>& values) const
    {
        m_history.GetHistory(parameter, values);
    }

private:
    void BuildChannelTable();
    void StartBlackBox();
    void ResumeLastOperation();
    void TickBlackBox(const stc_storage_record& record);
    void TickOperation(const stc_storage_record& record);
    void RollOver();
    bool MeasureSpaceShort();
    // What a write into path came to, for the black box or the operation. The first failure is told
    // with its reason, in a box and in the log, and the records are lost from then on; the next
    // write that works takes the box back and says so in the log.
    void NoteWrite(std::optional<std::string>& fault, const std::string& path, const std::error_code& error);
    // Takes back the box of a fault that no longer concerns any file.
    void ForgetFault(std::optional<std::string>& fault);
    stc_storage_record MakeRecord() const;
    bool HasOwnTable(const std::string& path) const;
    std::string blackBoxFile0() const { return BlackBoxFile(m_place.blackBoxFolder, 0); }

    StoragePlace m_place;
    StorageServices m_services;
    std::vector<qel::TQelParam*> m_recorded;
    ChannelTable m_channels;
    OpState m_state = OpState::None;
    std::string m_opPath;
    std::uint32_t m_maxRecords;
    bool m_spaceShort = false;
    // The text of the told fault while the records of the black box, or of the operation, are lost.
    std::optional<std::string> m_blackBoxFault;
    std::optional<std::string> m_operationFault;
    ParameterHistory m_history;
};

} // namespace monitor::records
