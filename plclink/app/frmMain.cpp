/*
 * Builds the main window and carries out, on its widgets and timers, what the link core asks for
 * through the window's interfaces. Menu entries and buttons carry their control names as object
 * names; a click hands that name to RunMainHandler, which acts back on the window passed with it.
 * Waits come in through processEvents, which either brings the timers forward by the time the
 * clock ran ahead or sleeps until an event arrives. The constructor must build the buttons before
 * the status bar, because Counter and ProgressBar1 start as children of the central widget.
 * Start-up and shut-down both work with the configuration object in m_config.
 */
#include "plclink/app/frmMain.h"

#include "plclink/app/Pictures.h"
#include "plclink/app/Screens.h"
#include "plclink/app/SettingsMenus.h"
#include "plclink/app/StatusTextPanel.h"
#include "plclink/app/commands/CommandStartUpConfig.h"
#include "plclink/app/commands/TopLevelCommandOperations.h"
#include "plclink/app/frmShowWorkCmd.h"
#include "plclink/diag/windows/frmBreakList.h"
#include "plclink/diag/windows/frmComDump.h"
#include "plclink/diag/windows/frmDump.h"
#include "plclink/diag/windows/frmFileSystem.h"
#include "plclink/diag/windows/frmListing.h"
#include "plclink/diag/windows/frmPLCInfo.h"
#include "plclink/diag/windows/frmSerTerminal.h"
#include "plclink/diag/windows/frmShowSystemData.h"
#include "plclink/diag/windows/frmShowSystemStatistic.h"
#include "plclink/diag/windows/frmTrace.h"
#include "plclink/dialogs/SettingsDialogs.h"
#include "plclink/dialogs/frmBinOp.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/window/FileDialog.h"
#include "plclink/window/QtMessageBox.h"
#include "plclink/window/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace {

namespace controls = plclink::controls;

// Sizes from the window's layout in twips, at 15 twips a pixel (96 dots per inch).
constexpr int kWindowWidth = 8520 / 15;
// 4245 / 15 gives 283 and 8520 / 15 gives 568, so the window is fixed at 568 by 283 pixels.
constexpr int kWindowHeight = 4245 / 15;
constexpr int kCounterPanelWidth = 80;
constexpr int kProgressPanelWidth = 160;
constexpr int kPlacedTop = 60 / 15;
// A placed control starts 4 pixels down and is 6 lower than the bar: in a bar 24 pixels high it is
// 18 high, covers y = 4 to 21 and leaves 2 pixels below.
constexpr int kPlacedHeightLess = 90 / 15;

// An entry of the menu bar; one with entries of its own is a submenu.
struct MenuItem {
    // Becomes the action's object name, its key in m_menuEntries and the name its handler is run
    // by. The text is not copied here, so it must live as long as the static table.
    const char* name;
    const char* caption; // "-" makes a separator
    bool checkable = false;
    // When this is not empty, the item becomes a submenu and its checkable flag has no effect. A
    // vector member of the still incomplete MenuItem is allowed since C++17.
    std::vector<MenuItem> entries = {};
};

// Separators get names too, so that setMenuVisible can hide one together with the entries around
// it.
MenuItem separator(const char* name) { return {name, "-"}; }
MenuItem checkEntry(const char* name, const char* caption) { return {name, caption, true}; }

