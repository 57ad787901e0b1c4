#include "platform/vci/VciWrapper.h"

#include "platform/vci/VciLibrary.h"

#include <algorithm>

namespace vci {

namespace {
constexpr int kPollIntervalMs = 1;
}

VCIWrapper::VCIWrapper()
{
    m_poll.setInterval(kPollIntervalMs);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
}

VCIWrapper::~VCIWrapper()
{
    for (std::int32_t board : m_boards)
        VCI_CancelBoard(board);
}

void VCIWrapper::OpenBoard(std::int32_t boardType, std::int32_t base, std::uint8_t irq, std::int32_t& boardHandle)
{
    if (boardType < 0 || boardType >= kBoardTypes) {
        boardHandle = VCI_PARA_ERR;
        return;
    }
    boardHandle = VCI_PrepareBoardMsg(static_cast<std::uint16_t>(boardType), static_cast<std::uint16_t>(base), irq,
                                      nullptr, nullptr, nullptr, nullptr);
    if (boardHandle >= 0)
        m_boards.push_back(boardHandle);
}

void VCIWrapper::OpenBoard2(std::int32_t boardType, std::int32_t, const std::string&, std::int32_t& boardHandle)
{
    OpenBoard(boardType, 0, 0, boardHandle);
}

void VCIWrapper::InitCan(std::int32_t board, std::int32_t canNo, std::int32_t bt0, std::int32_t bt1,
                         std::int32_t mode, std::int32_t& result)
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
    for (const auto& [b, q] : m_configured)
        if (b == board)
            m_receiveQueues.push_back({b, q});
    m_poll.start();
}

void VCIWrapper::TransmitObj(std::int32_t board, std::int32_t queue, std::int32_t id, std::int32_t length,
                             const std::vector<std::uint8_t>& data, std::int32_t& result)
{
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
    read = count < 1 ? 0 : VCI_ReadQueObj(board, static_cast<std::uint16_t>(queue), 1, &object);
    if (read <= 0)
        return;
    timeStamp = object.time_stamp;
    id = object.id;
    length = static_cast<std::uint8_t>(object.len_rtr & 0x0F);
    remote = static_cast<std::uint8_t>((object.len_rtr >> 4) & 1);
    reserved = object.res;
    data.assign(object.a_data, object.a_data + std::min<std::uint8_t>(length, 8));
}

void VCIWrapper::ResetBoard(std::int32_t board, std::int32_t& result)
{
    result = VCI_ResetBoard(board);
    std::erase_if(m_receiveQueues, [board](const WatchedQueue& w) { return w.board == board; });
    if (m_receiveQueues.empty())
        m_poll.stop();
}

void VCIWrapper::CancelBoard(std::int32_t board, std::int32_t& result)
{
    result = VCI_CancelBoard(board);
    forgetBoard(board);
}

void VCIWrapper::forgetBoard(std::int32_t board)
{
    std::erase(m_boards, board);
    std::erase_if(m_receiveQueues, [board](const WatchedQueue& w) { return w.board == board; });
    std::erase_if(m_configured, [board](const auto& entry) { return entry.first == board; });
    if (m_receiveQueues.empty())
        m_poll.stop();
}

void VCIWrapper::poll()
{
    // The handler reads the queue, which may run a nested event loop; one event at a time.
    if (m_dispatching || !m_onRxEvent)
        return;
    m_dispatching = true;
    const std::vector<WatchedQueue> watched = m_receiveQueues;
    for (const WatchedQueue& w : watched) {
        const std::int32_t waiting = VCI_ReadQueStatus(w.board, static_cast<std::uint16_t>(w.queue));
        if (waiting > 0)
            m_onRxEvent(w.board, w.queue);
    }
    m_dispatching = false;
}

} // namespace vci
