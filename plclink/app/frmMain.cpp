#include "plclink/app/frmMain.h"

#include "plclink/app/frmCan.h"
#include "plclink/app/frmListing.h"
#include "plclink/app/Pictures.h"
#include "plclink/app/QtMessageBox.h"
#include "plclink/app/Screens.h"
#include "plclink/app/lifecycle/Lifecycle.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/serial/SerialLink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

namespace controls = plclink::controls;

// Sizes from the window's layout in twips, at 15 twips a pixel (96 dots per inch).
constexpr int kWindowWidth = 8520 / 15;
constexpr int kWindowHeight = 4245 / 15;
constexpr int kCounterPanelWidth = 80;
constexpr int kProgressPanelWidth = 160;
constexpr int kPlacedTop = 60 / 15;
constexpr int kPlacedHeightLess = 90 / 15;

struct MenuEntry {
    const char* name;
    const char* caption;  // "-" makes a separator
    bool checkable;
};

struct MenuDefinition {
    const char* name;
    const char* caption;
    std::vector<MenuEntry> entries;
    const char* submenuName = nullptr;  // entries of a submenu "&Commands" come first
    const char* submenuCaption = nullptr;
    std::vector<MenuEntry> submenuEntries = {};
};

const std::vector<MenuDefinition>& menuDefinitions()
{
    static const std::vector<MenuDefinition> menus = {
        {controls::mnuFile, "&File",
         {{controls::mnuBar1, "-", false},
          {controls::mnuFileSystem, "File System", false},
          {controls::mnuLgToTxt, "LG to TXT", false},
          {controls::mnubar3, "-", false},
          {controls::mnuExit, "&Exit", false}}},
        {controls::mnuInterface, "&Interface",
         {{controls::mnuRS232, "&RS232", true}, {controls::mnuUSB, "&USB", true}, {controls::mnuCAN, "&CAN", true}}},
        {controls::mnuProtocol, "&Protocol",
         {{controls::mnuProtSystem1, "Vorplex V2.1", true},
          {controls::mnuProtSystem2, "CoDeSys V2.3 C167", true},
          {controls::mnuProtSystem3, "CoDeSys V2.3 Tricore", true},
          {controls::mnubar4, "-", false},
          {controls::mnuProtSystem3m, "Connect Standard Controller", true},
          {controls::mnuProtSystem3s, "Connect Extended Controller", true},
          {controls::mnubar5, "-", false},
          {controls::mnuBootstrap, "&Bootstrap", true},
          {controls::mnuBootstrapAuto, "Bootstrap (Auto)", true}}},
        {controls::mnuSafety, "&Safety",
         {{controls::mnuWithCRC, "With CRC", true}, {controls::mnuNoCRC, "No CRC", true}}},
        {controls::mnuOptions, "&Options",
         {{controls::mnuH86LineLen, "32 Bytes H86 Record Length", true},
          {controls::mnuMemorySettings, "Memory Settings", false},
          {controls::mnuShowCommands, "Show Command Processing (.TXT)", true},
          {controls::mnuAskBeforeDownload, "Ask before download", true},
          {controls::mnuToolTips, "Tool Tips", true},
          {controls::mnuWelcomeGoodBye, "Welcome / Good-Bye", true}}},
        {controls::mnuSpecials, "Specials",
         {{controls::mnuTargetId, "Target Id", false},
          {controls::mnuSystemData, "System Data", false},
          {controls::mnuSystemStatistic, "System Statistic", false},
          {controls::mnuSerTerminal, "RS232 Terminal", false},
          {controls::mnuComDump, "RS232 Dump", false},
          {controls::mnuTrace, "Trace", false},
          {controls::mnuBreakpoint, "Breakpoints", false},
          {controls::mnuCodeCoverage, "Code Coverage", false}},
         controls::mnuCommands, "&Commands",
         {{controls::mnuBar10, "-", false},
          {controls::mnuGotoBootloader, "Goto Bootloader", false},
          {controls::mnuGotoBootstrapLoader, "Goto Bootstrap Loader", false},
          {controls::mnuGotoRuntimeSystem, "Goto Runtime System", false}}},
    };
    return menus;
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("frmMain");
    setWindowTitle(plclink::kAppTitle);
    setFixedSize(kWindowWidth, kWindowHeight);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    m_config = std::make_unique<plclink::StartUpConfig>();

    for (QTimer* t : {&Timer1, &Timer2, &Timer3})
        t->setTimerType(Qt::PreciseTimer);
    Timer1.setObjectName("Timer1");
    Timer2.setObjectName("Timer2");
    Timer3.setObjectName("Timer3");
    connect(&Timer1, &QTimer::timeout, this, [] { plclink::OnTimer1Tick(); });
    connect(&Timer2, &QTimer::timeout, this, [] { plclink::OnTimer2Tick(); });
    connect(&Timer3, &QTimer::timeout, this, [] { plclink::OnTimer3Tick(); });
    m_wakeUp.setSingleShot(true);
    m_wakeUp.setTimerType(Qt::PreciseTimer);

    buildMenus();
    buildButtons();
    buildStatusBar();
    plclink::SetMainWindow(this);
    plclink::SetCanArrivalsClosing([this] {
        if (m_canArrivals)
            m_canArrivals->setEnabled(false);
    });
}

