// The two page passwords, kept in the program's INI file as salted hashes ([PASSWORDS] SYSTEM
// and ENGINEERING): the system password guards the page "Система", the engineering password the
// page "Инженерные настройки" and the deleting of operation files. A missing or empty key means
// the default digits; a value that is not a hash of ours matches nothing.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

namespace monitor {

enum class PagePassword { System, Engineering };

inline constexpr std::string_view kPasswordSection = "PASSWORDS";
inline constexpr std::string_view kDefaultSystemPassword = "5821";
inline constexpr std::string_view kDefaultEngineeringPassword = "9164";

// The stored form of a password: a memory-hard hash with a random salt of its own.
std::string hashPagePassword(std::string_view password);

// True when typed is the password whose stored form is stored.
bool pagePasswordMatches(std::string_view stored, std::string_view typed);

// The key of a password in the section.
std::string_view pagePasswordKey(PagePassword which);

// The INI line that sets a password, e.g. "SYSTEM=$argon2id$...".
std::string pagePasswordIniLine(PagePassword which, std::string_view password);

struct PagePasswords {
    std::string system; // stored forms
    std::string engineering;
};

PagePasswords readPagePasswords(const platform::IniFile& programIni);

} // namespace monitor