const std::vector<MenuItem>& menuBarItems()
{
    // Built once, at the first call. The braces fill name, caption, checkable and entries in that
    // order, which is why a submenu has to spell out false before its entries.
    static const std::vector<MenuItem> menus = {
        {controls::mnuFile,
         "&File",
         false,
         {{controls::mnuLoadCfg, "Load Configuration"},
          {controls::mnuSaveCfg, "Save Configuration"},
          separator(controls::mnuBar1),
          {controls::mnuFileSystem, "File System"},
          separator(controls::mnubar2),
          {controls::mnuTestChecksum, "Test Checksum"},
          {controls::mnuAddChecksum, "Add Checksum"},
          {controls::mnuBinHexToH86, "Bin to H86"},
          {controls::mnuLgToTxt, "LG to TXT"},
          separator(controls::mnubar3),
          {controls::mnuExit, "&Exit"}}},
        {controls::mnuInterface,
         "&Interface",
         false,
         {checkEntry(controls::mnuRS232, "&RS232"), checkEntry(controls::mnuUSB, "&USB"),
          checkEntry(controls::mnuCAN, "&CAN")}},
        {controls::mnuProtocol,
         "&Protocol",
         false,
         {checkEntry(controls::mnuProtSystem1, "Vorplex V2.1"),
          checkEntry(controls::mnuProtSystem2, "CoDeSys V2.3 C167"),
          checkEntry(controls::mnuProtSystem3, "CoDeSys V2.3 Tricore"), separator(controls::mnubar4),
          checkEntry(controls::mnuProtSystem3m, "Connect Standard Controller"),
          checkEntry(controls::mnuProtSystem3s, "Connect Extended Controller"), separator(controls::mnubar5),
          checkEntry(controls::mnuBootstrap, "&Bootstrap"),
          checkEntry(controls::mnuBootstrapAuto, "Bootstrap (Auto)")}},
        {controls::mnuSafety,
         "&Safety",
         false,
         {checkEntry(controls::mnuWithCRC, "With CRC"), checkEntry(controls::mnuNoCRC, "No CRC")}},
        {controls::mnuOptions,
         "&Options",
         false,
         {{controls::mnuFileOptions, "File Options"},
          checkEntry(controls::mnuH86LineLen, "32 Bytes H86 Record Length"),
          {controls::mnuMemorySettings, "Memory Settings"},
          {controls::mnuPassword, "&Password"},
          checkEntry(controls::mnuShowCommands, "Show Command Processing (.TXT)"),
          checkEntry(controls::mnuAskBeforeDownload, "Ask before download"),
          checkEntry(controls::mnuToolTips, "Tool Tips"),
          checkEntry(controls::mnuWelcomeGoodBye, "Welcome / Good-Bye")}},
        {controls::mnuSpecials,
         "Specials",
         false,
         {{controls::mnuCommands,
           "&Commands",
           false,
           {{controls::mnuBootCommands,
             "Boot Commands",
             false,
             {{controls::mnuBootClr, "Goto Bootloader with Factory Settings"},
              {controls::mnuBootStp, "Goto Bootloader"},
              {controls::mnuBootRun, "Goto Runtime System, Erase Application"}}},
            separator(controls::mnuBar10),
            {controls::mnuGotoBootloader, "Goto Bootloader"},
            {controls::mnuGotoBootstrapLoader, "Goto Bootstrap Loader"},
            {controls::mnuGotoRuntimeSystem, "Goto Runtime System"},
            separator(controls::mnuBar20),
            {controls::mnuResetWarm, "Reset Warm"},
            {controls::mnuResetCold, "Reset Cold"},
            {controls::mnuResetHard, "Reset Hard"}}},
          {controls::mnuPLCInfo, "PLC Information"},
          {controls::mnuTargetId, "Target Id"},
          {controls::mnuSystemData, "System Data"},
          {controls::mnuSystemStatistic, "System Statistic"},
          {controls::mnuSerTerminal, "RS232 Terminal"},
          {controls::mnuComDump, "RS232 Dump"},
          {controls::mnuTrace, "Trace"},
          {controls::mnuBreakpoint, "Breakpoints"},
          {controls::mnuCodeCoverage, "Code Coverage"},
          {controls::mnuDump, "&Memory"},
          {controls::mnuHelpAbout, "&About"}}},
    };
    return menus;
}

} // namespace

