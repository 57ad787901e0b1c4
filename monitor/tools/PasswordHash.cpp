// Prints the line of the program's INI file that sets a page password, for [PASSWORDS]:
//   jom_password_hash system|engineering DIGITS
#include "monitor/core/settings/PagePasswords.h"

#include <cstdio>
#include <string_view>

namespace {

int usage()
{
    std::fputs("usage: jom_password_hash system|engineering DIGITS\n"
               "prints the line to put into the [PASSWORDS] section of JomMonitor's INI file\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    const std::string_view which = argv[1];
    const std::string_view digits = argv[2];
    // The password dialog has digit keys only; anything else could never be typed there.
    if ((which != "system" && which != "engineering") || digits.empty() ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return usage();
    const auto page = which == "system" ? monitor::PagePassword::System : monitor::PagePassword::Engineering;
    std::printf("%s\n", monitor::pagePasswordIniLine(page, digits).c_str());
    return 0;
}
