/*
 * Supplies the data behind the menu page: a fixed table of buttons laid on a grid of columns and
 * rows, and the text lines that list network addresses. The table is built once and handed out by
 * reference, while the lines are built anew from their input at every call. Which addresses are
 * listed is decided by the kind of their adapter.
 */
#include "monitor/pages/frame/MainMenu.h"

namespace monitor {

namespace {

constexpr int kColumns[] = {124, 318, 514, 710};
constexpr int kRows[] = {50, 198, 346};

const char* kindText(platform::AdapterKind kind)
{
    switch (kind) {
    case platform::AdapterKind::Ethernet: return "ETH";
    case platform::AdapterKind::Ppp: return "PPP";
    case platform::AdapterKind::Wireless: return "WIFI";
    case platform::AdapterKind::Other: break;
    }
    // Null leaves the address out of the list; the caller tests it before joining the text.
    return nullptr;
}

} // namespace

const std::array<MenuButton, 12>& menuButtons()
{
    using enum MenuAction;
    using enum PagePassword;
    // Static, so the returned reference outlives the call.
    static const std::array<MenuButton, 12> buttons{{
        {"Главное", ShowPage, {}, kColumns[0], kRows[0]},
        {"Сводка", ShowPage, {}, kColumns[1], kRows[0]},
        {"График", ShowPage, {}, kColumns[2], kRows[0]},
        {"Файл", ShowPage, {}, kColumns[3], kRows[0]},
        {"Инженерные настройки", ShowPage, Engineering, kColumns[0], kRows[1]},
        {"Установки", ShowPage, {}, kColumns[1], kRows[1]},
        {"Настройки оператора", ShowPage, {}, kColumns[2], kRows[1]},
        {"Дата и время", ShowPage, {}, kColumns[3], kRows[1]},
        {"Состояние", ShowPage, {}, kColumns[0], kRows[2]},
        {"Система", ShowPage, System, kColumns[1], kRows[2]},
        {"О программе", ShowPage, {}, kColumns[2], kRows[2]},
        {"Включить WLAN", StartWlan, {}, kColumns[3], kRows[2]},
    }};
    return buttons;
}

std::vector<std::string> adapterAddressLines(const std::vector<platform::AdapterAddress>& addresses)
{
    std::vector<std::string> lines;
    // The input order is kept, and an adapter with two addresses gives two lines.
    for (const platform::AdapterAddress& a : addresses)
        if (const char* kind = kindText(a.kind))
            lines.push_back(a.address + "   " + kind + "   " + a.description);
    return lines;
}

} // namespace monitor
