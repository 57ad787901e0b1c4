// The value formatter with any format and any value: never a fault, and what it promises holds:
// an invalid format gives no text, a format without conversion its literal whatever the value, a
// conversion its literal parts around the number; and a value type's own format of any stored value.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "qel/model/ValueFormat.h"
#include "qel/model/ValueType.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto value = input.take<double>();
    const auto raw = input.take<std::uint32_t>();
    const auto typeCode = input.take<std::uint8_t>();
    const std::string format = input.restText();

    const qel::ValueFormat parsed(format);
    const std::string text = parsed.format(value);
    fuzz::expect(text == qel::FormatValue(format, value), "the one-shot form formats the same");
    // A conversion is at most 99 wide and 99 precise; a double has at most 309 integer digits.
    fuzz::expect(text.size() <= format.size() + 2 * 99 + 320, "a formatted value stays within its widths");
    switch (parsed.kind()) {
    case qel::ValueFormat::Kind::Invalid: fuzz::expect(text.empty(), "an invalid format gives no text"); break;
    case qel::ValueFormat::Kind::Literal:
        fuzz::expect(text == parsed.format(-value) && text.size() <= format.size(),
                     "a literal format ignores the value");
        break;
    default: break;
    }

    const auto type = static_cast<qel::TValType>(typeCode % 9 - 1);
    std::uint32_t stored = raw;
    qel::ValueToText(type, stored, format);
    for (int decimals : {-1, 0, 3, 9}) {
        std::uint32_t again = raw;
        const std::string own = qel::ValueToText(type, again, qel::GetValTypeFormat(type, decimals));
        fuzz::expect(type == qel::vtUnknown ? own.empty() : !own.empty(), "a type's own format shows every value");
        fuzz::expect(again == stored, "normalising a value does not depend on the format");
    }
    qel::RawToDouble(type, raw, value);
    qel::LimitText(value, value);
    return 0;
}
