// Stand-in of the CAN card driver BCAN_W32: the card set-up, start and reset calls (the card has no
// send or receive path in PlcLink). Results: 0 success, above 0 an error.
#pragma once

#include <cstdint>

namespace bcan {

inline constexpr std::int32_t BCAN_OK = 0;
inline constexpr std::int32_t BCAN_ERR_CARD = 1; // no such card
inline constexpr std::int32_t BCAN_ERR_PARAM = 2;
inline constexpr std::int32_t BCAN_ERR_NOTREADY = 3; // set-up incomplete
inline constexpr std::int32_t BCAN_ERR_BUS = 4;      // the card's bus is not there

std::int32_t SetBCSegm(std::int32_t card, std::int32_t segment);
std::int32_t SetIRQNr(std::int32_t card, std::int32_t irq);
std::int32_t CreateQueue(std::int32_t card, std::int32_t size);
std::int32_t ConfigQueue(std::int32_t card, std::int32_t id);
std::int32_t InitBCan(std::int32_t card, std::int32_t mode, std::int32_t a, std::int32_t b, std::int32_t c,
                      std::int32_t d, std::int32_t e, std::int32_t f, std::int32_t bt0, std::int32_t bt1,
                      std::int32_t outputControl, std::int32_t g);
std::int32_t StartBCan(std::int32_t card);
std::int32_t ResetBCan(std::int32_t card);

// Whether the card is started (between StartBCan and ResetBCan).
bool cardRunning(std::int32_t card);

} // namespace bcan
