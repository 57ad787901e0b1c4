// Prints the line of the program's INI file that sets a page password, for [PASSWORDS]:
//   jom_password_hash system|engineering DIGITS
// Exit codes: 0 a line printed or --help, 2 bad arguments.
#include "monitor/core/settings/PagePasswords.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: jom_password_hash system|engineering DIGITS\n"
                               "prints the line to put into the [PASSWORDS] section of JomMonitor's INI file\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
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
