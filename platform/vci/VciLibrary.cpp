/*
 * Offers a board and queue interface for CAN on top of the adapter's bus. A board is prepared,
 * initialised, given queues and filters, and then started, with handles kept in one table for the
 * whole process. Nothing runs in the background: received frames move from the bus into the queues
 * only when a caller starts the board, asks for a queue's status or reads it. Sending bypasses the
 * queues and goes straight to the bus. The table and the queues have no lock, so calls must not
 * overlap.
 */
#include "platform/vci/VciLibrary.h"

#include "platform/canadapter/AdapterBus.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace vci {

namespace {

using platform::can::CanBus;
using platform::can::CanFrame;

struct Filter {
    std::uint32_t code;
    std::uint32_t mask;
};

// A queue's handle is its index in the board's list. Messages gather in receive queues only, never
// more than the capacity; a transmit queue stays empty.
struct Queue {
    std::uint8_t type = VCI_TX_QUE;
    std::uint16_t capacity = 0;
    std::vector<Filter> filters;
    std::deque<VCI_CAN_OBJ> messages;
};

// initialised must be true before queues are made or the board starts; started decides whether
// frames are kept or dropped and whether sending is allowed.
struct Board {
    CanBus bus;
    bool initialised = false;
    bool started = false;
    std::chrono::steady_clock::time_point startedAt;
    std::vector<Queue> queues;
};

std::map<std::int32_t, std::unique_ptr<Board>>& boards()
{
    static std::map<std::int32_t, std::unique_ptr<Board>> table;
    return table;
}
// Counts up and is not set back when boards go, so an old handle does not reach a newer board.
std::int32_t s_nextHandle = 0;

// The pointer holds only until the board is cancelled or VCI_Init clears the table.
Board* findBoard(std::int32_t handle)
{
    const auto it = boards().find(handle);
    return it == boards().end() ? nullptr : it->second.get();
}

// The pointer holds only until the next queue is added, which may move the list's elements.
Queue* findQueue(Board& board, std::uint16_t queue)
{
    return queue < board.queues.size() ? &board.queues[queue] : nullptr;
}

bool receiveQueueHasRoom(const Board& board)
{
    return std::any_of(board.queues.begin(), board.queues.end(), [](const Queue& queue) {
        return queue.type == VCI_RX_QUE && queue.messages.size() < queue.capacity;
    });
}

// Moves what the bus received into the receive queues that accept it, as far as they have room;
// the rest waits on the bus (the board's controller buffer). Before the start frames are dropped.
void collect(Board& board)
{
    CanFrame frame;
    // Room is checked before receive, which takes the frame off the bus for good. One queue with
    // room is enough: with capacities 1 and 2 and the same filter, the second frame reaches only
    // the larger queue and the third stays on the bus.
    while ((!board.started || receiveQueueHasRoom(board)) &&
           board.bus.receive(frame, std::chrono::microseconds(0)) == CanBus::Receive::Frame) {
        if (!board.started)
            continue;
        VCI_CAN_OBJ object{};
        // Milliseconds from the start to this collection, not to the frame's arrival, so frames
        // that waited on the bus get later stamps.
        object.time_stamp = static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - board.startedAt)
                .count());
        object.id = frame.id;
        // The low four bits hold the length and bit 4 marks a remote frame: a remote frame of
        // length 8 gives 0x18.
        object.len_rtr = static_cast<std::uint8_t>((frame.len & 0x0F) | (frame.remote ? 0x10 : 0));
        std::copy(frame.data.begin(), frame.data.end(), object.a_data);
        for (Queue& queue : board.queues) {
            if (queue.type != VCI_RX_QUE || queue.messages.size() >= queue.capacity)
                continue;
            // One matching filter is enough, and several still add the message once. A queue
            // without filters accepts nothing.
            const bool accepted = std::any_of(queue.filters.begin(), queue.filters.end(), [&](const Filter& f) {
                return platform::can::acceptedBy(frame, f.code, f.mask);
            });
            if (accepted)
                queue.messages.push_back(object);
        }
    }
}

} // namespace

// Destroys every board with its bus and queues, so handles given out before are no longer found.
void VCI_Init() { boards().clear(); }

std::int32_t VCI_PrepareBoardMsg(std::uint16_t boardType, std::uint16_t, std::uint8_t, const void* msgCallback,
                                 const void* rxCallback, const void* errCallback, const void*)
{
    // Callbacks are turned down because nothing here would call them; received frames have to be
    // fetched.
    if (boardType >= kBoardTypes || msgCallback || rxCallback || errCallback)
        return VCI_PARA_ERR;
    auto board = std::make_unique<Board>();
    if (!platform::can::openAdapterBus(board->bus))
        return VCI_HWSW_ERR;
    // A number is used up only once the bus is open; after a failed open the board is simply
    // freed.
    const std::int32_t handle = s_nextHandle++;
    boards()[handle] = std::move(board);
    return handle;
}

