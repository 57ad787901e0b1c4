// The menu page apart from its widgets: its twelve buttons in three rows of four, the pages that
// a password guards, and the lines of its list of network addresses.
#pragma once

#include "monitor/core/settings/PagePasswords.h"
#include "platform/netif/AdapterAddresses.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace monitor {

enum class MenuAction { ShowPage, StartWlan };

struct MenuButton {
    const char* text; // UTF-8; also the caption of the page it shows
    MenuAction action;
    std::optional<PagePassword> password; // asked for before the page shows
    int left;
    int top;
};

inline constexpr int kMenuButtonWidth = 179;
inline constexpr int kMenuButtonHeight = 131;

const std::array<MenuButton, 12>& menuButtons();

// One line per address of a wired, dial-up or wireless adapter: address, kind, description,
// three blanks apart; addresses of other adapters give none.
std::vector<std::string> adapterAddressLines(const std::vector<platform::AdapterAddress>& addresses);

} // namespace monitor
