// The page "Файл": owns the recording engine and its one-second timer; starts, pauses, saves and
// replaces the operation file, lists the operation folder, copies chosen files to a removable
// volume and deletes chosen files after the engineering password.
#pragma once

#include "monitor/core/records/Storage.h"
#include "monitor/core/records/StorageMessages.h"
#include "monitor/pages/base/FileListPage.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/file/FileCommands.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;

namespace qel {
class TQelPanel;
}

namespace monitor {

class TfrmMsg;

class TfrmFile final : public MonitorPage, public FileListPage {
    Q_OBJECT
public:
    // The concerns of the main form this page uses.
    using Form = FormConcerns<FormData, FormRecording, FormDialogs>;

    static constexpr int kTickMs = 1000;

    TfrmFile(Form form, const QString& caption, QWidget* parent);
    ~TfrmFile() override;

    // The first second records without the operator: an operation left unsaved goes on, or a new
    // one starts. For a monitor that runs unattended.
    void RecordFromStart() { m_recordFromStart = true; }

    void RefreshIfShowing() override;
    void RebuildDriveList() override { RefreshDrives(); }
    // A modal message box centred over the main form; its modal result.
    int ShowMessageBox(const records::StorageMessage& message);
    // The same box without waiting for it, so the engine's ticks go on while it is open; one box a
    // text. answered, when given, gets the answer when the operator closes it.
    void ShowNotice(const records::StorageMessage& message, records::StorageOperator::Answered answered);
    // Closes the notice of that text, if one is open, without an answer.
    void WithdrawNotice(const records::StorageMessage& message);

    records::TFileStorage* storage() const { return m_pStorage.get(); }
    // The chosen drive's root; empty with none.
    const std::string& drive() const { return m_drive; }

    QLabel* lblCurrentFileName = nullptr;
    QLabel* lblState = nullptr;
    qel::TQelPanel* pRecord = nullptr;
    qel::TQelPanel* pNew = nullptr;
    qel::TQelPanel* pSave = nullptr;
    QListWidget* ListBox1 = nullptr;
    qel::TQelPanel* pUp = nullptr;
    qel::TQelPanel* pDown = nullptr;
    qel::TQelPanel* pSelectAll = nullptr;
    qel::TQelPanel* pCopy = nullptr;
    qel::TQelPanel* pDrive = nullptr;
    QLabel* lblCopy = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    qel::TQelPanel* pOpDel = nullptr;
    QTimer tmrSave;

    void tmrSaveTimer();
    void pRecordMouseUp();
    void pNewMouseUp();
    void pSaveMouseUp();
    void pDriveMouseUp();
    void pCopyMouseUp();
    void pOpDelMouseUp();
    void pUpMouseUp();
    void pDownMouseUp();
    void pSelectAllMouseUp();

protected:
    void refreshPage() override {}
    void showEvent(QShowEvent* event) override;

private:
    // The engine and the commands speak to the operator through the page's message boxes, and to
    // the program's log on standard error.
    class BoxOperator final : public records::StorageOperator {
    public:
        explicit BoxOperator(TfrmFile& page) : m_page(page) {}
        int show(const records::StorageMessage& message) override { return m_page.ShowMessageBox(message); }
        void tell(const records::StorageMessage& message, Answered answered) override
        {
            m_page.ShowNotice(message, std::move(answered));
        }
        void withdraw(const records::StorageMessage& message) override { m_page.WithdrawNotice(message); }
        void log(std::string_view line) override;

    private:
        TfrmFile& m_page;
    };

    void StartStorage();
    // A message box centred over the main form, not shown yet.
    std::unique_ptr<TfrmMsg> MakeMessageBox(const records::StorageMessage& message);
    TfrmMsg* openNotice(const QString& text) const;
    // One of the operator's commands on the engine, and then what it changed on the page.
    void RunCommand(void (FileCommands::*command)());
    void UpdateButtons();
    void RefreshFileList();
    void UpdateListButtons();
    void RefreshDrives();
    std::vector<std::string> selectedNames() const;
    // The focus one item up (-1) or down (1), not past either end; the choice stays as it is.
    void moveFocus(int step);

    std::unique_ptr<records::TFileStorage> m_pStorage;
    std::unique_ptr<FileCommands> m_commands;
    std::vector<std::string> m_drives;
    std::string m_drive;
    std::string m_operationFolder;
    bool m_recordFromStart = false;
    bool m_starting = false;
    BoxOperator m_operator{*this};
    std::vector<QPointer<TfrmMsg>> m_notices;
    Form m_form;
};

} // namespace monitor
