// QelServer's main form: lives hidden in the notification area, starts and stops the server,
// and can show the PDO and SDO tables when [SERVER] SHOW allows it.
#pragma once

#include "server/NoticeBox.h"
#include "server/ServerEngine.h"
#include "server/SingleInstance.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QScrollArea;
class QSplitter;
class QSystemTrayIcon;
class QTableView;

namespace server {

class QelMsgListModel;

// How the program shows the user a failure beside its line on standard error: the text and the
// icon of its message box.
using UserMessage = std::function<void(QMessageBox::Icon icon, const QString& text)>;
// A message box on a display; nothing on the offscreen and minimal platforms, where nobody could
// answer a box.
UserMessage DefaultUserMessage();

class TfrmMain : public QMainWindow {
public:
    // Checks the INI file and the instance rule, then starts the server or ends the program.
    explicit TfrmMain(const std::string& iniPath, ServiceFactory factory = DefaultServiceFactory(),
                      UserMessage tellUser = DefaultUserMessage(), QWidget* parent = nullptr);
    ~TfrmMain() override;

    // How the constructor's instance check ended; anything but Started means aExit ran.
    InstanceCheck::Result StartResult() const { return m_startResult; }
    // The lock of the port the server was last started on.
    const InstanceLock& Lock() const { return m_lock; }

    ServerEngine& Engine() { return *m_engine; }
    bool Exiting() const { return m_Exiting; }
    bool Shown() const { return m_Shown; }
    QSystemTrayIcon* TrayIcon() const { return m_tray; }

    QAction* aStart;
    QAction* aStop;
    QAction* aPdoClear;
    QAction* aSdoClear;
    QAction* aShowMainForm;
    QAction* aExit;
    QAction* aAbout;
    QTableView* lvPdo;
    QTableView* lvSdo;
    // The bottom panel: what the user is to know of the socket, the services and the writes,
    // every notice whole.
    QLabel* lblStatus;
    QTimer tmrRefresh;

protected:
    void closeEvent(QCloseEvent* event) override; // hides unless the program is exiting
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWindow();
    void BuildActions();
    void BuildTray();
    void Refresh();
    // The work of "Старт" on one reading of the INI file: a start on another port takes that port's
    // lock first, or is refused.
    void StartFrom(const ServerConfig& config);
    void FitStatusPanel();
    // Every notice of the form: its line on standard error, then its box.
    void TellUser(QMessageBox::Icon icon, const std::string& text);

    UserMessage m_tellUser;
    std::unique_ptr<ServerEngine> m_engine;
    std::string m_iniPath;
    InstanceLock m_lock;
    InstanceCheck::Result m_startResult = InstanceCheck::Result::NoIniFile;
    QelMsgListModel* m_pdoModel = nullptr;
    QelMsgListModel* m_sdoModel = nullptr;
    QSplitter* m_halves = nullptr;
    QScrollArea* m_statusPanel = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_Exiting = false;
    bool m_Shown = false;
};

} // namespace server