frmMain::~frmMain()
{
    plclink::SetCanArrivalsClosing({});
    if (plclink::MainEventLoop() == this)
        plclink::SetMainWindow(nullptr);
}

void frmMain::buildButtons()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->addStretch();
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    for (const std::string_view name : controls::kCommandButtons) {
        const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        auto* b = new QPushButton(text, central);
        b->setObjectName(text);
        row->addWidget(b);
        m_commandButtons.push_back(b);
    }
    Cancel = new QPushButton("Exit", central);
    Cancel->setObjectName(controls::Cancel);
    row->addWidget(Cancel);
    connect(Cancel, &QPushButton::clicked, this, [this] {
        if (plclink::gBusy)
            plclink::gCancel = true;
        else
            close();
    });
    setCentralWidget(central);
}

void frmMain::buildMenus()
{
    auto addEntries = [this](QMenu* menu, const std::vector<MenuEntry>& entries) {
        for (const MenuEntry& e : entries) {
            QAction* action = e.caption == std::string("-") ? menu->addSeparator() : menu->addAction(e.caption);
            action->setObjectName(e.name);
            action->setCheckable(e.checkable);
            m_menuEntries[e.name] = action;
        }
    };
    for (const MenuDefinition& d : menuDefinitions()) {
        QMenu* menu = menuBar()->addMenu(d.caption);
        menu->setObjectName(d.name);
        if (d.submenuName) {
            QMenu* sub = menu->addMenu(d.submenuCaption);
            sub->setObjectName(d.submenuName);
            addEntries(sub, d.submenuEntries);
        }
        addEntries(menu, d.entries);
    }
    QAction* help = menuBar()->addAction("&?");
    connect(help, &QAction::triggered, this, [this] {
        if (!plclink::gBusy)
            about().show();
    });
    connect(m_menuEntries.at(controls::mnuExit), &QAction::triggered, this, [this] {
        plclink::gCancel = true;
        if (!plclink::gBusy)
            close();
    });
}

void frmMain::buildStatusBar()
{
    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName("sbStatusBar");
    sbStatusBar->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(sbStatusBar);
    m_statusPanel->setObjectName("sbStatusBarPanel1");
    sbStatusBar->addWidget(m_statusPanel, 1);
    m_counterPanel = new QFrame(sbStatusBar);
    m_counterPanel->setObjectName("sbStatusBarPanel2");
    m_counterPanel->setFixedWidth(kCounterPanelWidth);
    m_progressPanel = new QFrame(sbStatusBar);
    m_progressPanel->setObjectName("sbStatusBarPanel3");
    m_progressPanel->setFixedWidth(kProgressPanelWidth);
    sbStatusBar->addPermanentWidget(m_counterPanel);
    sbStatusBar->addPermanentWidget(m_progressPanel);
    m_counterPanel->hide();
    m_progressPanel->hide();
    setStatusBar(sbStatusBar);

    Counter = new QLineEdit(centralWidget());
    Counter->setObjectName("Counter");
    Counter->setReadOnly(true);
    Counter->setFrame(false);
    Counter->setAlignment(Qt::AlignCenter);
    Counter->setFocusPolicy(Qt::NoFocus);
    ProgressBar1 = new QProgressBar(centralWidget());
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->hide();
}

void frmMain::setStartUpConfig(std::unique_ptr<plclink::StartUpConfig> config) { m_config = std::move(config); }

