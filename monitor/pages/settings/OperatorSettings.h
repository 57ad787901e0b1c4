// The operator settings page apart from its widgets: the bounds of the operator limits, the
// limits read from and shown as the parameter's own type, the decimals, the message flags and
// the button beside the depth and the counters.
#pragma once

#include "monitor/core/dialogs/NumericInput.h"
#include "monitor/pages/mainview/MainView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {
class TQelManager;
class TQelObj;
} // namespace qel

namespace monitor {

// The characters '0' to '9' of text, in order: "%.3f" gives "3".
std::string DigitsOnly(std::string_view text);

// EXTRA bit epOperatorLimits and the three zones it edits: minimum, maximum, above.
bool hasOperatorLimits(const qel::TQelObj& obj);

struct LimitBounds {
    double low = 0.0;
    double high = 0.0;
    BoundMode mode = BoundMode::LowIncluded;
};

// The range the operator minimum (zone 0) or maximum (zone 1) may take: kept within the
// configured Min and Max when those differ, and always on its own side of the other limit.
LimitBounds operatorMinimumBounds(const qel::TQelObj& obj);
LimitBounds operatorMaximumBounds(const qel::TQelObj& obj);

// A zone limit from the value the numeric input dialog entered, read by the parameter's type:
// an integer's 50 is 50, not the float whose bits it has.
double limitFromRaw(const qel::TQelObj& obj, std::uint32_t raw);
// A zone limit as the page shows it: scaled, three decimals, then the operator's unit.
std::string limitText(const qel::TQelObj& obj, double limit);

// The format for n decimals; the type-safe formatter applies it to every value type.
std::string decimalsFormat(std::int32_t decimals);
inline constexpr std::int32_t kMaxDecimals = 3; // excluded

// Sets or clears the messages of zones 0 and 2 together, the opposite of zone 2's flag, in the
// parameter and in the data-model file.
struct LimitMessages {
    bool set = false;   // they are now set
    bool saved = false; // the file holds them (else the manager's SaveFailure says why)
};
LimitMessages toggleLimitMessages(qel::TQelManager& manager, qel::TQelObj& obj);
// Whether zone 2's message is set.
bool limitMessagesSet(const qel::TQelObj& obj);

// The button beside a parameter: the depth's value, a counter's reset, or none.
enum class ExtraButton { None, SetDepth, ResetCounter };
ExtraButton extraButtonFor(std::int32_t id);
// The command that resets counter id (24 to 27).
std::optional<std::uint32_t> counterResetCommand(std::int32_t id);

} // namespace monitor
