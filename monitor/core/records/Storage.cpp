#include "monitor/core/records/Storage.h"

#include "monitor/core/records/OperationFiles.h"
#include "monitor/core/records/format/CsvExport.h"
#include "monitor/core/records/format/DataFile.h"
#include "platform/files/FileBeside.h"
#include "qel/model/Qelmanager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

namespace monitor::records {

namespace fs = std::filesystem;

namespace {
bool fileExists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// Why no file can be made in folder (gone, not a folder, read-only); empty when one can.
std::error_code whyFolderUnwritable(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return {errno, std::generic_category()};
    if (!S_ISDIR(st.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return {errno, std::generic_category()};
    return {};
}

StorageMessage writeFaultMessage(const std::string& text) { return {"Сохранение", text, 1, 0}; }
} // namespace

TFileStorage::TFileStorage(std::span<qel::TQelParam* const> recorded, StoragePlace place, StorageServices services)
    : m_place(std::move(place)),
      m_services(services),
      m_recorded(recorded.begin(), recorded.end()),
      m_maxRecords(ReadTotalRecords(m_place.settings))
{
    std::error_code ignored;
    fs::create_directories(m_place.blackBoxFolder, ignored);
    fs::create_directories(m_place.operationFolder, ignored);
    // A file made anew that a kill stopped before its rename left its contents beside its place,
    // where nothing would ever take them.
    platform::RemoveFilesBeside(m_place.blackBoxFolder, IsBlackBoxFileName);
    platform::RemoveFilesBeside(m_place.operationFolder, IsOperationFileName);
    BuildChannelTable();
    StartBlackBox();
    ResumeLastOperation();
}

void TFileStorage::BuildChannelTable()
{
    m_channels = {};
    m_channels.count = std::uint32_t(std::min(m_recorded.size(), kMaxChannels));
    const std::int32_t stored = ReadChannelsNum(m_place.settings);
    if (stored != 0 && stored != std::int32_t(m_channels.count))
        WriteChannelsNum(m_place.settings, std::int32_t(m_channels.count));
    for (std::size_t i = 0; i < m_channels.count; ++i)
        m_channels.entries[i] = ChannelOf(*m_recorded[i]);
}

bool TFileStorage::HasOwnTable(const std::string& path) const
{
    const std::optional<DataFileHead> head = ReadDataFileHead(path);
    return head && head->header.ChannelCount == m_channels.count && head->channels == m_channels;
}

void TFileStorage::StartBlackBox()
{
    const std::string file0 = blackBoxFile0();
    CutTornTail(file0);
    if (IsValidDataFile(file0)) {
        if (HasOwnTable(file0))
            return;
        // Records under another table would be read with the wrong columns: that file joins the
        // ring as it is and a new file 0 starts.
        const std::optional<DataFileHead> head = ReadDataFileHead(file0);
        if (head && head->header.RecordCount > 0)
            RotateBlackBox(m_place.blackBoxFolder, m_place.ring);
    }
    CreateDataFile(file0, m_channels);
}

void TFileStorage::ResumeLastOperation()
{
    const std::string name = ReadOpFileName(m_place.settings);
    if (name.empty())
        return;
    const std::string path = OperationFilePath(m_place.operationFolder, name);
    CutTornTail(path);
    if (!IsValidDataFile(path)) {
        WriteOpFileName(m_place.settings, "");
        m_services.user.tell(kLastOperationLost, {});
        return;
    }
    m_opPath = path;
    m_state = OpState::Paused;
    if (!HasOwnTable(m_opPath)) {
        // The file keeps its own columns and gets its CSV; the operation goes on in a new file.
        ExportCsv();
        NewOperation();
    }
    // The black box records while the question waits for its answer.
    m_services.user.tell(kResumeQuestion, [this](int answer) {
        if (answer == kAnswerOk && m_state == OpState::Paused)
            Record();
    });
}

stc_storage_record TFileStorage::MakeRecord() const
{
    stc_storage_record record;
    const StorageStamp stamp = StampAt(m_services.clock.localMs());
    record.Time = stamp.Time;
    record.Date = stamp.Date;
    for (std::size_t i = 0; i < m_channels.count; ++i) {
        const qel::TQelParam* parameter = m_services.model.GetObj(std::uint32_t(m_channels.entries[i].Id));
        record.Values[i] = parameter ? parameter->Value : 0;
    }
    return record;
}

void TFileStorage::Tick()
{
    const stc_storage_record record = MakeRecord();
    TickBlackBox(record);
    TickOperation(record);
}

void TFileStorage::TickBlackBox(const stc_storage_record& record)
{
    const std::string file0 = blackBoxFile0();
    std::error_code error;
    if (fileExists(file0) || CreateDataFile(file0, m_channels, error)) {
        const std::optional<std::uint32_t> count = AppendRecord(file0, record, error);
        // A new file 0 that cannot be made now is made, or told, at the next tick.
        if (count && *count >= m_place.ring.records) {
            RotateBlackBox(m_place.blackBoxFolder, m_place.ring);
            CreateDataFile(file0, m_channels);
        }
    }
    NoteWrite(m_blackBoxFault, file0, error);
}

void TFileStorage::TickOperation(const stc_storage_record& record)
{
    const bool spaceShort = MeasureSpaceShort();
    if (m_state != OpState::Recording)
        return;
    if (!fileExists(m_opPath)) {
        // Deleted from a folder that works, the file ends the operation; a folder that is gone or
        // cannot be written loses the records until it is back.
        if (const std::error_code error = whyFolderUnwritable(m_place.operationFolder)) {
            NoteWrite(m_operationFault, m_opPath, error);
            return;
        }
        // A file lost while its records were being lost (its folder gone, say) is made again, as
        // black-box file 0 is, and the operation goes on in it.
        if (!m_operationFault) {
            m_state = OpState::None;
            return;
        }
        std::error_code error;
        if (!CreateDataFile(m_opPath, m_channels, error)) {
            NoteWrite(m_operationFault, m_opPath, error);
            return;
        }
    }
    if (spaceShort) {
        Pause();
        m_services.user.tell(kLowSpace, {});
        return;
    }
    std::error_code error;
    const std::optional<std::uint32_t> count = AppendRecord(m_opPath, record, error);
    NoteWrite(m_operationFault, m_opPath, error);
    if (count && *count >= m_maxRecords)
        RollOver();
}

void TFileStorage::NoteWrite(std::optional<std::string>& fault, const std::string& path, const std::error_code& error)
{
    if (error) {
        if (fault)
            return;
        fault = "Не удаётся записать " + path + ": " + error.message() + ". Записи теряются.";
        m_services.user.log(*fault);
        m_services.user.tell(writeFaultMessage(*fault), {});
        return;
    }
    if (!fault)
        return;
    ForgetFault(fault);
    m_services.user.log("Запись снова идёт: " + path);
}

void TFileStorage::ForgetFault(std::optional<std::string>& fault)
{
    if (fault)
        m_services.user.withdraw(writeFaultMessage(*fault));
    fault.reset();
}

void TFileStorage::RollOver()
{
    Pause();
    ExportCsv();
    NewOperation();
    Record();
    m_services.user.tell(kRolledOver, {});
}

bool TFileStorage::MeasureSpaceShort()
{
    const std::optional<std::uint64_t> bytes = m_services.space.availableBytes(m_place.operationFolder);
    const bool wasShort = std::exchange(m_spaceShort, bytes && *bytes < kMinFreeBytes);
    if (wasShort && !m_spaceShort)
        m_services.user.withdraw(kLowSpace);
    return m_spaceShort;
}

void TFileStorage::PushHistories()
{
    // Unlike the files, which go on with the last value received, the charts must not draw a
    // second without a value to show as a measurement.
    for (const qel::TQelParam* parameter : m_recorded)
        m_history.PushHistory(parameter,
                              parameter->HasValue() ? HistoryValue(std::int32_t(parameter->Value)) : std::nullopt);
}

std::string TFileStorage::NewOperation()
{
    // Two operations started within one millisecond must not share a file.
    std::int64_t at = m_services.clock.localMs();
    std::string name = TimestampName(at);
    while (fileExists(OperationFilePath(m_place.operationFolder, name)) ||
           fileExists(CsvPathOf(OperationFilePath(m_place.operationFolder, name))))
        name = TimestampName(++at);
    m_opPath = OperationFilePath(m_place.operationFolder, name);
    WriteOpFileName(m_place.settings, name);
    std::error_code error;
    CreateDataFile(m_opPath, m_channels, error);
    NoteWrite(m_operationFault, m_opPath, error);
    Pause();
    return name;
}

void TFileStorage::CloseOperation(bool deleteFile)
{
    if (deleteFile && !m_opPath.empty()) {
        std::error_code ignored;
        fs::remove(m_opPath, ignored);
    }
    m_opPath.clear();
    WriteOpFileName(m_place.settings, "");
    m_state = OpState::None;
    ForgetFault(m_operationFault);
}

bool TFileStorage::Record()
{
    if (m_opPath.empty())
        return false;
    if (MeasureSpaceShort()) {
        m_services.user.tell(kLowSpace, {});
        return false;
    }
    m_state = OpState::Recording;
    return true;
}

void TFileStorage::Pause()
{
    if (!m_opPath.empty())
        m_state = OpState::Paused;
}

std::string TFileStorage::ExportCsv() { return m_opPath.empty() ? std::string() : records::ExportCsv(m_opPath); }

std::string TFileStorage::GetOpFileName() const { return ReadOpFileName(m_place.settings); }

} // namespace monitor::records
