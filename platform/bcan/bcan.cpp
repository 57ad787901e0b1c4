/*
 * Keeps the state of one card slot and lets it start only after its set-up. SetBCSegm and
 * CreateQueue each set a flag, InitBCan needs both, and StartBCan needs InitBCan before it opens a
 * bus from the adapter layer. The card then holds that bus until ResetBCan. The state has no lock,
 * so calls must not overlap.
 */
#include "platform/bcan/bcan.h"

#include "platform/canadapter/AdapterBus.h"

#include <memory>

namespace bcan {

namespace {

struct Card {
    bool segmentSet = false;
    bool queueCreated = false;
    bool initialised = false;
    std::unique_ptr<platform::can::CanBus> bus;
};

// One card slot: the program drives card 0.
Card s_card;

Card* card(std::int32_t number) { return number == 0 ? &s_card : nullptr; }

} // namespace

std::int32_t SetBCSegm(std::int32_t number, std::int32_t)
{
    Card* c = card(number);
    if (!c)
        return BCAN_ERR_CARD;
    c->segmentSet = true;
    return BCAN_OK;
}

std::int32_t SetIRQNr(std::int32_t number, std::int32_t irq)
{
    if (!card(number))
        return BCAN_ERR_CARD;
    // The number must be 0 to 15; it is not kept, and InitBCan does not ask whether this call was
    // made.
    return irq < 0 || irq > 15 ? BCAN_ERR_PARAM : BCAN_OK;
}

std::int32_t CreateQueue(std::int32_t number, std::int32_t size)
{
    Card* c = card(number);
    if (!c)
        return BCAN_ERR_CARD;
    if (size <= 0)
        return BCAN_ERR_PARAM;
    c->queueCreated = true;
    return BCAN_OK;
}

std::int32_t ConfigQueue(std::int32_t number, std::int32_t) { return card(number) ? BCAN_OK : BCAN_ERR_CARD; }

std::int32_t InitBCan(std::int32_t number, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                      std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    Card* c = card(number);
    if (!c)
        return BCAN_ERR_CARD;
    if (!c->segmentSet || !c->queueCreated)
        return BCAN_ERR_NOTREADY;
    c->initialised = true;
    return BCAN_OK;
}

std::int32_t StartBCan(std::int32_t number)
{
    Card* c = card(number);
    if (!c)
        return BCAN_ERR_CARD;
    if (!c->initialised)
        return BCAN_ERR_NOTREADY;
    // A second start keeps the bus that is already open.
    if (c->bus)
        return BCAN_OK;
    // Opened in a local first, so that after a failure the card still has no bus and can be
    // started again.
    auto bus = std::make_unique<platform::can::CanBus>();
    if (!platform::can::openAdapterBus(*bus))
        return BCAN_ERR_BUS;
    c->bus = std::move(bus);
    return BCAN_OK;
}

std::int32_t ResetBCan(std::int32_t number)
{
    Card* c = card(number);
    if (!c)
        return BCAN_ERR_CARD;
    // The set-up flags stay, so StartBCan works again without another InitBCan.
    c->bus.reset();
    return BCAN_OK;
}

bool cardRunning(std::int32_t number)
{
    const Card* c = card(number);
    return c && c->bus;
}

} // namespace bcan
