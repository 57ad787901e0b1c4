#include "server/Formmain.h"

#include "server/Formabout.h"
#include "server/NoticeBox.h"
#include "server/QelMsgListModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace server {

namespace {

// The bottom panel's height while its notices fit in it.
constexpr int kStatusPanelHeight = 55;

QIcon trayPicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x30, 0x90, 0xE0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(2, 2, 28, 28);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pm);
}

QWidget* tableHalf(const QString& header, QTableView* view, QWidget* parent)
{
    auto* half = new QWidget(parent);
    auto* layout = new QVBoxLayout(half);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title = new QLabel(header, half);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("background: grey; color: white; padding: 3px;"));
    layout->addWidget(title);
    layout->addWidget(view);
    return half;
}

void setUpList(QTableView* view, QAbstractItemModel* model, bool lastFills)
{
    view->setModel(model);
    view->setShowGrid(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6); // list rows
    // The key's columns: server, service and device 75 pixels, parameter 65, each widened to its
    // header's text where the font in use needs more; the value's column follows them.
    constexpr std::array<int, 4> kWidths{75, 75, 75, 65};
    for (int c = 0; c < static_cast<int>(kWidths.size()); ++c) {
        const int needed = view->horizontalHeader()->sectionSizeHint(c);
        view->setColumnWidth(c, std::max(kWidths[static_cast<std::size_t>(c)], needed));
    }
    view->horizontalHeader()->setStretchLastSection(lastFills);
}

} // namespace

UserMessage DefaultUserMessage()
{
    return [](QMessageBox::Icon icon, const QString& text) { ShowServerBox(icon, QStringLiteral("QELСервер"), text); };
}

TfrmMain::TfrmMain(const std::string& iniPath, ServiceFactory factory, UserMessage tellUser, QWidget* parent)
    : QMainWindow(parent),
      m_tellUser(std::move(tellUser)),
      m_engine(std::make_unique<ServerEngine>(iniPath, std::move(factory))),
      m_iniPath(iniPath)
{
    setWindowTitle(QStringLiteral("QELСервер"));
    BuildActions();
    BuildWindow();
    BuildTray();

    // One reading for the lock and the start: the lock is of the port the server listens on.
    const ServerConfig config = ReadServerConfig(iniPath);
    const InstanceCheck check = CheckSingleInstance(config, m_lock);
    m_startResult = check.result;
    // Told without a box, which would keep a program that is not to run waiting for a click.
    if (m_startResult == InstanceCheck::Result::AlreadyRunning)
        TellOnStandardError(kAlreadyRunningText);
    if (!check.fault.empty())
        TellOnStandardError(check.fault);
    if (m_startResult != InstanceCheck::Result::Started) {
        aExit->trigger();
        return;
    }
    StartFrom(config);
    // Only a user at a screen could open the window; without one there is nobody to tell.
    if (OnScreen() && !QSystemTrayIcon::isSystemTrayAvailable())
        std::fprintf(stderr, "QelServer: нет области уведомлений, и меню значка не откроет окно "
                             "(--show открывает его при запуске, если [SERVER] SHOW=1)\n");
}

TfrmMain::~TfrmMain()
{
    tmrRefresh.stop();
    aStop->trigger();
    m_engine.reset();
}

void TfrmMain::StartFrom(const ServerConfig& config)
{
    // A file that cannot be read, or a port whose lock another server holds, starts nothing; a PORT
    // that holds no port number starts a server that tells it cannot listen.
    const InstanceCheck check = CheckSingleInstance(config, m_lock);
    if (check.result != InstanceCheck::Result::Started && check.result != InstanceCheck::Result::NoPort) {
        const std::string why =
            check.result == InstanceCheck::Result::AlreadyRunning ? kAlreadyRunningText : check.fault;
        TellUser(QMessageBox::Critical, why + "; сервер не запущен");
        return;
    }
    const ServerSettings settings = m_engine->StartServer(config);
    aShowMainForm->setEnabled(settings.Show);
    aStart->setEnabled(false);
    aStop->setEnabled(true);
    // Shown as an error that ends a start; the services run on, and "Стоп", "Старт" tries again.
    if (!m_engine->ListenError().empty())
        TellUser(QMessageBox::Critical, m_engine->ListenError());
}

void TfrmMain::TellUser(QMessageBox::Icon icon, const std::string& text)
{
    TellOnStandardError(text);
    m_tellUser(icon, QString::fromStdString(text));
}

