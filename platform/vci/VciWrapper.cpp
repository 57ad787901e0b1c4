/*
 * Passes board, queue and transmit calls on to the VCI library, narrowing the arguments and
 * handing results back through the last one, and turns arrivals on the bus into a receive event. A
 * receive queue is noted when it is configured and becomes watched when its board starts. From
 * then on a socket notifier on the board's arrival descriptor leads to poll(), which calls the
 * handler for each watched queue that holds messages. The notifiers and a retry timer take turns
 * in waking poll(), depending on whether the handler left messages unread.
 */
#include "platform/vci/VciWrapper.h"

#include "platform/vci/VciLibrary.h"

#include <algorithm>

namespace vci {

namespace {
constexpr int kUnreadRetryMs = 1;
}

// The timer is single-shot, so each retry is armed by a poll() that ended with messages unread,
// and the retries stop by themselves once the queues are read empty.
VCIWrapper::VCIWrapper()
{
    m_unreadRetry.setSingleShot(true);
    m_unreadRetry.setInterval(kUnreadRetryMs);
    QObject::connect(&m_unreadRetry, &QTimer::timeout, [this] { poll(); });
}

VCIWrapper::~VCIWrapper()
{
    // The notifiers go before the boards are closed, since each of them watches a descriptor that
    // belongs to a board.
    m_arrivals.clear();
    for (std::int32_t board : m_boards)
        VCI_CancelBoard(board);
}

void VCIWrapper::OpenBoard(std::int32_t boardType, std::int32_t base, std::uint8_t irq, std::int32_t& boardHandle)
{
    // Checked before the cast to 16 bits, which would turn 65536 into 0 and open board type 0.
    if (boardType < 0 || boardType >= kBoardTypes) {
        boardHandle = VCI_PARA_ERR;
        return;
    }
    boardHandle = VCI_PrepareBoardMsg(static_cast<std::uint16_t>(boardType), static_cast<std::uint16_t>(base), irq,
                                      nullptr, nullptr, nullptr, nullptr);
    // Only a real handle is noted, so the destructor cancels no board that failed to open.
    if (boardHandle >= 0)
        m_boards.push_back(boardHandle);
}

void VCIWrapper::OpenBoard2(std::int32_t boardType, std::int32_t, const std::string&, std::int32_t& boardHandle)
{
    // Network boards take the same path, so the range check and the note for the destructor hold
    // for them too.
    OpenBoard(boardType, 0, 0, boardHandle);
}

void VCIWrapper::InitCan(std::int32_t board, std::int32_t canNo, std::int32_t bt0, std::int32_t bt1, std::int32_t mode,
                         std::int32_t& result)
{
    result = VCI_InitCan(board, static_cast<std::uint8_t>(canNo), static_cast<std::uint8_t>(bt0),
                         static_cast<std::uint8_t>(bt1), static_cast<std::uint8_t>(mode));
}

void VCIWrapper::ConfigQueue(std::int32_t board, std::int32_t canNo, std::int32_t queueType, std::int32_t size,
                             std::int32_t limit, std::int32_t time, std::int32_t tsResolution,
                             std::int32_t& queueHandle)
{
    std::uint16_t handle = 0;
    const std::int32_t result =
        VCI_ConfigQueue(board, static_cast<std::uint8_t>(canNo), static_cast<std::uint8_t>(queueType),
                        static_cast<std::uint16_t>(size), static_cast<std::uint16_t>(limit),
                        static_cast<std::uint16_t>(time), static_cast<std::uint16_t>(tsResolution), &handle);
    // One output carries both outcomes: a negative value is the library's error, anything else the
    // handle. The handle is 16 bits wide, so it cannot turn negative when widened.
    queueHandle = result < 0 ? result : handle;
    if (result >= 0 && queueType == VCI_RX_QUE)
        m_configured.emplace_back(board, handle);
}

void VCIWrapper::AssignRxQueObj(std::int32_t board, std::int32_t queue, std::int32_t mode, std::int32_t code,
                                std::int32_t mask, std::int32_t& result)
{
    result = VCI_AssignRxQueObj(board, static_cast<std::uint16_t>(queue), static_cast<std::uint8_t>(mode),
                                static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(mask));
}

void VCIWrapper::StartCan(std::int32_t board, std::int32_t canNo, std::int32_t& result)
{
    result = VCI_StartCan(board, static_cast<std::uint8_t>(canNo));
    if (result < 0)
        return;
    // The entries are copied and stay in m_configured, so a start after ResetBoard watches the
    // same queues again without a new ConfigQueue.
    for (const auto& [b, q] : m_configured)
        if (b == board)
            m_receiveQueues.push_back({b, q});
    watchArrivals(board);
}

void VCIWrapper::TransmitObj(std::int32_t board, std::int32_t queue, std::int32_t id, std::int32_t length,
                             const std::vector<std::uint8_t>& data, std::int32_t& result)
{
    // The library gets a bare pointer, so the vector must hold at least the bytes that length
    // claims: length 3 with 2 bytes of data gives VCI_PARA_ERR. Checking before the cast also
    // keeps 256 from becoming 0.
    if (length < 0 || length > 8 || data.size() < static_cast<std::size_t>(length)) {
        result = VCI_PARA_ERR;
        return;
    }
    result = VCI_TransmitObj(board, static_cast<std::uint16_t>(queue), static_cast<std::uint32_t>(id),
                             static_cast<std::uint8_t>(length), data.data());
}

void VCIWrapper::ReadQueStatus(std::int32_t board, std::int32_t queue, std::int32_t& count)
{
    count = VCI_ReadQueStatus(board, static_cast<std::uint16_t>(queue));
}

void VCIWrapper::ReadQueObj(std::int32_t board, std::int32_t queue, std::int32_t count, std::int32_t& read,
                            std::uint32_t& timeStamp, std::uint32_t& id, std::uint8_t& length, std::uint8_t& remote,
                            std::uint8_t& reserved, std::vector<std::uint8_t>& data)
{
    VCI_CAN_OBJ object{};
    // At most one message is read however large count is; a count below 1 gives 0 without asking
    // the library.
    read = count < 1 ? 0 : VCI_ReadQueObj(board, static_cast<std::uint16_t>(queue), 1, &object);
    // With nothing read or an error, the other outputs keep their old values, so a caller must
    // look at read first.
    if (read <= 0)
        return;
    timeStamp = object.time_stamp;
    id = object.id;
    // A len_rtr of 0x12, for example, gives length 2 and remote 1.
    length = static_cast<std::uint8_t>(object.len_rtr & 0x0F);
    remote = static_cast<std::uint8_t>((object.len_rtr >> 4) & 1);
    reserved = object.res;
    // Four bits can say up to 15 while a_data has 8 bytes, so the copy is capped; length itself is
    // returned as received.
    data.assign(object.a_data, object.a_data + std::min<std::uint8_t>(length, 8));
}

void VCIWrapper::ResetBoard(std::int32_t board, std::int32_t& result)
{
    stopWatchingArrivals(board);
    result = VCI_ResetBoard(board);
    // The handler may come here from inside poll(), which walks a copy of this list. Unlike
    // CancelBoard, a reset keeps the entries in m_configured.
    std::erase_if(m_receiveQueues, [board](const WatchedQueue& w) { return w.board == board; });
}

void VCIWrapper::CancelBoard(std::int32_t board, std::int32_t& result)
{
    stopWatchingArrivals(board);
    result = VCI_CancelBoard(board);
    forgetBoard(board);
}

void VCIWrapper::forgetBoard(std::int32_t board)
{
    // Taken out so that the destructor does not cancel the same handle a second time.
    std::erase(m_boards, board);
    std::erase_if(m_receiveQueues, [board](const WatchedQueue& w) { return w.board == board; });
    std::erase_if(m_configured, [board](const auto& entry) { return entry.first == board; });
}

void VCIWrapper::watchArrivals(std::int32_t board)
{
    const int descriptor = VCI_ArrivalDescriptor(board);
    // One notifier per board: a further start keeps the one there is.
    if (descriptor < 0 ||
        std::any_of(m_arrivals.begin(), m_arrivals.end(), [board](const ArrivalWatch& w) { return w.board == board; }))
        return;
    auto notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { poll(); });
    // When a board is started from inside the handler or while a retry is due, its notifier begins
    // disabled; the poll() that finds the queues empty enables it with the others.
    notifier->setEnabled(!m_dispatching && !m_unreadRetry.isActive());
    m_arrivals.push_back({board, std::move(notifier)});
}

