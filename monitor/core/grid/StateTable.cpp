/*
 * Decodes two packed status words into rows of text and colour. A fixed table gives each row its
 * object number, its bit field and a list of states; DecodeRowState() turns the object's value
 * into an index into that list, and stateLook() turns the index into what is drawn. Nothing is
 * kept between calls, and the table only refers to constant arrays and literals, so the returned
 * views stay usable.
 */
#include "monitor/core/grid/StateTable.h"

#include "qel/model/Qel_obj.h"

#include <array>

namespace monitor {

namespace {

constexpr stc_state_desc kRed(std::string_view text) { return {text, kStateRed, 1}; }
constexpr stc_state_desc kWhite(std::string_view text) { return {text, 0, 0}; }

// The position in each list is the raw field value, so reordering entries changes their meaning.
// In the supply and relay lists 0 is the red state, in the others it is the white one.
constexpr std::array kSensor{kWhite("Ок"), kRed("Кз"), kRed("Обрыв")};
constexpr std::array kSupply{kRed("Нет напряжения"), kWhite("Ок")};
constexpr std::array kFault{kWhite("Ок"), kRed("Ошибка")};
constexpr std::array kRelay{kRed("Нет напряжения"), kWhite("Ок")};
constexpr std::array kMode{kWhite("Ок"), kRed("Режим программирования")};

// Two bits per sensor: shift 30 gives mask 0xC0000000. The field can hold 3 but the list ends at
// 2, so 3 decodes as unknown.
constexpr stc_state_obj sensor(std::string_view name, std::uint32_t shift)
{
    return {kSensorStatesObject, name, 0x3u << shift, shift, kSensor};
}

constexpr stc_state_obj bit(std::string_view name, std::uint32_t shift, std::span<const stc_state_desc> states)
{
    return {kControllerStatesObject, name, 0x1u << shift, shift, states};
}

// The order here is the order on screen. The second controller repeats the first one's bits 16
// places higher; bits 9 to 15 and 25 to 31 belong to no row.
const std::array kRows{
    sensor("1. Давление устьевое", 0),
    sensor("2. Давление управления превентером", 2),
    sensor("3. Давление управления герметизатором №2", 4),
    sensor("4. Давление привода барабана", 6),
    sensor("5. Давление циркуляции", 8),
    sensor("6. Давление управления герметизатором №1", 10),
    sensor("7. Давление привода инжектора", 12),
    sensor("8. Давление насоса", 14),
    sensor("9. Давление прижима верхних колодок", 16),
    sensor("10. Давление прижима нижних колодок", 18),
    sensor("11. Вес <легкой> трубы", 20),
    sensor("12. Давление прижима средних колодок", 22),
    sensor("13. Давление натяжения цепи", 24),
    sensor("14. Вес <тяжелой> трубы", 26),
    sensor("15. Давление затруба", 28),
    sensor("16. Давление обратной линии", 30),
    bit("Контроллер1.Клемма15", 0, kSupply),
    bit("Контроллер1.Состояние", 1, kFault),
    bit("Контроллер1.Память", 2, kFault),
    bit("Контроллер1.Питание", 3, kFault),
    bit("Контроллер1.Температура", 4, kFault),
    bit("Контроллер1.Питание реле", 5, kFault),
    bit("Контроллер1.Реле VBBO", 6, kRelay),
    bit("Контроллер1.Реле VBBR", 7, kRelay),
    bit("Контроллер1.Режим", 8, kMode),
    bit("Контроллер2.Клемма15", 16, kSupply),
    bit("Контроллер2.Состояние", 17, kFault),
    bit("Контроллер2.Память", 18, kFault),
    bit("Контроллер2.Питание", 19, kFault),
    bit("Контроллер2.Температура", 20, kFault),
    bit("Контроллер2.Питание реле", 21, kFault),
    bit("Контроллер2.Реле VBBO", 22, kRelay),
    bit("Контроллер2.Реле VBBR", 23, kRelay),
    bit("Контроллер2.Режим", 24, kMode),
};

} // namespace

std::span<const stc_state_obj> stateRows() { return kRows; }

std::uint32_t DecodeRowState(const stc_state_obj& row, const qel::TQelObj* obj)
{
    if (!obj || !obj->HasValue())
        return kUnknownState;
    // For the second sensor a word of 0x6 gives (0x6 & 0xC) >> 2 = 1, the second text in its list.
    const std::uint32_t s = (obj->Value & row.mask) >> row.shift;
    return s < row.states.size() ? s : kUnknownState;
}

StateLook stateLook(const stc_state_obj& row, std::uint32_t state)
{
    // kUnknownState is 255, past the end of every list, so it needs no test of its own.
    if (state >= row.states.size())
        return {"???", kStateWhite};
    const stc_state_desc& d = row.states[state];
    return {d.text, d.useColor ? d.color : kStateWhite};
}

} // namespace monitor
