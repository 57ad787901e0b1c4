/*
 * Builds the model, the data link, the query server, the timers and the pages in that order, then
 * lets three timers do the work. The request timer steps the link cycle, and blocks that the
 * socket receives pass through the model link into the model; the refresh timer posts events that
 * make the visible pages redraw; the sweep timer checks receive time-outs. The pages call back
 * into the form for passwords, commands and page changes. A start-up error sets a flag but does
 * not stop construction, so the later steps still find their objects. Teardown silences handlers
 * and timers before it frees what they use.
 */
#include "monitor/Formmain.h"

#include "monitor/core/link/CommandDelivery.h"
#include "monitor/core/link/ControllerCommand.h"
#include "monitor/core/link/ModelLink.h"
#include "monitor/core/link/QueryCommands.h"
#include "monitor/core/records/FreeSpace.h"
#include "monitor/core/records/StorageSettings.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/core/settings/MonitorPaths.h"
#include "monitor/core/settings/OperatorSettingsFile.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/net/QueryServer.h"
#include "monitor/net/TcpLinkSocket.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/base/MonitorPage.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/engineering/EngineeringMenu.h"
#include "qel/model/Qelmanager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

namespace monitor {

namespace {

const QString kCaption = QStringLiteral("Jom Монитор");
// The side of the list dialog that the pages' questions open over the form.
constexpr int kListSize = 400;
const QString kMissingIni = QStringLiteral("Не найден файл инициализации.Приложение будет закрыто.");

// The area belongs to its Qt parent, so the plain pointer that is returned needs no delete.
QWidget* makeArea(QWidget* parent, int top, int height)
{
    auto* area = new QWidget(parent);
    area->setGeometry(0, top, TfrmMain::kWidth, height);
    return area;
}

} // namespace

TfrmMain::TfrmMain(MonitorFiles files, SystemServices system, const ErrorBox& errorBox, LinkClock& clock,
                   QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_files(std::move(files)), m_system(system), m_linkClock(clock)
{
    // An empty program INI serves: each key has its default, and the model may lie elsewhere.
    if (const std::optional<std::string> fault = iniFileFault(m_files.programIni); fault && *fault != kEmptyIniFile)
        tellStartError(errorBox, QString::fromStdString(m_files.programIni + "\n" + *fault));

    setFixedSize(kWidth, kHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowTitle(kCaption);
    fillWithColor(*this, kColor);

    // The three areas tile the form's height without a gap: top 0 to 48, centre 48 to 704 (768 -
    // 48 - 64 = 656 high), bottom 704 to 768.
    m_pTop = makeArea(this, 0, 48);
    m_pBot = makeArea(this, kHeight - 64, 64);
    m_pCenter = makeArea(this, 48, kHeight - 48 - 64);

    FormCreate(errorBox);
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::tellStartError(const ErrorBox& errorBox, const QString& detail)
{
    // What is wrong where goes with the message, so the operator can mend it; standard error
    // gets it too, for whoever started the program without looking at its screen. One box: a
    // signal that ended the first must not find a second one open.
    const QString text = kMissingIni + QLatin1Char('\n') + detail;
    std::fprintf(stderr, "%s: %s\n", kCaption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // exchange sets the flag and hands back its old value: the first error finds false and goes on
    // to a box, a second finds true and leaves only its line on standard error.
    if (std::exchange(m_terminated, true))
        return;
    if (errorBox)
        errorBox(kCaption, text);
    else
        QMessageBox::critical(nullptr, kCaption, text);
}

// The order matters: the model's path must be resolved before the model loads, the link needs the
// model, the request timer needs the cycle's period, and ShowPage needs the pages. Notices are
// assigned from the model first and then added to by the link settings and the recording totals,
// so they are told only after all three.
void TfrmMain::FormCreate(const ErrorBox& errorBox)
{
    m_iniPath = QString::fromStdString(resolveModelFile(m_files));
    m_passwords = readPagePasswords(platform::IniFile(m_files.programIni));
    platform::IniFile model(m_iniPath.toStdString());
    LoadModel(model);
    m_notices = m_model->Notices();
    // Without a single parameter every display would show a value from nothing, and the link would
    // ask a server the model does not name: an empty model is as good as none.
    if (!m_terminated) {
        // Unlike the program INI, an empty model file is not excused here: any fault ends the
        // start. Skipped when the program INI has already failed, as one error is enough to tell.
        const std::optional<std::string> fault = iniFileFault(model.path());
        if (fault || m_model->Objects().empty()) {
            QStringList detail;
            if (!m_iniPath.isEmpty())
                detail << m_iniPath;
            detail << (fault ? QString::fromStdString(*fault)
                             : QStringLiteral("в файле нет ни одного параметра ([PARAM_1])"))
                   << QStringLiteral("путь взят из %1, [INI] PATH").arg(QString::fromStdString(m_files.settingsFile));
            tellStartError(errorBox, detail.join(QLatin1Char('\n')));
        }
    }
    SetupLink(model);
    records::ReadTotalRecords({m_files.settingsFile, m_files.programIni}, &m_notices);
    tellNotices(m_notices);
    SetupTimers();
    CreatePages();
    ShowPage(QString::fromUtf8(kStartPage));
    m_system.drives.setChangeHandler([this] { RefreshDrives(); });
}

// The recorded parameters are pointers into the model, so they are fetched after the INI is set
// and hold only as long as this model does.
void TfrmMain::LoadModel(const platform::IniFile& model)
{
    m_model = std::make_unique<qel::TQelManager>(m_linkClock.clock());
    m_model->Clear();
    m_model->SetIniFile(model.path());
    m_recorded = m_model->GetExtraParams(qel::epRecorded);
}

// Each object here refers to ones made before it: the socket's handlers to the model link, the
// cycle to both socket and model link. FormDestroy frees them in the opposite order.
void TfrmMain::SetupLink(const platform::IniFile& model)
{
    m_link = readLinkSettings(model, &m_notices);
    m_modelLink = std::make_unique<ModelLink>(*m_model);
    TCPClient1 = std::make_unique<TcpLinkSocket>(QString::fromStdString(m_link.address), m_link.port);
    // The handlers capture the model link as a plain pointer, so the socket must be destroyed
    // before it.
    TCPClient1->setReceiveHandler(
        [link = m_modelLink.get()](std::span<const std::uint8_t> block) { link->setData(block); });
    TCPClient1->setSendFailedHandler([link = m_modelLink.get()] { link->disablePdo(); });
    m_cycle = std::make_unique<LinkCycle>(*TCPClient1, *m_modelLink, m_link.requestMs);
    m_cycle->setChangeHandler([this](LinkChange change) { tellLinkChange(change); });
    // The cycle's steps must not come early, as a coarse timer may let them.
    tmrRequest.setTimerType(Qt::PreciseTimer);
    connect(&tmrRequest, &QTimer::timeout, this, &TfrmMain::tmrRequestTimer);
    // The recorded list and the local time are read when a query comes, not now, so an answer
    // carries the time of its own query.
    TCPJomSrv = std::make_unique<QueryServer>([this](std::string_view command) {
        return answerQuery(command, m_recorded, queryStamp(records::systemLocalClock()));
    });
    // A start that has failed opens no port, since the program is about to end.
    if (!m_terminated)
        listenForQueries();
}

void TfrmMain::listenForQueries()
{
    const QString address = QString::fromStdString(m_link.queryAddress);
    if (TCPJomSrv->listen(QHostAddress(address), m_link.queryPort))
        return;
    // The monitor runs on without its query server; the outside programs' operator must learn why,
    // on the screen as a recording fault is shown and on standard error.
    const QString why = TCPJomSrv->errorString();
    std::fprintf(stderr, "JomMonitor: сервер запросов не открыт на %s:%u: %s; монитор работает без него\n",
                 address.toLocal8Bit().constData(), unsigned(m_link.queryPort), why.toLocal8Bit().constData());
    const QString text = QStringLiteral("Сервер запросов не открыт на %1:%2: %3.\nМонитор работает без него.")
                             .arg(address)
                             .arg(m_link.queryPort)
                             .arg(why);
    // Once the form shows, so that the box opens over it.
    QTimer::singleShot(0, this, [this, text] {
        // The box lives on the heap and is shown without waiting, so the link and pages keep
        // running behind it; closing it deletes it. Since the form is the timer's context, no box
        // is made if the form has gone by then.
        auto* box = new TfrmMsg(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->ShowMessage(QStringLiteral("Сервер запросов"), text, 1, 0);
        box->move(mapToGlobal(rect().center()) - box->rect().center());
        box->show();
    });
}

void TfrmMain::tellLinkChange(LinkChange change)
{
    // Server and reason are put in by one arg call with two arguments, which fills both places in
    // a single pass, so a percent sign within the socket's error text is not taken for a place
    // mark.
    const QString server = QStringLiteral("%1:%2").arg(TCPClient1->host()).arg(TCPClient1->port());
    const QString why = TCPClient1->lastError().isEmpty() ? QString() : QStringLiteral(": ") + TCPClient1->lastError();
    QString text;
    switch (change) {
    case LinkChange::Unreachable:
        text = QStringLiteral("нет связи с сервером данных %1%2; значения показываются как «--»").arg(server, why);
        break;
    case LinkChange::Lost:
        text = QStringLiteral("связь с сервером данных %1 потеряна%2; значения показываются как «--»").arg(server, why);
        break;
    case LinkChange::Back: text = QStringLiteral("связь с сервером данных %1 восстановлена").arg(server); break;
    }
    std::fprintf(stderr, "JomMonitor: %s\n", text.toLocal8Bit().constData());
}

// Needs SetupLink to have run, as the first interval is the cycle's period. The clock gets the
// request pace last because its methods use the cycle, the socket and the timer without checking
// that they exist.
void TfrmMain::SetupTimers()
{
    tmrRequest.setInterval(static_cast<int>(m_cycle->period()));
    tmrRefresh.setInterval(static_cast<int>(m_link.refreshMs));
    connect(&tmrRefresh, &QTimer::timeout, this, &TfrmMain::tmrRefreshTimer);
    tmrRequest.start();
    tmrRefresh.start();
    // In place of an idle handler that never sleeps: one full round of the receive time-outs
    // every few milliseconds keeps every parameter checked while the thread still sleeps.
    m_tmrTimeouts.setInterval(kTimeoutSweepMs);
    connect(&m_tmrTimeouts, &QTimer::timeout, this, &TfrmMain::sweepTimeouts);
    m_tmrTimeouts.start();
    m_linkClock.follow(&m_requestPace);
}

void TfrmMain::CreatePages()
{
    // Pages are made in table order, which is also the order of PageCaptions and of refresh. An
    // entry without a maker has no page and is passed over.
    for (const PageEntry& page : pageTable()) {
        if (!page.make)
            continue;
        QWidget* parent = page.area == PageArea::Top ? m_pTop : page.area == PageArea::Bottom ? m_pBot : m_pCenter;
        std::unique_ptr<MonitorPage> p(page.make(*this, QString::fromUtf8(page.caption), parent));
        p->setVisible(page.visible);
        // The plain pointer stays good after the move below, which hands over ownership but leaves
        // the page where it is.
        if (auto* files = dynamic_cast<FileListPage*>(p.get()))
            SetFilePage(files);
        addPage(std::move(p));
    }
}

void TfrmMain::addPage(std::unique_ptr<MonitorPage> page) { m_pages.push_back(std::move(page)); }

std::vector<MonitorPage*> TfrmMain::pages() const
{
    std::vector<MonitorPage*> pages;
    for (const std::unique_ptr<MonitorPage>& p : m_pages)
        pages.push_back(p.get());
    return pages;
}

// Only pages whose parent is the centre area take part; those in the top and bottom areas stay as
// they are. A text that matches no caption hides every centre page and leaves the window title
// unchanged.
void TfrmMain::ShowPage(const QString& text)
{
    for (const std::unique_ptr<MonitorPage>& p : m_pages) {
        if (p->parentWidget() != m_pCenter)
            continue;
        if (p->caption() == text) {
            p->raise();
            p->show();
            setWindowTitle(text);
        } else {
            p->hide();
            p->lower();
        }
    }
}

QStringList TfrmMain::PageCaptions() const
{
    QStringList captions;
    for (const std::unique_ptr<MonitorPage>& p : m_pages)
        if (p->parentWidget() == m_pCenter)
            captions << p->caption();
    return captions;
}

// Searches all three areas, unlike ShowPage, and gives the first page with that caption, or null.
MonitorPage* TfrmMain::page(const QString& caption) const
{
    for (const std::unique_ptr<MonitorPage>& p : m_pages)
        if (p->caption() == caption)
            return p.get();
    return nullptr;
}

LinkStep TfrmMain::linkStep() const { return m_cycle->step(); }

void TfrmMain::tmrRequestTimer()
{
    m_cycle->tick();
    // A tick may change the cycle's period. Setting the interval of a running timer starts its
    // wait anew, so it is touched only when the value differs.
    const int period = static_cast<int>(m_cycle->period());
    if (tmrRequest.interval() != period)
        tmrRequest.setInterval(period);
}

// The first check on a fresh connection only sends; a link that exchanges runs on the wall.
bool TfrmMain::RequestPace::linkIdle() const
{
    return !m_form.m_cycle->exchanging() && !m_form.TCPClient1->connecting();
}

std::uint32_t TfrmMain::RequestPace::msToNextStep() const
{
    // remainingTime is -1 for a stopped timer; without the lower bound of 0 the cast would turn
    // that into 4294967295 ms.
    return static_cast<std::uint32_t>(std::max(m_form.tmrRequest.remainingTime(), 0));
}

// Runs the step that the timer would have run and then starts a whole new period, so that the same
// step does not come a second time when the old wait ends.
void TfrmMain::RequestPace::stepNow()
{
    m_form.tmrRequestTimer();
    m_form.tmrRequest.start(static_cast<int>(m_form.m_cycle->period()));
}

// The events are posted, not sent, so this returns at once and the drawing happens from the event
// loop, which also deletes the events. Hidden pages get none and so cost nothing.
void TfrmMain::tmrRefreshTimer()
{
    for (const std::unique_ptr<MonitorPage>& p : m_pages)
        if (p->isVisible())
            QCoreApplication::postEvent(p.get(), new QEvent(kRefreshEvent));
    if (m_unlockForm)
        QCoreApplication::postEvent(m_unlockForm, new QEvent(kRefreshEvent));
}

void TfrmMain::sweepTimeouts()
{
    // Update takes no index, so a round is one call for each object: with 200 parameters, 200
    // calls every 10 ms. An empty model gets none.
    for (std::size_t i = 0, n = m_model->Objects().size(); i < n; ++i)
        m_model->Update();
}

void TfrmMain::RefreshDrives()
{
    // Null when no file page was made, and again during teardown; a drive change then does
    // nothing.
    if (m_pFilePage)
        m_pFilePage->RebuildDriveList();
}

void TfrmMain::RefreshFilePage()
{
    if (m_pFilePage)
        m_pFilePage->RefreshIfShowing();
}

const records::FreeSpace& TfrmMain::freeSpace() const { return records::systemFreeSpace(); }

bool TfrmMain::askPagePassword(PagePassword which) { return AskPagePassword(m_passwords, which, *m_pCenter, this); }

bool TfrmMain::askEngineeringPassword() { return askPagePassword(PagePassword::Engineering); }

void TfrmMain::ShowPageAsked(const QString& text)
{
    const std::optional<PagePassword> guard = passwordGuarding(text.toStdString());
    if (guard) {
        // The pad stands over the page that shows, drawn as it is now: at start-up the first
        // refresh tick would come only once the pad is up.
        tmrRefreshTimer();
        // Delivers the refresh events just posted, to every receiver, and leaves events of other
        // types in the queue.
        QCoreApplication::sendPostedEvents(nullptr, kRefreshEvent);
        if (!askPagePassword(*guard))
            return;
    }
    ShowPage(text);
}

std::optional<std::size_t> TfrmMain::chooseFromList(const std::string& title, const std::vector<std::string>& items,
                                                    std::size_t preselected)
{
    TfrmList list(this);
    list.resize(kListSize, kListSize);
    list.move(mapToGlobal(rect().center()) - list.rect().center());
    // A preselection past the end means no selection: with 3 items, 2 marks the last one and 3
    // becomes -1.
    list.InitList(QString::fromStdString(title), items, preselected < items.size() ? int(preselected) : -1);
    // Both must hold for a choice: the dialog was closed with 1 and an item is selected. Otherwise
    // the caller gets no value, which differs from choosing item 0.
    if (list.ShowModal() != 1 || list.m_ItemIndex < 0)
        return std::nullopt;
    return std::size_t(list.m_ItemIndex);
}

bool TfrmMain::PowerOff()
{
    return told(m_system.system.powerOff(), QStringLiteral("Выключение"),
                QStringLiteral("Не удалось выключить компьютер"));
}

bool TfrmMain::Reboot()
{
    return told(m_system.system.restart(), QStringLiteral("Перезагрузка"),
                QStringLiteral("Не удалось перезагрузить компьютер"));
}

// Passes success through silently. On failure it waits in a modal box centred on the form, so the
// caller gets false only after the operator has closed it.
bool TfrmMain::told(const platform::SystemResult& result, const QString& caption, const QString& text)
{
    if (result.ok())
        return true;
    TfrmMsg box(this);
    box.setGeometry(x() + (width() - TfrmMsg::kWidth) / 2, y() + (height() - TfrmMsg::kHeight) / 2, TfrmMsg::kWidth,
                    TfrmMsg::kHeight);
    box.ShowMessage(caption, text + QStringLiteral(":\n") + QString::fromStdString(result.error), 0, 0);
    box.ShowModal();
    return false;
}

// The script's path is looked up in the program INI at each call instead of being kept from
// start-up.
void TfrmMain::StartWlan()
{
    RunHidden(
        QString::fromStdString(MonitorPaths::fromProgramIni(platform::IniFile(m_files.programIni)).startWlanBatch()));
}

bool TfrmMain::SendCommandNow()
{
    // The wait repeatedly needs the write pushed along: the callback hands due writes to the
    // socket and reports whether they were flushed, since the request timer may not fire while
    // this call holds the thread.
    const bool sent = awaitCommandSent(
        *m_model,
        [this] {
            m_cycle->sendDueWrites();
            return TCPClient1->flushWrites();
        },
        m_linkClock.clock());
    // An unsent command is taken back out of the model, so that a later link step does not carry
    // out what the caller was told had failed.
    if (!sent)
        withdrawControllerCommand(*m_model);
    return sent;
}

// The script is started first, because quit ends the event loop and with it the program; quit
// itself returns, so the caller still runs to its end.
void TfrmMain::EndProgram()
{
    const std::string script = MonitorPaths::fromProgramIni(platform::IniFile(m_files.programIni)).startWinBatch();
    // The program ends whether the script could start or not.
    static_cast<void>(m_system.system.startProgram(script, {}));
    QCoreApplication::quit();
}

// The socket is gone before the pages during teardown, so a page that asks then gets false.
bool TfrmMain::linkConnected() const { return TCPClient1 && TCPClient1->isConnected(); }

void TfrmMain::RunHidden(const QString& path)
{
    // Whether it started is not the operator's concern here.
    static_cast<void>(m_system.system.startProgram(path.toStdString(), {}));
}

void TfrmMain::FormDestroy()
{
    // The drive service and the clock come from outside and may outlive the form; both hold a way
    // back into it, which must be cut before anything is freed.
    m_system.drives.setChangeHandler({});
    m_linkClock.follow(nullptr);
    tmrRequest.stop();
    tmrRefresh.stop();
    m_tmrTimeouts.stop();
    // The link and the pages point into the model, so they go first.
    m_cycle.reset();
    TCPClient1.reset();
    m_modelLink.reset();
    // Cleared before the pages are deleted, so that a refresh called meanwhile does not reach a
    // dead file page.
    m_pFilePage = nullptr;
    // The pages also have Qt parents, but a deleted widget leaves its parent's child list, so the
    // areas do not delete them again.
    m_pages.clear();
    m_recorded.clear();
    m_model.reset();
}

} // namespace monitor
