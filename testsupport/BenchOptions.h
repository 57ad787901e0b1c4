// The command line of a benchmark without Qt's parser: --short, the brief form that tools/bench runs
// to see that every line still gives its figure, and options that take a number.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class BenchOptions {
public:
    // Ends the program with exit code 2 and a message on standard error for an argument that is
    // none of --short and the numbered options given.
    BenchOptions(int argc, char** argv, std::initializer_list<std::string_view> numbered)
    {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--short") {
                m_short = true;
                continue;
            }
            bool known = false;
            for (const std::string_view option : numbered)
                known = known || option == arg;
            char* end = nullptr;
            if (!known || i + 1 >= argc || (std::strtod(argv[i + 1], &end), *end != '\0' || end == argv[i + 1])) {
                std::fprintf(stderr, "%s: %s is not an option, or lacks its number; options: --short", argv[0],
                             argv[i]);
                for (const std::string_view option : numbered)
                    std::fprintf(stderr, " %.*s N", static_cast<int>(option.size()), option.data());
                std::fprintf(stderr, "\n");
                std::exit(2);
            }
            m_values.emplace_back(arg, std::strtod(argv[++i], nullptr));
        }
    }

    bool isShort() const { return m_short; }
    // The option's number when given, else the fallback.
    double number(std::string_view option, double fallback) const
    {
        for (const auto& [name, value] : m_values)
            if (name == option)
                fallback = value;
        return fallback;
    }

private:
    bool m_short = false;
    std::vector<std::pair<std::string, double>> m_values;
};

} // namespace testsupport
