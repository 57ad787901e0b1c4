// The numeric input dialog apart from its widgets: the text it opens with, what the entered text
// gives in each of the three modes (whether OK may be pressed, the raw value it would store or
// send, the range an entry outside it is refused for, which of the "," and "-  " keys are usable)
// and the sign key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel {
class TQelObj;
}

namespace monitor {

enum class InputMode {
    Object,    // a new value within the parameter's Min and Max, sent on OK
    Bounded,   // a limit between two bounds of the caller, one of them open
    FreeRange, // a whole number in [low, high), whatever the parameter's range and type
};

// Bounded mode: which bound is included.
enum class BoundMode : std::uint8_t { LowIncluded = 0, HighIncluded = 1 };

struct InputSetup {
    InputMode mode = InputMode::Object;
    const qel::TQelObj* obj = nullptr; // the parameter the entry is for, which the pad names
    double low = 0.0;
    double high = 0.0;
    BoundMode boundMode = BoundMode::LowIncluded;
};

// The value in force as the operator sees it, so that OK without a key changes nothing; empty
// when there is none (a parameter without a value to show), never a made-up 0. Object mode opens
// with the parameter's own value; the others with current, unscaled like their bounds.
std::string startText(const InputSetup& setup, std::optional<double> current);

struct InputEvaluation {
    bool okEnabled = false;
    // Why OK is refused for a number: the range it must lie in ("не менее 100 и не более 3000
    // мм"); empty while the entry is acceptable or gives no number to refuse.
    std::string refusal;
    // The entered value as the parameter stores it (free range: the number truncated toward
    // zero); none when the entry gives no value, and then the previous one stays.
    std::optional<std::uint32_t> raw;
    std::optional<bool> commaEnabled; // none: the key keeps its state
    std::optional<bool> signEnabled;
};

// The trimmed text as a finite number with a point as the decimal separator; anything else is 0.
double inputNumber(std::string_view text);

// True when value / multiplier (a multiplier of 0 counts as 1) lies within what the parameter's
// type stores, so that converting it changes nothing but the fraction an integer type drops.
bool fitsValueType(const qel::TQelObj& obj, double value);

InputEvaluation evaluateInput(const InputSetup& setup, std::string_view text);

// The text of the entry field, the caret position and the selected characters in it, in
// characters.
struct InputEdit {
    std::string text;
    int caret = 0;
    int selectionStart = 0;
    int selectionLength = 0;
    friend bool operator==(const InputEdit&, const InputEdit&) = default;
};

// A '-' typed is not inserted: it takes the sign away, or puts one in front, and moves the caret
// and the selection with the text, so that digits typed next still replace what was selected;
// a lone "0" after the sign is selected, so that "-" and "260" give "-260". An empty field stays
// as it is.
InputEdit applySignKey(InputEdit edit);

} // namespace monitor