// The clock and the ports are kept as references and must outlive the window. The menu entries
// exist before ConnectSettingsMenus gets the window, and the feedback is installed once the
// widgets it reports on are there.
frmMain::frmMain(plclink::SerialPorts& ports, plclink::WindowClock& clock, QWidget* parent)
    : QMainWindow(parent), m_clock(clock), m_ports(ports)
{
    setObjectName("frmMain");
    setWindowTitle(plclink::kAppTitle);
    setFixedSize(kWindowWidth, kWindowHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_commandOperations = std::make_unique<plclink::TopLevelCommandOperations>(
        [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); });
    m_commandProcessing = std::make_unique<frmShowWorkCmd>();
    // The window keeps ownership of the two objects handed over here. m_config is declared after
    // them in the class and so is destroyed before them; keep that order.
    m_config = std::make_unique<plclink::CommandStartUpConfig>(*m_commandOperations, m_commandProcessing.get());

    // Qt's default coarse timers may be off by up to 5 percent of their interval; precise ones aim
    // at the millisecond.
    for (QTimer* t : {&Timer1, &Timer2, &Timer3})
        t->setTimerType(Qt::PreciseTimer);
    Timer1.setObjectName("Timer1");
    Timer2.setObjectName("Timer2");
    Timer3.setObjectName("Timer3");
    // An ordinary tick passes false: the timer goes on by itself, and fire restarts it only if its
    // interval had been shortened.
    connect(&Timer1, &QTimer::timeout, this, [this] { fire(plclink::MainTimer::Timer1, false); });
    connect(&Timer2, &QTimer::timeout, this, [this] { fire(plclink::MainTimer::Timer2, false); });
    connect(&Timer3, &QTimer::timeout, this, [this] { fire(plclink::MainTimer::Timer3, false); });
    // Its timeout is connected to nothing: the event alone ends a blocking processEvents. Being
    // single-shot, it stays quiet between waits, and each blocking wait arms it again.
    m_wakeUp.setSingleShot(true);
    m_wakeUp.setTimerType(Qt::PreciseTimer);

    buildMenus();
    plclink::app::ConnectSettingsMenus(*this);
    buildButtons();
    buildStatusBar();
    plclink::InstallFeedback(&m_feedback);
    // Lets the CAN side switch the notifier off from outside a wait. The pointer is null until a
    // wait has found a descriptor to watch; the next wait enables the notifier again or replaces
    // it.
    plclink::SetCanArrivalsClosing([this] {
        if (m_canArrivals)
            m_canArrivals->setEnabled(false);
    });
}

frmMain::~frmMain()
{
    // The callback captures this window and has to go before the window does.
    plclink::SetCanArrivalsClosing({});
    // Feedback installed by someone else in the meantime stays in place; only the window's own is
    // withdrawn, since m_feedback dies with it.
    if (&plclink::InstalledFeedback() == &m_feedback)
        plclink::InstallFeedback(nullptr);
}

void frmMain::buildButtons()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    // The stretch takes up the free height and pushes the button row to the bottom, clear of the
    // pictures painted above.
    column->addStretch();
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    for (const std::string_view name : controls::kCommandButtons) {
        // A string_view need not end in a null character, so the length goes along with the
        // pointer. The resulting text serves as both caption and object name.
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        auto* b = new QPushButton(text, central);
        b->setObjectName(text);
        row->addWidget(b);
        // Cancel is left out of this list, so setCommandButtonsEnabled(false) can lock the
        // commands while Cancel keeps its own state.
        m_commandButtons.push_back(b);
    }
    // The caption changes through setCancelCaption, but the click goes by the object name, so the
    // same handler runs whatever the button says.
    Cancel = new QPushButton("Exit", central);
    Cancel->setObjectName(controls::Cancel);
    row->addWidget(Cancel);
    // The central widget is already a child of the window, so the search finds the row's buttons
    // and Cancel. Push buttons added after this loop are not connected by it.
    for (QPushButton* b : findChildren<QPushButton*>())
        connect(b, &QPushButton::clicked, this,
                [this, b] { plclink::RunMainHandler(b->objectName().toStdString(), *this); });
    setCentralWidget(central);
}

