// PlcLink's main window: the controls that the link core drives (timers, status bar with counter and
// progress bar, command buttons, Cancel, the menu entries it sets); the program's serial ports only
// have their events connected to it.
#pragma once
#include "plclink/app/MainHandlers.h"
#include "plclink/app/feedback/WindowFeedback.h"
#include "plclink/lifecycle/StartUpConfig.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/WindowClock.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QSocketNotifier;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class StatusTextPanel;

namespace plclink {
class SerialPorts;
class TopLevelCommandOperations;
} // namespace plclink

class frmShowWorkCmd;

namespace plclink::app {
class frmAbout;
class frmClose;
} // namespace plclink::app

class frmMain final : public QMainWindow, public plclink::MainWindowServices, public plclink::HandlerWindow {
public:
    // The ports are the program's, handed to the link before the window; they outlive it. Waits count
    // on the clock's time and let it run ahead where it does.
    explicit frmMain(plclink::SerialPorts& ports, plclink::WindowClock& clock = plclink::systemWindowClock(),
                     QWidget* parent = nullptr);
    ~frmMain() override;

    // Reads and writes DOWNLOAD.CFG and runs the command line and command files; by default through the
    // command language, with the command-processing window.
    void setStartUpConfig(std::unique_ptr<plclink::StartUpConfig> config);
    // The start-up; gives the exit code when a command run ended the program's work.
    std::optional<int> Load(const std::vector<std::string>& arguments = {});

    plclink::app::frmAbout& about();
    plclink::app::frmClose& goodBye();

    QPushButton* button(const QString& name) const;
    QAction* menuEntry(const QString& name) const;
    StatusTextPanel* statusPanel() const { return m_statusPanel; }

    // The link core's window interfaces.
    const platform::Clock& clock() const override;
    void processEvents() override;
    void processPendingEvents() override;
    void startTimer(plclink::MainTimer timer, std::uint32_t intervalMs) override;
    void stopTimer(plclink::MainTimer timer) override;
    bool timerRunning(plclink::MainTimer timer) const override;
    void setStatusText(const std::string& text) override;
    void setCommandButtonsEnabled(bool enabled) override;
    void setCancelEnabled(bool enabled) override;
    void setCancelCaption(const std::string& caption) override;
    float progressMaximum() const override { return m_progressMaximum; }
    void setProgressMaximum(float maximum) override;
    void setProgressValue(float value) override;
    void setProgressVisible(bool visible) override;
    void setCounterText(const std::string& text) override;
    void setCounterVisible(bool visible) override;
    void placeInStatusBar(plclink::StatusBarControl control) override;
    void setMenuChecked(const std::string& entry, bool checked) override;
    bool menuChecked(const std::string& entry) const override;
    void setMenuVisible(const std::string& entry, bool visible) override;
    void setToolTip(const std::string& control, const std::string& text) override;
    int messageBox(const std::string& text, int style, const std::string& title) override;
    void setBusyPointer(bool busy) override;
    void tellWithoutDisplay(const std::string& text) override;
    void tellProgressWithoutDisplay(const std::string& text, bool last) override;

    // The start and the end.
    void showWelcome() override;
    void closeWelcome() override;
    void showGoodBye() override;
    void showMainWindow() override;
    void focusDownload() override;
    void closeMainWindow() override;
    void unloadWindows() override;
    bool hasDisplay() const override;

    // What the button and menu handlers use of the window.
    plclink::WindowControls& controls() override { return *this; }
    plclink::WindowDialogs& dialogs() override { return *this; }
    bool chooseFile(const std::string& filter, const std::string& extension, bool save) override;
    void showBinaryOptions() override;
    void runCommandFile(const std::string& path) override;
    void readConfigFile(const std::string& path) override;
    void writeConfigFile(const std::string& path) override;
    void focusRun() override;
    void showAbout() override;
    void showInterfaceSettings(plclink::LinkInterface interface) override;
    void showDiagnosis(plclink::DiagnosisWindow diagnosis) override;
    void showCodeCoverage(const std::string& listFile) override;
    void showPasswordDialog() override;
    void showFileOptions() override;
    void sendBootCommand(const std::string& command) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the link reports, shown on this window.
    plclink::WindowFeedback m_feedback{*this};
    void buildButtons();
    void buildMenus();
    void connectHandler(QAction* action);
    void buildStatusBar();
    void fitToPanel(QWidget* panel);
    QAction* knownMenuEntry(const std::string& entry, const char* operation) const;
    QTimer& timer(plclink::MainTimer which);
    const QTimer& timer(plclink::MainTimer which) const;
    void watchCanArrivals();
    void fire(plclink::MainTimer which, bool restart);
    void runTimersAhead(std::uint32_t ms);

    QTimer Timer1;
    QTimer Timer2;
    QTimer Timer3;
    // What each timer was started with: a timer run ahead fires early, then keeps this interval.
    std::array<std::uint32_t, 3> m_intervals{};
    plclink::WindowClock& m_clock;
    // Makes a wait's event processing return now and then, so waits that watch the clock move on.
    QTimer m_wakeUp;
    static constexpr int kClockWatchWakeUpMs = 50;
    std::unique_ptr<QSocketNotifier> m_canArrivals;
    plclink::SerialPorts& m_ports;
    QStatusBar* sbStatusBar = nullptr;
    StatusTextPanel* m_statusPanel = nullptr;
    QFrame* m_counterPanel = nullptr;
    QFrame* m_progressPanel = nullptr;
    QLineEdit* Counter = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Cancel = nullptr;
    std::vector<QPushButton*> m_commandButtons;
    std::map<std::string, QAction*> m_menuEntries;
    std::map<QWidget*, QWidget*> m_placedInPanels; // status-bar panel -> the control placed over it
    float m_progressMaximum = 100;
    std::unique_ptr<plclink::TopLevelCommandOperations> m_commandOperations;
    std::unique_ptr<frmShowWorkCmd> m_commandProcessing;
    std::unique_ptr<plclink::StartUpConfig> m_config;
    std::unique_ptr<plclink::app::frmAbout> m_about;
    std::unique_ptr<plclink::app::frmClose> m_goodBye;
    bool m_placed = false; // centred on its screen at the first show
};