void TfrmMain::BuildActions()
{
    aStart = new QAction(QStringLiteral("Старт"), this);
    aStop = new QAction(QStringLiteral("Стоп"), this);
    aStop->setEnabled(false);
    aPdoClear = new QAction(QStringLiteral("Очистить PDO"), this);
    aSdoClear = new QAction(QStringLiteral("Очистить SDO"), this);
    aShowMainForm = new QAction(QStringLiteral("Открыть"), this);
    aShowMainForm->setEnabled(false);
    aExit = new QAction(QStringLiteral("Выход"), this);
    aAbout = new QAction(QStringLiteral("О программе..."), this);

    connect(aStart, &QAction::triggered, this, [this] { StartFrom(ReadServerConfig(m_iniPath)); });
    connect(aStop, &QAction::triggered, this, [this] {
        aStart->setEnabled(true);
        aStop->setEnabled(false);
        m_engine->StopServer();
    });
    connect(aPdoClear, &QAction::triggered, this, [this] { m_engine->Tables().ClearPdo(); });
    connect(aSdoClear, &QAction::triggered, this, [this] { m_engine->Tables().ClearSdo(); });
    connect(aShowMainForm, &QAction::triggered, this, [this] {
        show();
        raise();
        m_Shown = true;
        Refresh();
    });
    connect(aExit, &QAction::triggered, this, [this] {
        if (m_tray)
            m_tray->hide();
        m_Exiting = true;
        // exit, not quit: a quit can be refused by a window that will not close.
        QCoreApplication::exit(0);
    });
    connect(aAbout, &QAction::triggered, this, [this] {
        TfrmAbout about(this);
        about.exec();
    });
}

void TfrmMain::BuildWindow()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->addAction(aStart);
    file->addAction(aStop);
    // "Выход" lives in the tray menu; without a tray the window is the only way to it.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        file->addSeparator();
        file->addAction(aExit);
    }
    QMenu* tables = menuBar()->addMenu(QStringLiteral("Данные"));
    tables->addAction(aPdoClear);
    tables->addAction(aSdoClear);
    menuBar()->addMenu(QStringLiteral("?"))->addAction(aAbout);

    auto* centre = new QWidget(this);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    m_halves = new QSplitter(Qt::Horizontal, centre);
    lvPdo = new QTableView(m_halves);
    lvSdo = new QTableView(m_halves);
    m_pdoModel = new QelMsgListModel(m_engine->Tables().PdoData(), this);
    m_sdoModel = new QelMsgListModel(m_engine->Tables().SdoData(), this);
    setUpList(lvPdo, m_pdoModel, true);
    setUpList(lvSdo, m_sdoModel, false);
    m_halves->addWidget(tableHalf(QStringLiteral("Данные от сервисов (PDO)"), lvPdo, m_halves));
    m_halves->addWidget(tableHalf(QStringLiteral("Данные от клиентов (SDO)"), lvSdo, m_halves));
    layout->addWidget(m_halves);
    m_statusPanel = new QScrollArea(centre);
    m_statusPanel->setFrameShape(QFrame::NoFrame);
    m_statusPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statusPanel->setWidgetResizable(true);
    lblStatus = new QLabel(m_statusPanel);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblStatus->setWordWrap(true);
    lblStatus->setContentsMargins(6, 0, 6, 0);
    m_statusPanel->setWidget(lblStatus);
    m_statusPanel->setFixedHeight(kStatusPanelHeight);
    layout->addWidget(m_statusPanel);
    setCentralWidget(centre);
    resize(900, 420 + menuBar()->sizeHint().height());

    tmrRefresh.setInterval(300);
    connect(&tmrRefresh, &QTimer::timeout, this, &TfrmMain::Refresh);
    tmrRefresh.start();
}

void TfrmMain::BuildTray()
{
    auto* menu = new QMenu(this);
    menu->addAction(aShowMainForm);
    menu->addSeparator();
    menu->addAction(aStart);
    menu->addAction(aStop);
    menu->addSeparator();
    menu->addAction(aAbout);
    menu->addSeparator();
    menu->addAction(aExit);
    m_tray = new QSystemTrayIcon(trayPicture(), this);
    m_tray->setToolTip(QStringLiteral("QELСервер"));
    m_tray->setContextMenu(menu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

void TfrmMain::Refresh()
{
    if (!m_Shown)
        return;
    m_pdoModel->refresh();
    m_sdoModel->refresh();
    QStringList status;
    for (const std::string& line : m_engine->StatusLines())
        status << QString::fromStdString(line);
    lblStatus->setText(status.join(QLatin1Char('\n')));
    FitStatusPanel();
}

void TfrmMain::FitStatusPanel()
{
    // Every notice whole: the panel grows with its lines, up to a third of the window, and
    // scrolls beyond.
    const int needed = lblStatus->heightForWidth(m_statusPanel->viewport()->width());
    m_statusPanel->setFixedHeight(std::clamp(needed, kStatusPanelHeight, std::max(kStatusPanelHeight, height() / 3)));
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (m_Exiting) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
    m_Shown = false;
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    const int half = width() / 2;
    m_halves->setSizes({half, width() - half});
    FitStatusPanel();
}

} // namespace server
