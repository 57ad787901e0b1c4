// JomMonitor's main form: checks its files at start-up, owns the data model and every page,
// drives the data link, the refresh of the pages and the receive time-outs.
#pragma once

#include "monitor/core/link/LinkCycle.h"
#include "monitor/core/settings/MonitorSettings.h"
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/dialogs/MsgBoxOwner.h"
#include "monitor/pages/base/FileListPage.h"
#include "monitor/pages/base/MainForm.h"
#include "platform/drives/DriveChanges.h"
#include "platform/system/HostClock.h"
#include "platform/system/SystemControl.h"
#include "platform/tick/Tick.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qel {
class TQelManager;
class TQelParam;
} // namespace qel

namespace monitor {

class MonitorPage;
class ModelLink;
class QueryServer;
class TcpLinkSocket;

// The operating system as the main form uses it: the program hands in the real one, tests fakes.
struct SystemServices {
    platform::SystemControl& system;
    platform::DriveChanges& drives;
};

class TfrmMain : public QWidget, public MainForm, public MsgBoxOwner {
    Q_OBJECT
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    // Every parameter's receive time-out is checked at least this often.
    static constexpr int kTimeoutSweepMs = 10;

    // Shows the start-up error; a standard message box unless a test puts something else in.
    using ErrorBox = std::function<void(const QString& caption, const QString& text)>;

    TfrmMain(MonitorFiles files, SystemServices system, const ErrorBox& errorBox = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The program INI was missing: start-up has finished, and the program ends instead of running.
    bool Terminated() const { return m_terminated; }

    // Shows the page of pCenter whose caption is text and hides the others.
    void ShowPage(const QString& text) override;
    // The captions ShowPage knows, in the order the pages were made.
    QStringList PageCaptions() const;
    // ShowPage once the page's password, where one guards it, has been given as the menu asks
    // for it; otherwise the page shown stays.
    void ShowPageAsked(const QString& text);
    // The page password asked for over the page area; true when it was given.
    bool askPagePassword(PagePassword which);

    // The floating unlock button, which gets every refresh whether it is showing or not.
    void SetUnlockForm(QWidget* form) { m_unlockForm = form; }
    void SetFilePage(FileListPage* page) { m_pFilePage = page; }
    void RefreshDrives();
    void RefreshFilePage() override;
    // Switch the computer off or restart it; true when the operating system took the request,
    // otherwise the operator is told why not.
    bool PowerOff() override;
    bool Reboot() override;
    void StartWlan() override;
    bool SendCommandNow() override;
    void EndProgram() override;
    // Starts a program or script without a window, arguments or inherited streams; not checked.
    void RunHidden(const QString& path);

    qel::TQelManager* m_pQelManager = nullptr;
    qel::TQelManager* qelManager() const override { return m_pQelManager; }
    std::span<qel::TQelParam* const> recordedObjects() const override { return RecordedObjects; }
    const MonitorFiles& monitorFiles() const override { return m_files; }
    void SetStorage(records::TFileStorage* storage) override { m_pStorage = storage; }
    const records::TFileStorage* storage() const override { return m_pStorage; }
    const records::FreeSpace& freeSpace() const override;
    std::vector<std::string> removableVolumes() const override { return m_system.drives.removableVolumes(); }
    bool askEngineeringPassword() override;
    std::optional<std::size_t> chooseFromList(const std::string& title, const std::vector<std::string>& items,
                                              std::size_t preselected) override;
    const PagePasswords& pagePasswords() const override { return m_passwords; }
    std::vector<MonitorPage*> Pages;
    std::vector<qel::TQelParam*> RecordedObjects;
    // The file page's recording engine, not owned.
    records::TFileStorage* m_pStorage = nullptr;
    int EventCount = 0;
    int eventCount() const override { return EventCount; }
    void SetEventCount(int count) override { EventCount = count; }
    bool linkConnected() const override;
    bool VersionChecked = false;
    bool versionChecked() const override { return VersionChecked; }
    void SetVersionChecked() override { VersionChecked = true; }
    platform::ClockControl& clockControl() override { return *m_clock; }
    // The clock the date and time page sets: the computer's unless a test hands in another.
    void SetClockControl(platform::ClockControl& clock) { m_clock = &clock; }
    QString IniPath;
    std::uint32_t RequestPeriod = LinkCycle::kDefaultRequestMs;
    std::uint32_t RefreshPeriod = 150;

    LinkStep linkStep() const;
    // For tests on a real chain: while the link is down and no connection is on its way, nothing
    // can come from the data server, so the request timer's next step comes at once and the
    // form's clock runs ahead by what was skipped. Nothing in the program calls it.
    void runLinkAheadWhileDown();
    const LinkSettings& linkSettings() const { return m_link; }
    const QueryServer* queryServer() const { return TCPJomSrv.get(); }
    MonitorPage* page(const QString& caption) const;
    QWidget* pTop() const { return m_pTop; }
    QWidget* pCenter() const { return m_pCenter; }
    QWidget* pBot() const { return m_pBot; }

private:
    void FormCreate();
    void LoadModel(const platform::IniFile& model);
    void SetupLink(const platform::IniFile& model);
    void SetupTimers();
    void CreatePages();
    void FormDestroy();

    void tmrRequestTimer();
    void tmrRefreshTimer();
    void sweepTimeouts();
    void runLinkAheadIfDown();
    bool told(const platform::SystemResult& result, const QString& caption, const QString& text);

    MonitorFiles m_files;
    PagePasswords m_passwords;
    SystemServices m_system;
    bool m_terminated = false;
    LinkSettings m_link;
    QWidget* m_pTop = nullptr;
    QWidget* m_pCenter = nullptr;
    QWidget* m_pBot = nullptr;
    QTimer tmrRequest;
    QTimer tmrRefresh;
    QTimer m_tmrTimeouts;
    // The model's receive time-outs and a command's delivery wait count on it.
    platform::RunAheadClock m_tick;
    QTimer m_tmrRunAhead;
    std::unique_ptr<ModelLink> m_modelLink;
    std::unique_ptr<TcpLinkSocket> TCPClient1;
    std::unique_ptr<LinkCycle> m_cycle;
    std::unique_ptr<QueryServer> TCPJomSrv;
    QWidget* m_unlockForm = nullptr;
    FileListPage* m_pFilePage = nullptr;
    platform::HostClock m_hostClock;
    platform::ClockControl* m_clock = &m_hostClock;
};

} // namespace monitor
