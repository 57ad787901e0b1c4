/*
 * Checks the state table from raw word to drawn text and colour, then the table's own consistency,
 * then how it fits the paged grid. The first test builds a status object for each case, finds the
 * row by name and runs decoding and look-up together, as a display would. The later ones walk the
 * rows by index, so they also pin the order.
 */
#include "monitor/core/grid/StateTable.h"

#include "monitor/core/grid/SummaryLayout.h"
#include "qel/model/Qel_obj.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace monitor {
namespace {

std::unique_ptr<qel::TQelObj> statusWord(std::uint32_t value, bool valid)
{
    auto obj = std::make_unique<qel::TQelObj>();
    obj->ValType = qel::vtUInt32;
    obj->Value = value;
    obj->Valid = valid;
    return obj;
}

// Throws on an unknown name, so a renamed row stops the test with that name instead of checking
// some other row. The reference points into the static table and outlives the call.
const stc_state_obj& row(std::string_view name)
{
    for (const stc_state_obj& r : stateRows())
        if (r.name == name)
            return r;
    throw std::out_of_range(std::string(name));
}

TEST(StateTable, ValueAndValidityGiveTextAndColour)
{
    constexpr std::uint32_t red = kStateRed;
    constexpr std::uint32_t white = kStateWhite;
    struct Case {
        const char* row;
        std::uint32_t value;
        bool valid;
        const char* text;
        std::uint32_t color;
    };
    // The word 0x6 is read by three rows to show that fields do not leak into each other: bits 0-1
    // hold 2, bits 2-3 hold 1 and bits 4-5 hold 0. The cases for row 16 cover the top of the word,
    // where the shift must not drag a sign bit along. 0xFEFFFFFF is the reverse check, every bit
    // set except the one the row reads.
    const Case cases[] = {
        {"1. Давление устьевое", 0x6, true, "Обрыв", red},
        {"2. Давление управления превентером", 0x6, true, "Кз", red},
        {"3. Давление управления герметизатором №2", 0x6, true, "Ок", white},
        {"1. Давление устьевое", 0x3, true, "???", white},
        {"16. Давление обратной линии", 0x40000000, true, "Кз", red},
        {"16. Давление обратной линии", 0x80000000, true, "Обрыв", red},
        {"16. Давление обратной линии", 0xC0000000, true, "???", white},
        {"1. Давление устьевое", 0x2, false, "???", white},
        {"Контроллер1.Клемма15", 0x0, true, "Нет напряжения", red},
        {"Контроллер1.Клемма15", 0x1, true, "Ок", white},
        {"Контроллер1.Клемма15", 0x1, false, "???", white},
        {"Контроллер1.Температура", 0x10, true, "Ошибка", red},
        {"Контроллер1.Реле VBBR", 0x80, true, "Ок", white},
        {"Контроллер1.Реле VBBR", 0x0, true, "Нет напряжения", red},
        {"Контроллер1.Режим", 0x100, true, "Режим программирования", red},
        {"Контроллер2.Клемма15", 0x1, true, "Нет напряжения", red},
        {"Контроллер2.Клемма15", 0x10000, true, "Ок", white},
        {"Контроллер2.Режим", 0x1000000, true, "Режим программирования", red},
        {"Контроллер2.Режим", 0xFEFFFFFF, true, "Ок", white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << std::hex << c.value << " " << c.valid);
        const stc_state_obj& r = row(c.row);
        const auto obj = statusWord(c.value, c.valid);
        EXPECT_EQ(stateLook(r, DecodeRowState(r, obj.get())), (StateLook{c.text, c.color}));
    }
    EXPECT_EQ(DecodeRowState(row("Контроллер2.Память"), nullptr), kUnknownState) << "no such object";
}

TEST(StateTable, SixteenSensorsOnFiftyNineAndEighteenControllerBitsOnFiftySeven)
{
    const auto rows = stateRows();
    ASSERT_EQ(rows.size(), 34u);
    std::uint32_t sensorBits = 0;
    std::uint32_t controllerBits = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].id, i < 16 ? 59 : 57);
        EXPECT_EQ(rows[i].mask >> rows[i].shift, i < 16 ? 0x3u : 0x1u) << "the mask starts at the shift";
        // The two words are counted apart, because the same bit number in objects 59 and 57 is no
        // overlap.
        std::uint32_t& bits = i < 16 ? sensorBits : controllerBits;
        EXPECT_EQ(bits & rows[i].mask, 0u) << "no bit read twice";
        bits |= rows[i].mask;
    }
    // Sixteen two-bit fields fill the sensor word completely; the controllers use nine bits in
    // each half of theirs.
    EXPECT_EQ(sensorBits, 0xFFFFFFFFu);
    EXPECT_EQ(controllerBits, 0x01FF01FFu);
    EXPECT_EQ(rows[0].name, "1. Давление устьевое");
    EXPECT_EQ(rows[33].name, "Контроллер2.Режим");
}

TEST(StateTable, ThirteenRowsAPairHoldTheTableInThreePairsTheLastOfEight)
{
    // The state page's grid: 1008 x 435 on the summary page's design size gives 14 rows.
    const SummaryLayout layout(static_cast<int>(stateRows().size()), 1008, 435);
    ASSERT_EQ(layout.itemsPerPair(), 13);
    EXPECT_EQ(layout.colCount(), 6);
    int inThirdPair = 0;
    // Column 4 opens the third pair, so row 1 is item 26 and row 8 is item 33, the last; rows 9 to
    // 13 lie past the list.
    for (int r = 1; r < layout.rowCount(); ++r)
        inThirdPair += layout.itemIndex(4, r) < 34;
    EXPECT_EQ(inThirdPair, 8);
    // Cells past the end still get a background, so the striping runs on to the bottom of the
    // grid.
    EXPECT_EQ(SummaryLayout::itemBackground(layout.itemIndex(4, 9)), SummaryLayout::kEvenItemColor) << "item 34";
}

} // namespace
} // namespace monitor
