// JomMonitor's main form: checks its files at start-up, owns the data model and every page,
// drives the data link, the refresh of the pages and the receive time-outs.
#pragma once

#include "monitor/core/link/LinkClock.h"
#include "monitor/core/link/LinkCycle.h"
#include "monitor/core/settings/MonitorSettings.h"
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/dialogs/MsgBoxOwner.h"
#include "monitor/pages/base/FileListPage.h"
#include "monitor/pages/base/MainForm.h"
#include "platform/drives/DriveChanges.h"
#include "platform/system/HostClock.h"
#include "platform/system/SystemControl.h"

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

    // The model's receive time-outs and a command's delivery wait count on clock.
    TfrmMain(MonitorFiles files, SystemServices system, const ErrorBox& errorBox = {},
             LinkClock& clock = systemLinkClock(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The program INI or the data model was missing, or the model held no parameter: start-up has
    // finished, and the program ends instead of running.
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

    qel::TQelManager* qelManager() const override { return m_model.get(); }
    std::span<qel::TQelParam* const> recordedObjects() const override { return m_recorded; }
    const MonitorFiles& monitorFiles() const override { return m_files; }
    void SetStorage(records::TFileStorage* storage) override { m_pStorage = storage; }
    const records::TFileStorage* storage() const override { return m_pStorage; }
    const records::FreeSpace& freeSpace() const override;
    std::vector<std::string> removableVolumes() const override { return m_system.drives.removableVolumes(); }
    bool askEngineeringPassword() override;
    std::optional<std::size_t> chooseFromList(const std::string& title, const std::vector<std::string>& items,
                                              std::size_t preselected) override;
    const PagePasswords& pagePasswords() const override { return m_passwords; }
    int eventCount() const override { return m_eventCount; }
    void SetEventCount(int count) override { m_eventCount = count; }
    bool linkConnected() const override;
    bool versionChecked() const override { return m_versionChecked; }
    void SetVersionChecked() override { m_versionChecked = true; }
    platform::ClockControl& clockControl() override { return *m_clock; }
    // The clock the date and time page sets: the computer's unless a test hands in another.
    void SetClockControl(platform::ClockControl& clock) { m_clock = &clock; }

    // The data model's INI file, as the program INI names it.
    const QString& iniPath() const { return m_iniPath; }
    // Every page in the order it was made; the form owns them and deletes them before the model.
    std::vector<MonitorPage*> pages() const;
    void addPage(std::unique_ptr<MonitorPage> page);
    MonitorPage* page(const QString& caption) const;
    LinkStep linkStep() const;
    const LinkSettings& linkSettings() const { return m_link; }
    // The values of the program's files refused at start-up, as standard error got them.
    const qel::IniNotices& startNotices() const { return m_notices; }
    const QueryServer* queryServer() const { return TCPJomSrv.get(); }
    QWidget* pTop() const { return m_pTop; }
    QWidget* pCenter() const { return m_pCenter; }
    QWidget* pBot() const { return m_pBot; }

private:
    void FormCreate(const ErrorBox& errorBox);
    // The start-up error, detail on its own lines; the program then ends instead of running.
    void tellStartError(const ErrorBox& errorBox, const QString& detail);
    void LoadModel(const platform::IniFile& model);
    void SetupLink(const platform::IniFile& model);
    void listenForQueries();
    void tellLinkChange(LinkChange change);
    void SetupTimers();
    void CreatePages();
    void FormDestroy();

    void tmrRequestTimer();
    void tmrRefreshTimer();
    void sweepTimeouts();
    bool told(const platform::SystemResult& result, const QString& caption, const QString& text);

    // The request timer as the clock policy follows it.
    class RequestPace final : public LinkPace {
    public:
        explicit RequestPace(TfrmMain& form) : m_form(form) {}
        bool linkIdle() const override;
        std::uint32_t msToNextStep() const override;
        void stepNow() override;

    private:
        TfrmMain& m_form;
    };

    MonitorFiles m_files;
    QString m_iniPath;
    PagePasswords m_passwords;
    SystemServices m_system;
    LinkClock& m_linkClock;
    bool m_terminated = false;
    qel::IniNotices m_notices;
    LinkSettings m_link;
    QWidget* m_pTop = nullptr;
    QWidget* m_pCenter = nullptr;
    QWidget* m_pBot = nullptr;
    QTimer tmrRequest;
    QTimer tmrRefresh;
    QTimer m_tmrTimeouts;
    RequestPace m_requestPace{*this};
    std::unique_ptr<qel::TQelManager> m_model;
    std::vector<qel::TQelParam*> m_recorded;
    std::unique_ptr<ModelLink> m_modelLink;
    std::unique_ptr<TcpLinkSocket> TCPClient1;
    std::unique_ptr<LinkCycle> m_cycle;
    std::unique_ptr<QueryServer> TCPJomSrv;
    std::vector<std::unique_ptr<MonitorPage>> m_pages;
    QWidget* m_unlockForm = nullptr;
    FileListPage* m_pFilePage = nullptr;
    // The file page's recording engine, not owned.
    records::TFileStorage* m_pStorage = nullptr;
    int m_eventCount = 0;
    bool m_versionChecked = false;
    platform::HostClock m_hostClock;
    platform::ClockControl* m_clock = &m_hostClock;
};

} // namespace monitor