void frmMain::buildMenus()
{
    // Held in a std::function captured by reference, so that the lambda can call itself for
    // submenus of any depth, as with Specials, Commands, Boot Commands.
    std::function<void(QMenu*, const std::vector<MenuItem>&)> addEntries = [&](QMenu* menu,
                                                                               const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
            if (!item.entries.empty()) {
                // Submenus are not entered in m_menuEntries, and neither are the top-level menus
                // below: setMenuChecked and setMenuVisible reach single entries and separators
                // only.
                QMenu* sub = menu->addMenu(item.caption);
                sub->setObjectName(item.name);
                addEntries(sub, item.entries);
                continue;
            }
            // Wrapping the dash in a std::string compares the characters; two const char pointers
            // would compare by address.
            QAction* action = item.caption == std::string("-") ? menu->addSeparator() : menu->addAction(item.caption);
            action->setObjectName(item.name);
            action->setCheckable(item.checkable);
            m_menuEntries[item.name] = action;
            connectHandler(action);
        }
    };
    for (const MenuItem& item : menuBarItems()) {
        QMenu* menu = menuBar()->addMenu(item.caption);
        menu->setObjectName(item.name);
        addEntries(menu, item.entries);
    }
    // The menu "&?" has no entries: choosing the menu itself acts.
    QAction* help = menuBar()->addAction("&?");
    // This action is not in m_menuEntries and has no object name, so its handler's name is given
    // directly.
    connect(help, &QAction::triggered, this, [this] { plclink::RunMainHandler(controls::mnuHelp, *this); });
}

// The handlers set the check marks themselves: the toolkit's own toggle on a click is undone first.
void frmMain::connectHandler(QAction* action)
{
    connect(action, &QAction::triggered, this, [this, action] {
        // Qt has already toggled the entry when triggered arrives. An unchecked entry is set back
        // to unchecked here, so the handler reads the state from before the click. setChecked does
        // not emit triggered, so this cannot call itself.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        plclink::RunMainHandler(action->objectName().toStdString(), *this);
    });
}

void frmMain::buildStatusBar()
{
    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName("sbStatusBar");
    sbStatusBar->setSizeGripEnabled(false);
    m_statusPanel = new StatusTextPanel(sbStatusBar);
    m_statusPanel->setObjectName("sbStatusBarPanel1");
    // The stretch factor of 1 gives the text panel all the width that the two fixed panels leave.
    sbStatusBar->addWidget(m_statusPanel, 1);
    m_counterPanel = new QFrame(sbStatusBar);
    m_counterPanel->setObjectName("sbStatusBarPanel2");
    m_counterPanel->setFixedWidth(kCounterPanelWidth);
    m_progressPanel = new QFrame(sbStatusBar);
    m_progressPanel->setObjectName("sbStatusBarPanel3");
    m_progressPanel->setFixedWidth(kProgressPanelWidth);
    sbStatusBar->addPermanentWidget(m_counterPanel);
    sbStatusBar->addPermanentWidget(m_progressPanel);
    // Both panels stay hidden, and take no room, until placeInStatusBar shows them.
    m_counterPanel->hide();
    m_progressPanel->hide();
    setStatusBar(sbStatusBar);

    // Counter and ProgressBar1 belong to no layout; they get their position when placeInStatusBar
    // moves them onto the status bar.
    Counter = new QLineEdit(centralWidget());
    Counter->setObjectName("Counter");
    Counter->setReadOnly(true);
    Counter->setFrame(false);
    Counter->setAlignment(Qt::AlignCenter);
    Counter->setFocusPolicy(Qt::NoFocus);
    ProgressBar1 = new QProgressBar(centralWidget());
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // Matches the initial 100 in m_progressMaximum.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
}

// Replaces the default made in the constructor. Load, closeEvent and the file methods dereference
// m_config unchecked, so null must not be passed; call this before Load if the start-up is to use
// it.
void frmMain::setStartUpConfig(std::unique_ptr<plclink::StartUpConfig> config) { m_config = std::move(config); }

std::optional<int> frmMain::Load(const std::vector<std::string>& arguments)
{
    // The feedback is looked up at each event, so the event goes to whichever one is installed at
    // that moment.
    m_ports.MSComm2().setOnComm(
        [this](int commEvent) { plclink::OnUsbCommEvent(&m_ports, plclink::InstalledFeedback(), commEvent); });
    plclink::app::CanSettingsWindow(); // holds the VCI driver object from the start
    return plclink::RunStartUp(*this, *m_config, arguments);
}

plclink::app::frmAbout& frmMain::about()
{
    // Made at first use and then kept, so the welcome and the menu's About share one window and
    // its state.
    if (!m_about)
        m_about = std::make_unique<plclink::app::frmAbout>();
    return *m_about;
}