std::int32_t VCI_InitCan(std::int32_t handle, std::uint8_t canNo, std::uint8_t, std::uint8_t, std::uint8_t)
{
    Board* board = findBoard(handle);
    // A board has one CAN line, number 0. The three unnamed parameters have no effect.
    if (!board || canNo != 0)
        return VCI_PARA_ERR;
    board->initialised = true;
    return VCI_OK;
}

std::int32_t VCI_ConfigQueue(std::int32_t handle, std::uint8_t canNo, std::uint8_t queueType, std::uint16_t size,
                             std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t* queueHandle)
{
    Board* board = findBoard(handle);
    // A size of 0 is refused: such a queue would never have room.
    if (!board || !board->initialised || canNo != 0 || queueType > VCI_RX_QUE || size == 0 || !queueHandle)
        return VCI_PARA_ERR;
    Queue queue;
    queue.type = queueType;
    queue.capacity = size;
    // Queues are only ever appended, so the index handed out stays right for the board's life.
    board->queues.push_back(std::move(queue));
    *queueHandle = static_cast<std::uint16_t>(board->queues.size() - 1);
    return VCI_OK;
}

std::int32_t VCI_AssignRxQueObj(std::int32_t handle, std::uint16_t queueHandle, std::uint8_t mode, std::uint32_t code,
                                std::uint32_t mask)
{
    Board* board = findBoard(handle);
    Queue* queue = board ? findQueue(*board, queueHandle) : nullptr;
    if (!queue || queue->type != VCI_RX_QUE || mode != VCI_ACCEPT)
        return VCI_PARA_ERR;
    // Filters add up: each call widens what the queue accepts.
    queue->filters.push_back({code, mask});
    return VCI_OK;
}

std::int32_t VCI_StartCan(std::int32_t handle, std::uint8_t canNo)
{
    Board* board = findBoard(handle);
    if (!board || !board->initialised || canNo != 0)
        return VCI_PARA_ERR;
    if (!board->bus.isConnected())
        return VCI_HWSW_ERR;
    // Must come before started is set, because collect drops frames only while it is false; the
    // other way round, old frames would be queued as new ones.
    collect(*board); // what came before the start is not received
    board->started = true;
    board->startedAt = std::chrono::steady_clock::now();
    return VCI_OK;
}

std::int32_t VCI_TransmitObj(std::int32_t handle, std::uint16_t queueHandle, std::uint32_t id, std::uint8_t length,
                             const std::uint8_t* data)
{
    Board* board = findBoard(handle);
    Queue* queue = board ? findQueue(*board, queueHandle) : nullptr;
    // Takes identifiers of 11 bits, up to 0x7FF, and at most 8 bytes. Null data is allowed with
    // length 0, where the copy below reads nothing.
    if (!queue || queue->type != VCI_TX_QUE || length > 8 || (length > 0 && !data) || id > 0x7FF)
        return VCI_PARA_ERR;
    if (!board->started)
        return VCI_ERR;
    CanFrame frame;
    frame.id = id;
    frame.len = length;
    std::copy_n(data, length, frame.data.begin());
    return board->bus.send(frame) ? VCI_OK : VCI_REFUSED;
}

std::int32_t VCI_ReadQueStatus(std::int32_t handle, std::uint16_t queueHandle)
{
    Board* board = findBoard(handle);
    Queue* queue = board ? findQueue(*board, queueHandle) : nullptr;
    if (!queue || queue->type != VCI_RX_QUE)
        return VCI_PARA_ERR;
    // Fetches first, so that the count includes frames that still waited on the bus.
    collect(*board);
    return static_cast<std::int32_t>(queue->messages.size());
}

int VCI_ArrivalDescriptor(std::int32_t handle)
{
    Board* board = findBoard(handle);
    return board ? board->bus.arrivalDescriptor() : -1;
}

std::int32_t VCI_ReadQueObj(std::int32_t handle, std::uint16_t queueHandle, std::uint16_t count, VCI_CAN_OBJ* objects)
{
    Board* board = findBoard(handle);
    Queue* queue = board ? findQueue(*board, queueHandle) : nullptr;
    if (!queue || queue->type != VCI_RX_QUE || (count > 0 && !objects))
        return VCI_PARA_ERR;
    // Collects once, before reading. The room that reading frees is filled only by a later call,
    // so one call returns no more than the queue's capacity even if count is larger.
    collect(*board);
    std::int32_t read = 0;
    while (read < count && !queue->messages.empty()) {
        objects[read++] = queue->messages.front();
        queue->messages.pop_front();
    }
    // May be less than count, and is 0 when nothing waits.
    return read;
}

std::int32_t VCI_ResetBoard(std::int32_t handle)
{
    Board* board = findBoard(handle);
    if (!board)
        return VCI_PARA_ERR;
    // The bus, the queues and their filters stay, so VCI_StartCan can follow directly; it drops
    // what arrived in between.
    board->started = false;
    for (Queue& queue : board->queues)
        queue.messages.clear();
    return VCI_OK;
}

// Erasing destroys the board with its bus; a second cancel of the same handle finds nothing and
// gives VCI_PARA_ERR.
std::int32_t VCI_CancelBoard(std::int32_t handle) { return boards().erase(handle) > 0 ? VCI_OK : VCI_PARA_ERR; }

} // namespace vci
