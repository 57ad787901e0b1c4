// The command line of a benchmark without Qt's parser: --short, the brief form that tools/bench runs
// to see that every line still gives its figure, options that take a number, at most one argument
// of the bench's own (a folder, a name to pick by) and --help; and the kind of build it runs in.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// Figures of a sanitizer or an unoptimised build say little of the code: a bench's lines name it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr const char* kBenchBuild = "sanitizer build";
#elif defined(__OPTIMIZE__)
inline constexpr const char* kBenchBuild = "optimised build";
#else
inline constexpr const char* kBenchBuild = "unoptimised build";
#endif

class BenchOptions {
public:
    // operand: what the bench's own argument is, for the message; empty: the bench takes none. Ends
    // the program with exit code 2 and a message on standard error for an argument that is none of
    // --short, the numbered options given and the one operand; --help (or -h) prints about and the
    // options on standard output and ends it with exit code 0.
    BenchOptions(int argc, char** argv, std::initializer_list<std::string_view> numbered, std::string_view operand = {},
                 std::string_view about = {})
    {
        bool operandGiven = false;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--short") {
                m_short = true;
                continue;
            }
            if (arg == "--help" || arg == "-h") {
                if (!about.empty())
                    std::printf("%.*s\n", static_cast<int>(about.size()), about.data());
                std::printf("usage: %s", argv[0]);
                printOptions(stdout, numbered, operand);
                std::exit(0);
            }
            if (!operand.empty() && !operandGiven && !arg.starts_with("--")) {
                m_operand = arg;
                operandGiven = true;
                continue;
            }
            bool known = false;
            for (const std::string_view option : numbered)
                known = known || option == arg;
            char* end = nullptr;
            if (!known || i + 1 >= argc || (std::strtod(argv[i + 1], &end), *end != '\0' || end == argv[i + 1])) {
                std::fprintf(stderr, "%s: %s is not an option, or lacks its number; options:", argv[0], argv[i]);
                printOptions(stderr, numbered, operand);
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
    // Every number the option was given, in order; an option that may come again.
    std::vector<double> numbers(std::string_view option) const
    {
        std::vector<double> given;
        for (const auto& [name, value] : m_values)
            if (name == option)
                given.push_back(value);
        return given;
    }
    // The bench's own argument; empty when none was given.
    const std::string& operand() const { return m_operand; }

private:
    static void printOptions(std::FILE* to, std::initializer_list<std::string_view> numbered, std::string_view operand)
    {
        std::fprintf(to, " --short");
        for (const std::string_view option : numbered)
            std::fprintf(to, " %.*s N", static_cast<int>(option.size()), option.data());
        if (!operand.empty())
            std::fprintf(to, " [%.*s]", static_cast<int>(operand.size()), operand.data());
        std::fprintf(to, "\n");
    }

    bool m_short = false;
    std::string m_operand;
    std::vector<std::pair<std::string, double>> m_values;
};

} // namespace testsupport