std::optional<int> frmMain::Load(const std::vector<std::string>& arguments)
{
    QApplication::setApplicationDisplayName(plclink::kAppTitle);
    m_comm2.setOnComm(plclink::OnUsbCommEvent);
    plclink::app::CanSettingsWindow();  // holds the VCI driver object from the start
    return plclink::RunStartUp(*this, *m_config, arguments);
}

plclink::app::frmAbout& frmMain::about()
{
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
    about().OkButton()->hide();
    about().show();
    plclink::app::CentreOnScreen(about());
}

void frmMain::closeWelcome()
{
    about().OkButton()->show();
    about().close();
}

void frmMain::showGoodBye()
{
    goodBye().show();
    plclink::app::CentreOnScreen(goodBye());
}

void frmMain::showMainWindow() { show(); }

void frmMain::focusDownload()
{
    if (QPushButton* download = button(controls::Download); download->isEnabled())
        download->setFocus();
}

void frmMain::closeMainWindow() { close(); }

void frmMain::unloadWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        plclink::app::CentreOnScreen(*this);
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
    p.fillRect(QRect(0, area.bottom() - 1, width(), 2), plclink::app::kLineColour);
    const int side = area.height() * 3 / 5;
    p.drawPixmap(area.left() + 16, area.top() + 10, plclink::app::ControllerPicture(side));
    p.drawPixmap(area.right() - side - 16, area.top() + 10, plclink::app::TransferPicture(side));
}

QPushButton* frmMain::button(const QString& name) const { return findChild<QPushButton*>(name); }

QAction* frmMain::menuEntry(const QString& name) const
{
    const auto it = m_menuEntries.find(name.toStdString());
    return it == m_menuEntries.end() ? nullptr : it->second;
}

const platform::Clock& frmMain::clock() const { return platform::systemClock(); }

// A wait wakes on the window's timers, serial input and a CAN message's arrival; the slow
// wake-up only serves the waits that watch the clock in whole seconds.
void frmMain::processEvents()
{
    watchCanArrivals();
    m_wakeUp.start(kClockWatchWakeUpMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void frmMain::processPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The descriptor stays readable while messages wait, so it is watched only from a wait on: a
// message that nobody takes wakes the window once, not over and over.
void frmMain::watchCanArrivals()
{
    const int descriptor = plclink::CanArrivalDescriptor();
    if (descriptor < 0) {
        m_canArrivals.reset();
        return;
    }
    if (!m_canArrivals || m_canArrivals->socket() != descriptor) {
        m_canArrivals = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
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
    return Timer3;
}

const QTimer& frmMain::timer(plclink::MainTimer which) const { return const_cast<frmMain*>(this)->timer(which); }

void frmMain::startTimer(plclink::MainTimer which, std::uint32_t intervalMs) { timer(which).start(static_cast<int>(intervalMs)); }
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
    m_progressMaximum = maximum;
    ProgressBar1->setMaximum(static_cast<int>(std::lround(maximum)));
}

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
    widget->setParent(sbStatusBar);
    m_placedInPanels[panel] = widget;
    panel->installEventFilter(this);
    fitToPanel(panel);
}

// The controls sit on the status bar itself, over their panel, so they follow the panel's layout.
void frmMain::fitToPanel(QWidget* panel)
{
    QWidget* widget = m_placedInPanels.at(panel);
    const int barHeight = sbStatusBar->isVisible() ? sbStatusBar->height() : sbStatusBar->sizeHint().height();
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
    return QMainWindow::eventFilter(watched, event);
}

// A name the window does not have is a caller's mistake: said on standard error, never passed over.
QAction* frmMain::knownMenuEntry(const std::string& entry, const char* operation) const
{
    const auto it = m_menuEntries.find(entry);
    if (it != m_menuEntries.end())
        return it->second;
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
    return action && action->isChecked();
}

void frmMain::setMenuVisible(const std::string& entry, bool visible)
{
    if (QAction* action = knownMenuEntry(entry, "setMenuVisible"))
        action->setVisible(visible);
}

void frmMain::setToolTip(const std::string& control, const std::string& text)
{
    if (QPushButton* b = button(QString::fromStdString(control)))
        b->setToolTip(QString::fromStdString(text));
    else if (!plclink::app::SetListingToolTip(control, text))
        qCritical("frmMain::setToolTip: no button named \"%s\"", control.c_str());
}

int frmMain::messageBox(const std::string& text, int style, const std::string& title)
{
    return plclink::app::showMessageBox(this, text, style, title);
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
    if (plclink::RunShutDown(*this, *m_config))
        event->accept();
    else
        event->ignore();
}
