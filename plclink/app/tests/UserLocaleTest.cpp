// The program's locale comes from the environment: a German user's log times carry a decimal comma;
// a locale the system lacks leaves "C" and the program runs on.
#include "plclink/diag/log/LogEntry.h"
#include "plclink/lifecycle/UserLocale.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <locale>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the scope of the test, then restores it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

class UserLocaleTest : public testing::Test {
protected:
    ~UserLocaleTest() override { std::locale::global(m_before); }

    testsupport::TempDir locales{"plclink_locales"};

private:
    std::locale m_before = std::locale();
};

TEST_F(UserLocaleTest, TheUsersLocaleGivesTheLogTimesItsDecimalSeparator)
{
    // The locale is compiled for the test, so the test does not depend on the locales installed.
    const QString compiled = QString::fromStdString((locales.path() / "de_DE.UTF-8").string());
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled}) != 0)
        GTEST_SKIP() << "localedef cannot compile de_DE here";
    ScopedVariable path("LOCPATH", locales.path().string());
    ScopedVariable all("LC_ALL", "de_DE.UTF-8");
    plclink::InstallUserLocale();
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(std::locale()).decimal_point(), ',');
    EXPECT_EQ(plclink::FormatLogTime(3725, 250), "1:02:05,250");
}

TEST_F(UserLocaleTest, AMissingLocaleFallsBackToC)
{
    ScopedVariable path("LOCPATH", locales.path().string());
    ScopedVariable all("LC_ALL", "xx_XX.UTF-8");
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimals)); // what a start before left
    EXPECT_NO_THROW(plclink::InstallUserLocale());
    EXPECT_EQ(std::locale().name(), "C");
    EXPECT_EQ(plclink::FormatLogTime(3725, 250), "1:02:05.250");
}

} // namespace