void VCIWrapper::stopWatchingArrivals(std::int32_t board)
{
    const auto watch =
        std::find_if(m_arrivals.begin(), m_arrivals.end(), [board](const ArrivalWatch& w) { return w.board == board; });
    if (watch == m_arrivals.end())
        return;
    // Disabled in both cases, because a notifier handed to deleteLater() lives until the event
    // loop gets to it and would go on watching the descriptor until then.
    watch->notifier->setEnabled(false);
    // A board closed from inside the receive event: its notifier may be the one that raised it.
    if (m_dispatching)
        watch->notifier.release()->deleteLater();
    m_arrivals.erase(watch);
}

void VCIWrapper::setWatchingArrivals(bool on)
{
    for (ArrivalWatch& w : m_arrivals)
        w.notifier->setEnabled(on);
}

// The arrival descriptor stays readable while messages wait on the bus; it is watched only while the
// receive queues are read empty, so messages a handler leaves unread are offered again by the retry
// timer instead of waking the loop over and over.
void VCIWrapper::poll()
{
    // The handler reads the queue, which may run a nested event loop; one event at a time.
    if (m_dispatching)
        return;
    m_dispatching = true;
    setWatchingArrivals(false);
    bool unread = false;
    // A copy, since the handler may start, reset or cancel boards and so change m_receiveQueues
    // during the loop.
    const std::vector<WatchedQueue> watched = m_receiveQueues;
    for (const WatchedQueue& w : watched) {
        const auto queue = static_cast<std::uint16_t>(w.queue);
        if (VCI_ReadQueStatus(w.board, queue) <= 0)
            continue;
        if (m_onRxEvent)
            m_onRxEvent(w.board, w.queue);
        // Asked again after the handler has run. With no handler set the messages stay, so the
        // timer keeps retrying and a handler set later still gets them.
        unread = unread || VCI_ReadQueStatus(w.board, queue) > 0;
    }
    m_dispatching = false;
    // One of the two wake-ups is armed. With three messages queued and a handler that reads one an
    // event, the first and second poll() start the timer, and the third finds the queue empty and
    // enables the notifiers.
    if (unread)
        m_unreadRetry.start();
    else
        setWatchingArrivals(true);
}

} // namespace vci