plclink::app::frmClose& frmMain::goodBye()
{
    if (!m_goodBye)
        m_goodBye = std::make_unique<plclink::app::frmClose>();
    return *m_goodBye;
}

void frmMain::showWelcome()
{
    // The welcome is the About window without its OK button. closeWelcome has to show the button
    // again, or a later About would lack it.
    about().OkButton()->hide();
    about().show();
    plclink::CentreOnScreen(about());
}

void frmMain::closeWelcome()
{
    about().OkButton()->show();
    about().close();
}

void frmMain::showGoodBye()
{
    goodBye().show();
    plclink::CentreOnScreen(goodBye());
}

void frmMain::showMainWindow() { show(); }

bool frmMain::hasDisplay() const { return !plclink::app::RunsWithoutDisplay(); }

void frmMain::focusDownload()
{
    if (QPushButton* download = button(controls::Download); download->isEnabled())
        download->setFocus();
}

void frmMain::closeMainWindow() { close(); }

bool frmMain::chooseFile(const std::string& filter, const std::string& extension, bool save)
{
    return plclink::ShowFileDialog(this, filter, extension,
                                   save ? plclink::FileDialogMode::Save : plclink::FileDialogMode::Open);
}

void frmMain::showBinaryOptions() { plclink::ShowBinOptionsDialog(this); }
void frmMain::runCommandFile(const std::string& path) { m_config->runCommandFile(path); }
void frmMain::readConfigFile(const std::string& path) { m_config->readConfigFile(path); }
void frmMain::writeConfigFile(const std::string& path)
{
    // A returned text is the reason for a failure; an empty optional means the file was written.
    if (const std::optional<std::string> reason = m_config->writeConfigFile(path))
        plclink::InstalledFeedback().showWarning(path + " could not be written: " + *reason);
}
void frmMain::focusRun() { button(controls::Run)->setFocus(); }
void frmMain::showAbout() { about().show(); }

void frmMain::showInterfaceSettings(plclink::LinkInterface interface)
{
    switch (interface) {
    case plclink::ifRs232: plclink::ShowRs232Dialog(this); break;
    case plclink::ifUsb: plclink::ShowUsbDialog(this); break;
    case plclink::ifCan: plclink::app::ShowCanSettings(this); break;
    default: break;
    }
}

void frmMain::showDiagnosis(plclink::DiagnosisWindow diagnosis)
{
    using enum plclink::DiagnosisWindow;
    switch (diagnosis) {
    case Memory: plclink::diag::DoMemoryDump(this); break;
    case PlcInformation: plclink::diag::ShowPlcInformationWindow(this); break;
    case SystemData: plclink::diag::ShowSystemDataWindow(this); break;
    case SystemStatistic: plclink::diag::ShowSystemStatisticWindow(this); break;
    case Trace: {
        // The window is its parent, and WA_DeleteOnClose frees it when closed, so no pointer is
        // kept. Each call opens a further window.
        auto* trace = new frmTrace(this);
        trace->setAttribute(Qt::WA_DeleteOnClose);
        trace->Form_Load();
        trace->show();
        break;
    }
    case Breakpoints: {
        auto* breakpoints = new frmBreakList(this);
        breakpoints->setAttribute(Qt::WA_DeleteOnClose);
        breakpoints->show();
        break;
    }
    case SerTerminal: plclink::diag::ShowSerTerminalWindow(this, m_ports.MSComm1()); break;
    case ComDump: plclink::diag::ShowComDumpWindow(this); break;
    case FileSystem:
        plclink::diag::ShowFileSystemWindow(this, [this](const std::string& filter, const std::string& extension,
                                                         bool save) { return chooseFile(filter, extension, save); });
        break;
    }
}

void frmMain::showCodeCoverage(const std::string& listFile)
{
    plclink::diag::ListingWindow().ShowListFile(listFile, 0, true, 1);
}

void frmMain::showPasswordDialog() { plclink::ShowPasswordDialog(this); }
void frmMain::showFileOptions() { plclink::ShowFileOptionsDialog(this); }
void frmMain::sendBootCommand(const std::string& command) { plclink::RunBootCommand(this, command); }

