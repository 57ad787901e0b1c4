/*
 * Checks the menu's button table and its address lines without making a widget. The table is
 * tested for places, passwords and actions, the lines for which adapters they take in and in what
 * order.
 */
#include "monitor/pages/frame/MainMenu.h"

#include <gtest/gtest.h>

#include <set>

namespace monitor {
namespace {

using platform::AdapterKind;

TEST(MainMenuTest, TwelveButtonsInThreeRowsOfFourTwoBehindPasswords)
{
    const auto& buttons = menuButtons();
    // A set keeps equal places once, so two buttons on one spot would make it smaller than twelve.
    std::set<std::pair<int, int>> places;
    for (const MenuButton& b : buttons)
        places.insert({b.left, b.top});
    EXPECT_EQ(places.size(), 12u);
    // Index 0 and 3 are the ends of the first row, 11 is the last button of the last row.
    EXPECT_EQ(buttons[0].left, 124);
    EXPECT_EQ(buttons[3].left, 710);
    EXPECT_EQ(buttons[11].top, 346);

    for (const MenuButton& b : buttons) {
        SCOPED_TRACE(b.text);
        // Copied into a string so that == compares the characters and not the pointers.
        const std::string text = b.text;
        if (text == "Система")
            EXPECT_EQ(b.password, PagePassword::System);
        else if (text == "Инженерные настройки")
            EXPECT_EQ(b.password, PagePassword::Engineering);
        else
            EXPECT_EQ(b.password, std::nullopt);
        EXPECT_EQ(b.action, text == "Включить WLAN" ? MenuAction::StartWlan : MenuAction::ShowPage);
    }
}

TEST(MainMenuTest, AddressLinesOnlyForWiredDialUpAndWirelessAdapters)
{
    const std::vector<platform::AdapterAddress> addresses{
        {"192.168.1.10", AdapterKind::Ethernet, "eth0"},
        {"10.0.0.2", AdapterKind::Ethernet, "eth0"}, // a second address of one adapter
        {"127.0.0.1", AdapterKind::Other, "lo"},
        {"172.17.0.1", AdapterKind::Other, "docker0"},
        {"10.64.0.5", AdapterKind::Ppp, "ppp0"},
        {"192.168.4.1", AdapterKind::Wireless, "wlan0"},
    };
    // Six addresses go in and four lines come out in the same order; both addresses of eth0 stay.
    EXPECT_EQ(adapterAddressLines(addresses),
              (std::vector<std::string>{"192.168.1.10   ETH   eth0", "10.0.0.2   ETH   eth0", "10.64.0.5   PPP   ppp0",
                                        "192.168.4.1   WIFI   wlan0"}));
    EXPECT_TRUE(adapterAddressLines({}).empty());
}

} // namespace
} // namespace monitor
