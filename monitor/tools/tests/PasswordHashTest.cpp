/*
 * Runs the password hash tool as a child process and checks its exit code and standard output. One
 * test feeds the printed value back to the matching function, the others cover the help options
 * and the refused arguments.
 */
#include "monitor/core/settings/PagePasswords.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace monitor {
namespace {

struct ToolRun {
    int exitCode;
    std::string out;
};

ToolRun run(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(PASSWORD_HASH_BIN), args);
    // An ASSERT macro cannot be used in a function that returns a value, so a timeout is recorded
    // as a failure and the run goes on.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput().toStdString()};
}

TEST(PasswordHashTool, PrintsALineThatTheMonitorReadsBack)
{
    const ToolRun r = run({"engineering", "4711"});
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_EQ(r.out.rfind("ENGINEERING=", 0), 0u) << r.out;
    ASSERT_EQ(r.out.back(), '\n');
    // "ENGINEERING=" takes 12 characters and the newline one more, so 13 come off the length to
    // leave the bare value.
    const std::string stored = r.out.substr(12, r.out.size() - 13);
    EXPECT_TRUE(pagePasswordMatches(stored, "4711"));
    EXPECT_FALSE(pagePasswordMatches(stored, "471"));
    EXPECT_EQ(run({"system", "0"}).out.rfind("SYSTEM=$argon2id$", 0), 0u);
}

TEST(PasswordHashTool, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const ToolRun r = run({option});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: jom_password_hash system|engineering DIGITS\n", 0), 0u) << r.out;
    }
}

TEST(PasswordHashTool, RefusesWhatTheKeypadCannotType)
{
    for (const QStringList& args :
         {QStringList{}, QStringList{"system"}, QStringList{"system", ""}, QStringList{"system", "12a4"},
          QStringList{"other", "1234"}, QStringList{"system", "1234", "5"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 2);
        // A refusal writes the usage to standard error, which run does not collect.
        EXPECT_TRUE(r.out.empty());
    }
}

} // namespace
} // namespace monitor