void frmMain::unloadWindows()
{
    // Hidden windows are left alone, and this window is skipped because closing it here would lead
    // into closeEvent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, such as after minimising, keep the place the user has moved the window to.
    if (!m_placed) {
        m_placed = true;
        plclink::CentreOnScreen(*this);
    }
}

// The decoration: the background picture, an orange line under the menus and one over the status
// bar, the controller picture at the left and the transfer picture at the right.
void frmMain::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = centralWidget()->geometry();
    p.drawPixmap(area.topLeft(), plclink::app::MainBackground(area.size()));
    p.fillRect(QRect(0, area.top(), width(), 2), plclink::app::kLineColour);
    // QRect's bottom() is the last row inside the rectangle, so starting one above it covers the
    // area's last two rows: with top 22 and height 240, rows 260 and 261.
    p.fillRect(QRect(0, area.bottom() - 1, width(), 2), plclink::app::kLineColour);
    // Multiplies before dividing to keep whole-number precision: a height of 240 gives pictures
    // 144 pixels square. In an area 568 wide starting at 0, the controller picture then begins at
    // x = 16 and the transfer picture at 567 - 144 - 16 = 407.
    const int side = area.height() * 3 / 5;
    p.drawPixmap(area.left() + 16, area.top() + 10, plclink::app::ControllerPicture(side));
    p.drawPixmap(area.right() - side - 16, area.top() + 10, plclink::app::TransferPicture(side));
}

// Gives null for an unknown name; focusDownload and focusRun rely on their buttons being there.
QPushButton* frmMain::button(const QString& name) const { return findChild<QPushButton*>(name); }

QAction* frmMain::menuEntry(const QString& name) const
{
    const auto it = m_menuEntries.find(name.toStdString());
    // Returns null without a word, unlike knownMenuEntry, which reports the name.
    return it == m_menuEntries.end() ? nullptr : it->second;
}

const platform::Clock& frmMain::clock() const { return m_clock.clock(); }

