/*
 * Turns the engine's state and the lists into button states, and the operator's commands into
 * calls on the storage engine and the operation folder. Questions and results go through m_user,
 * whose answer decides whether a command goes on. The storage and m_user are held by reference and
 * must outlive the object.
 */
#include "monitor/pages/file/FileCommands.h"

#include "monitor/core/dialogs/MsgBoxModel.h"
#include "monitor/core/records/OperationFiles.h"

namespace monitor {

using records::OpState;

RecordButtons recordButtonsFor(OpState state)
{
    switch (state) {
    case OpState::None: return {"Запись", false, false, true, ""};
    case OpState::Paused: return {"Запись", true, true, true, "Пауза"};
    case OpState::Recording: return {"Пауза", true, true, true, "Запись"};
    }
    // Reached only by a value outside the three enumerators, which gets the same buttons as None.
    return {"Запись", false, false, true, ""};
}

ListButtons listButtonsFor(bool haveDrives, std::size_t itemCount, bool itemFocused)
{
    // Copying needs files and a drive; the last three buttons need a focused file, so an empty
    // list turns them off whatever itemFocused says.
    const bool items = itemCount > 0;
    const bool onItem = items && itemFocused;
    return {haveDrives, items && haveDrives, onItem, onItem, onItem};
}

FileCommands::FileCommands(records::TFileStorage& storage, std::string operationFolder, records::StorageOperator& user,
                           std::function<bool()> engineeringPassword)
    : m_storage(storage),
      m_folder(std::move(operationFolder)),
      m_user(user),
      m_engineeringPassword(std::move(engineeringPassword))
{
}

std::vector<std::string> FileCommands::files() const
{
    return records::ListOperationFiles(m_folder, m_storage.OpPath());
}

void FileCommands::Record()
{
    // Only a paused operation resumes; in another state the press pauses. With no operation open,
    // recordButtonsFor leaves the button disabled.
    if (m_storage.GetState() == OpState::Paused)
        m_storage.Record();
    else
        m_storage.Pause();
}

void FileCommands::SaveAndClose()
{
    // The export runs after the pause and while the operation is still open. false closes it as
    // kept, where New passes true to drop it.
    m_storage.Pause();
    m_storage.ExportCsv();
    m_storage.CloseOperation(false);
}

void FileCommands::New()
{
    if (m_storage.GetState() != OpState::None) {
        // Asked before the engine is touched, so a cancelled box returns with the recording
        // unchanged.
        const auto answer = static_cast<MsgResult>(m_user.show(kSaveQuestion));
        if (answer == MsgResult::Ok)
            SaveAndClose();
        else if (answer == MsgResult::No)
            m_storage.CloseOperation(true);
        else
            return;
    }
    m_storage.NewOperation();
    m_storage.Record();
}

void FileCommands::Save() { SaveAndClose(); }

void FileCommands::Copy(const std::vector<std::string>& names, const std::string& driveRoot,
                        const std::function<void(std::size_t done)>& progress, const std::function<void()>& copied)
{
    const std::string text = records::CompletionText(records::CopyOperationFiles(names, m_folder, driveRoot, progress));
    copied();
    m_user.show({kCopyDoneCaption, text, 1, 1});
}

bool FileCommands::Delete(const std::vector<std::string>& names)
{
    if (names.empty()) {
        m_user.show(kNothingSelected);
        return false;
    }
    // The password is asked for only after a yes, as || stops at its first true operand.
    if (m_user.show(kDeleteQuestion) != records::kAnswerOk || !m_engineeringPassword())
        return false;
    const std::string text =
        records::CompletionText(records::DeleteOperationFiles(names, m_folder, m_storage.OpPath()));
    m_user.show({kDeleteDoneCaption, text, 1, 1});
    return true;
}

} // namespace monitor
