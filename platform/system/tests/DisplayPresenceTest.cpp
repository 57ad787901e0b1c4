/*
 * Runs a table of environments and argument lists through both functions. Each case sets the three
 * variables, asks for the display, lets the fallback act and then checks what it left in
 * QT_QPA_PLATFORM. A guard object puts the variables back after each case, so the cases depend
 * neither on each other nor on the machine's own display.
 */
#include "platform/system/DisplayPresence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Sets the three variables for one case and gives the test's own values back afterwards.
class DisplayVariables {
public:
    // A variable that values does not name is removed, not left alone; otherwise "nothing set"
    // would fail on a machine with a display.
    explicit DisplayVariables(const Environment& values)
    {
        for (const char* name : kNames) {
            const char* was = std::getenv(name);
            // No value means the variable was not set, which the destructor must tell from one set
            // to an empty string. The text is copied because a later setenv may invalidate the
            // pointer.
            m_saved[name] = was ? std::optional<std::string>(was) : std::nullopt;
            apply(name, values.count(name) ? values.at(name) : std::nullopt);
        }
    }
    ~DisplayVariables()
    {
        for (const auto& [name, value] : m_saved)
            apply(name.c_str(), value);
    }

private:
    // These must cover each variable DisplayAvailable reads; one left out would let the
    // surroundings of the test into its results.
    static constexpr const char* kNames[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    static void apply(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST(DisplayPresence, OffscreenOnlyWhereNothingElseIsNamed)
{
    struct Case {
        const char* name;
        Environment environment;
        bool available;
        std::vector<const char*> arguments = {"program"};
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        {"all empty", {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, false},
        {"an X display", {{"DISPLAY", ":0"}}, true},
        {"a Wayland display", {{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {"a platform named", {{"QT_QPA_PLATFORM", "minimal"}}, true},
        {"the toolkit's option", {}, true, {"program", "-platform", "minimal"}},
        {"its long form", {}, true, {"program", "--ini", "x", "--platform", "minimal"}},
        {"the option without its value", {}, false, {"program", "-platform"}},
        {"the program's own name", {}, false, {"-platform", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives to the end of the round, so it also undoes the "offscreen" the fallback writes.
        // Without that, the case after "nothing set" would find a platform named.
        const DisplayVariables variables(c.environment);
        const int argc = static_cast<int>(c.arguments.size());
        EXPECT_EQ(DisplayAvailable(argc, c.arguments.data()), c.available);
        const char* before = std::getenv("QT_QPA_PLATFORM");
        // Copied before the next call, which may change the variable behind the pointer.
        const std::string platformBefore = before ? before : "";
        EXPECT_EQ(RunOffscreenWithoutDisplay(argc, c.arguments.data()), !c.available);
        const char* after = std::getenv("QT_QPA_PLATFORM");
        // With a display the variable keeps its value, where unset and empty both read as empty;
        // without one it must now say "offscreen".
        EXPECT_EQ(after ? std::string(after) : std::string(), c.available ? platformBefore : std::string("offscreen"));
        // Holds in both kinds of case: the fallback has named a platform, so a second call would
        // change nothing.
        EXPECT_TRUE(DisplayAvailable(argc, c.arguments.data()));
    }
}

} // namespace
} // namespace platform