// A wait wakes on the window's timers, serial input and a CAN message's arrival; the slow
// wake-up only serves the waits that watch the clock in whole seconds.
void frmMain::processEvents()
{
    watchCanArrivals();
    // A result above 0 is the number of milliseconds the clock ran ahead. There is nothing to
    // sleep for then: events already pending are handled first, the timers are moved up by that
    // time, and the caller can check its condition again.
    if (const std::uint32_t ahead = m_clock.pass({}); ahead > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        runTimersAhead(ahead);
        return;
    }
    // Without this, WaitForMoreEvents could sleep on while the caller is only waiting for the
    // clock. Starting it again restarts the 50 ms, so a quiet wait returns after about that long.
    m_wakeUp.start(kClockWatchWakeUpMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A timer run ahead was restarted with what it had left; once it fired it runs on at its own interval.
void frmMain::fire(plclink::MainTimer which, bool restart)
{
    QTimer& t = timer(which);
    // The enumerator's value is the index, so the MainTimer values must stay within 0 to 2.
    const int interval = static_cast<int>(m_intervals[static_cast<std::size_t>(which)]);
    // A timer started with 100 ms and moved up to 30 has interval() 30 when it fires, and goes
    // back to 100 here. With restart set, Qt has not fired it itself, so its count must begin anew
    // even if the interval matches. This comes before the tick so that a stop or a new start made
    // by the tick's handler stands.
    if (t.isActive() && (restart || t.interval() != interval))
        t.start(interval);
    switch (which) {
    case plclink::MainTimer::Timer1: plclink::OnTimer1Tick(); break;
    case plclink::MainTimer::Timer2: plclink::OnTimer2Tick(); break;
    case plclink::MainTimer::Timer3: plclink::OnTimer3Tick(); break;
    }
}

// The clock ran ahead by ms: every running timer comes that much nearer its tick.
void frmMain::runTimersAhead(std::uint32_t ms)
{
    for (const plclink::MainTimer which :
         {plclink::MainTimer::Timer1, plclink::MainTimer::Timer2, plclink::MainTimer::Timer3}) {
        QTimer& t = timer(which);
        // Asked for each timer in its turn, since the tick of an earlier one may have stopped or
        // started it.
        if (!t.isActive())
            continue;
        // remainingTime() can be negative, for instance when the timer is not running; that counts
        // as due now.
        const int left = std::max(t.remainingTime(), 0);
        // With ms = 200, a timer with 500 left is restarted with 300, and one with 200 left ticks
        // at once. A timer ticks at most once per call, even if ms spans several of its intervals.
        if (left > static_cast<int>(ms))
            t.start(left - static_cast<int>(ms));
        else
            fire(which, true);
    }
}

// Handles what is pending without sleeping, without moving the clock and without watching for CAN
// messages.
void frmMain::processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The descriptor stays readable while messages wait, so it is watched only from a wait on: a
// message that nobody takes wakes the window once, not over and over.
void frmMain::watchCanArrivals()
{
    const int descriptor = plclink::CanArrivalDescriptor();
    // A negative descriptor means there is nothing to watch, so the notifier goes as well.
    if (descriptor < 0) {
        m_canArrivals.reset();
        return;
    }
    // A notifier is bound to one descriptor for life, so a changed descriptor needs a new one.
    if (!m_canArrivals || m_canArrivals->socket() != descriptor) {
        m_canArrivals = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        // Switches itself off at the first message; the next processEvents enables it again.
        connect(m_canArrivals.get(), &QSocketNotifier::activated, this, [this] { m_canArrivals->setEnabled(false); });
    }
    m_canArrivals->setEnabled(true);
}

QTimer& frmMain::timer(plclink::MainTimer which)
{
    switch (which) {
    case plclink::MainTimer::Timer1: return Timer1;
    case plclink::MainTimer::Timer2: return Timer2;
    case plclink::MainTimer::Timer3: return Timer3;
    }
    // Reached for a value that no case names; the function has to return a reference to some
    // timer.
    return Timer3;
}

// Casts const away only to share the switch above; the result is const again, and nothing is
// changed.
const QTimer& frmMain::timer(plclink::MainTimer which) const { return const_cast<frmMain*>(this)->timer(which); }

void frmMain::startTimer(plclink::MainTimer which, std::uint32_t intervalMs)
{
    // Remembered because fire needs the full interval after runTimersAhead has shortened the
    // timer's own. Starting a running timer begins its count afresh.
    m_intervals[static_cast<std::size_t>(which)] = intervalMs;
    timer(which).start(static_cast<int>(intervalMs));
}
void frmMain::stopTimer(plclink::MainTimer which) { timer(which).stop(); }
bool frmMain::timerRunning(plclink::MainTimer which) const { return timer(which).isActive(); }

void frmMain::setStatusText(const std::string& text) { m_statusPanel->setText(QString::fromStdString(text)); }

void frmMain::setCommandButtonsEnabled(bool enabled)
{
    for (QPushButton* b : m_commandButtons)
        b->setEnabled(enabled);
}

void frmMain::setCancelEnabled(bool enabled) { Cancel->setEnabled(enabled); }
void frmMain::setCancelCaption(const std::string& caption) { Cancel->setText(QString::fromStdString(caption)); }

void frmMain::setProgressMaximum(float maximum)
{
    // The exact value is kept for progressMaximum(), as the bar takes whole numbers: 1000.4 is
    // returned as given, while the bar gets 1000. A maximum that rounds to 0 would turn the bar
    // into Qt's busy indicator.
    m_progressMaximum = maximum;
    ProgressBar1->setMaximum(static_cast<int>(std::lround(maximum)));
}

// QProgressBar ignores values outside its range, so the maximum has to be set before values that
// need it.
void frmMain::setProgressValue(float value) { ProgressBar1->setValue(static_cast<int>(std::lround(value))); }
void frmMain::setProgressVisible(bool visible) { ProgressBar1->setVisible(visible); }
void frmMain::setCounterText(const std::string& text) { Counter->setText(QString::fromStdString(text)); }
void frmMain::setCounterVisible(bool visible) { Counter->setVisible(visible); }

void frmMain::placeInStatusBar(plclink::StatusBarControl control)
{
    const bool counter = control == plclink::StatusBarControl::Counter;
    QFrame* panel = counter ? m_counterPanel : m_progressPanel;
    QWidget* widget = counter ? static_cast<QWidget*>(Counter) : static_cast<QWidget*>(ProgressBar1);
    panel->show();
    // Changing the parent hides a widget in Qt, so the control needs setCounterVisible or
    // setProgressVisible afterwards. A repeated call finds the same parent and changes nothing.
    widget->setParent(sbStatusBar);
    // Must be entered before fitToPanel, which looks the panel up with at() and would throw for an
    // unknown one.
    m_placedInPanels[panel] = widget;
    panel->installEventFilter(this);
    fitToPanel(panel);
}

// The controls sit on the status bar itself, over their panel, so they follow the panel's layout.
void frmMain::fitToPanel(QWidget* panel)
{
    QWidget* widget = m_placedInPanels.at(panel);
    // Before the bar is shown its height is not yet laid out, so the size hint stands in; the
    // panel's later move and resize events bring the real height.
    const int barHeight = sbStatusBar->isVisible() ? sbStatusBar->height() : sbStatusBar->sizeHint().height();
    // Panel and control are both children of the status bar, so the panel's x applies to the
    // control unchanged.
    widget->setGeometry(panel->x(), kPlacedTop, panel->width(), barHeight - kPlacedHeightLess);
    widget->raise();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
        auto* panel = static_cast<QWidget*>(watched);
        if (m_placedInPanels.contains(panel))
            fitToPanel(panel);
    }
    // The event is passed on as usual, so the panel still handles its own move or resize.
    return QMainWindow::eventFilter(watched, event);
}

// A name the window does not have is a caller's mistake: said on standard error, never passed over.
QAction* frmMain::knownMenuEntry(const std::string& entry, const char* operation) const
{
    const auto it = m_menuEntries.find(entry);
    if (it != m_menuEntries.end())
        return it->second;
    // The operation's name tells which call used the wrong entry. Names of menus and submenus end
    // up here too, as they are not in the map.
    qCritical("frmMain::%s: no menu entry named \"%s\"", operation, entry.c_str());
    return nullptr;
}

void frmMain::setMenuChecked(const std::string& entry, bool checked)
{
    if (QAction* action = knownMenuEntry(entry, "setMenuChecked"))
        action->setChecked(checked);
}

bool frmMain::menuChecked(const std::string& entry) const
{
    const QAction* action = knownMenuEntry(entry, "menuChecked");
    // An unknown entry counts as unchecked, after the message on standard error.
    return action && action->isChecked();
}

void frmMain::setMenuVisible(const std::string& entry, bool visible)
{
    if (QAction* action = knownMenuEntry(entry, "setMenuVisible"))
        action->setVisible(visible);
}

void frmMain::setToolTip(const std::string& control, const std::string& text)
{
    // The window's own buttons come first; another name is offered to the listing window, and only
    // if that declines it too is the name reported.
    if (QPushButton* b = button(QString::fromStdString(control)))
        b->setToolTip(QString::fromStdString(text));
    else if (!plclink::diag::SetListingToolTip(control, text))
        qCritical("frmMain::setToolTip: no button named \"%s\"", control.c_str());
}

// The program's title is the boxes' own, not the toolkit's display name: that one would be added to
// every window's caption ("DOWNLOAD  APP.H86 — DOWNLOAD").
int frmMain::messageBox(const std::string& text, int style, const std::string& title)
{
    return plclink::app::showMessageBox(this, text, style, title.empty() ? plclink::kAppTitle : title);
}

void frmMain::tellWithoutDisplay(const std::string& text) { plclink::app::WriteWithoutDisplay(text); }

void frmMain::tellProgressWithoutDisplay(const std::string& text, bool last)
{
    plclink::app::WriteProgressWithoutDisplay(text, last);
}

void frmMain::setBusyPointer(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // closeMainWindow() comes through here as well. When RunShutDown returns false, the event is
    // ignored and the window stays open.
    if (plclink::RunShutDown(*this, *m_config))
        event->accept();
    else
        event->ignore();
}
