/*
 * Turns the text of a numeric entry into a verdict on OK, a raw value and a refusal text. The
 * entry is parsed to a double, checked against the parameter's type, converted to raw and read
 * back, and the bounds are compared with that read-back value. The free range skips the type and
 * compares the parsed number itself. All functions are stateless, so the result depends on the
 * setup, the parameter and the text alone.
 */
#include "monitor/core/dialogs/NumericInput.h"

#include "qel/model/ModelText.h"
#include "qel/model/Qel_obj.h"
#include "qel/model/ValueType.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace monitor {

namespace {

template <class T>
bool truncatedFits(double quotient)
{
    // The fraction goes first because storing drops it: 127.9 fits an int8 and -0.4 fits an
    // unsigned type as 0. Limits of up to 32 bits are exact in a double, so the comparison has no
    // rounding at the edges.
    const double t = std::trunc(quotient);
    return t >= static_cast<double>(std::numeric_limits<T>::min()) &&
           t <= static_cast<double>(std::numeric_limits<T>::max());
}

// The raw value read back by its type, without the multiplier.
double readBack(const qel::TQelObj& obj, std::uint32_t raw) { return qel::RawToDouble(obj.ValType, raw, 1.0); }

// The bounds as the operator reads them: scaled and in the parameter's unit.
std::string rangeText(const qel::TQelObj* obj, double low, bool lowIncluded, double high, bool highIncluded)
{
    const double multiplier = obj ? obj->Multiplier : 1.0;
    std::string text = std::string(lowIncluded ? "не менее " : "более ") + qel::LimitText(low, multiplier) +
                       (highIncluded ? " и не более " : " и менее ") + qel::LimitText(high, multiplier);
    if (obj && !obj->UnitUser.empty())
        text += " " + obj->UnitUser;
    return text;
}

// Both parameter modes: the entered number converted and read back, or nothing when the number
// lies outside the type and would be cut into a different value.
std::optional<std::uint32_t> rawOf(const qel::TQelObj& obj, double x)
{
    if (!fitsValueType(obj, x))
        return std::nullopt;
    return qel::DoubleToRaw(obj.ValType, x, obj.Multiplier);
}

bool hasChar(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

InputEvaluation evaluateFreeRange(const InputSetup& s, std::string_view text)
{
    const double x = inputNumber(text);
    InputEvaluation e;
    // The untruncated number is compared: with [0, 3) an entry of 2.9 passes and gives 2, while
    // -0.5 is refused although it would truncate to 0.
    e.okEnabled = s.low <= x && x < s.high;
    if (!e.okEnabled)
        e.refusal = rangeText(nullptr, s.low, true, s.high, false);
    const double t = std::trunc(x);
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    // Converting a double outside int32 is undefined behaviour, so the value is held at the limits
    // before the cast. The raw value is set even for a refused entry; -1 becomes 0xFFFFFFFF.
    const double held = t < kMin ? kMin : t > kMax ? kMax : t;
    e.raw = static_cast<std::uint32_t>(static_cast<std::int32_t>(held));
    return e;
}

InputEvaluation evaluateObject(const InputSetup& s, std::string_view text)
{
    InputEvaluation e;
    e.commaEnabled = !hasChar(text, '.');
    e.signEnabled = !hasChar(text, '-');
    // Must come before the parsing, which would turn a blank entry into an acceptable 0.
    if (qel::trimBlanks(text).empty())
        return e;
    if (!s.obj) {
        e.okEnabled = true;
        return e;
    }
    // Min and Max both 0 mean that no range is set; the type check in rawOf still applies.
    const bool unbounded = s.obj->Min == 0.0 && s.obj->Max == 0.0;
    e.raw = rawOf(*s.obj, inputNumber(text));
    if (e.raw) {
        // Min and Max are in stored units, so the raw value is read back without the multiplier.
        // For an integer type with Max 100 an entry of 100.9 passes as 100; with multiplier 10 an
        // entry of 50 is compared as 5.
        const double v = readBack(*s.obj, *e.raw);
        e.okEnabled = unbounded || (s.obj->Min <= v && v <= s.obj->Max);
    }
    if (!e.okEnabled && !unbounded)
        e.refusal = rangeText(s.obj, s.obj->Min, true, s.obj->Max, true);
    return e;
}

InputEvaluation evaluateBounded(const InputSetup& s, std::string_view text)
{
    InputEvaluation e;
    e.commaEnabled = !hasChar(text, '.');
    // Without a parameter OK stays off here, unlike in object mode, since there is no type to
    // convert to.
    if (!s.obj || qel::trimBlanks(text).empty())
        return e;
    const bool lowIncluded = s.boundMode == BoundMode::LowIncluded;
    e.raw = rawOf(*s.obj, inputNumber(text));
    if (e.raw) {
        const double v = readBack(*s.obj, *e.raw);
        // Exactly one end is open. For an integer type between 2 and 8, 7.9 reads back as 7 and
        // passes with the low bound included; with the high bound included 8.5 passes as 8, but
        // 2.5 reads back as 2 and is refused.
        e.okEnabled = lowIncluded ? s.low <= v && v < s.high : s.low < v && v <= s.high;
    }
    if (!e.okEnabled)
        e.refusal = rangeText(s.obj, s.low, lowIncluded, s.high, !lowIncluded);
    return e;
}

} // namespace

std::string startText(const InputSetup& setup, std::optional<double> current)
{
    switch (setup.mode) {
    case InputMode::Object: return setup.obj && setup.obj->HasValue() ? qel::ShownValueText(*setup.obj) : std::string();
    case InputMode::Bounded:
        return setup.obj && current ? qel::LimitText(*current, setup.obj->Multiplier) : std::string();
    case InputMode::FreeRange: break;
    }
    return current ? std::to_string(static_cast<long long>(std::trunc(*current))) : std::string();
}

double inputNumber(std::string_view text)
{
    const std::string_view t = qel::trimBlanks(text);
    double x = 0.0;
    // from_chars ignores the locale and stops at the first character it can't use, so the end
    // check below is what rejects "1,25" and "1.2.3". A number too large for a double, such as
    // 1e999, sets ec and also gives 0.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), x, std::chars_format::general);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(x))
        return 0.0;
    return x;
}

bool fitsValueType(const qel::TQelObj& obj, double value)
{
    const double q = value / (obj.Multiplier == 0.0 ? 1.0 : obj.Multiplier);
    // Dividing by a tiny multiplier can overflow to infinity even for a finite value.
    if (!std::isfinite(q))
        return false;
    switch (obj.ValType) {
    // Not truncated, unlike the integer types: 0.5 is accepted, 1.5 is not.
    case qel::vtBool: return q >= 0.0 && q <= 1.0;
    case qel::vtInt8: return truncatedFits<std::int8_t>(q);
    case qel::vtInt16: return truncatedFits<std::int16_t>(q);
    case qel::vtInt32: return truncatedFits<std::int32_t>(q);
    case qel::vtUInt8: return truncatedFits<std::uint8_t>(q);
    case qel::vtUInt16: return truncatedFits<std::uint16_t>(q);
    case qel::vtUInt32: return truncatedFits<std::uint32_t>(q);
    case qel::vtFloat: return std::fabs(q) <= static_cast<double>(std::numeric_limits<float>::max());
    default: return false;
    }
}

InputEvaluation evaluateInput(const InputSetup& setup, std::string_view text)
{
    switch (setup.mode) {
    case InputMode::FreeRange: return evaluateFreeRange(setup, text);
    case InputMode::Bounded: return evaluateBounded(setup, text);
    case InputMode::Object: break;
    }
    return evaluateObject(setup, text);
}

InputEdit applySignKey(InputEdit edit)
{
    if (edit.text.empty())
        return edit;
    if (edit.text.front() == '-') {
        edit.text.erase(0, 1);
        edit.caret = edit.caret > 0 ? edit.caret - 1 : 0;
        if (edit.selectionLength > 0 && edit.selectionStart == 0)
            --edit.selectionLength; // the sign was part of it
        else if (edit.selectionStart > 0)
            --edit.selectionStart;
    } else {
        edit.text.insert(0, 1, '-');
        edit.caret += 1;
        if (edit.selectionLength > 0) {
            ++edit.selectionStart;
        } else if (edit.text == "-0") {
            edit.selectionStart = 1;
            edit.selectionLength = 1;
            edit.caret = 2;
        }
    }
    // An empty selection is put at 0, so equal states compare equal whatever start came in.
    if (edit.selectionLength == 0)
        edit.selectionStart = 0;
    return edit;
}

} // namespace monitor
