// The one-instance rule by the INI file's identity: every way to the same file, and to the same
// place once the running monitor has written its INI anew, finds the lock taken.
#include "monitor/MonitorInstance.h"
#include "platform/ini/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace monitor {
namespace {

namespace fs = std::filesystem;
using Result = MonitorInstance::Result;

TEST(MonitorInstance, EveryNameOfTheIniAndOfItsPlaceFindsTheLockTaken)
{
    const testsupport::TempDir dir("monitor_instance");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = runtime != nullptr;
    const std::string runtimeBefore = hadRuntime ? runtime : "";
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    const std::string ini = dir.write("JomMonitor.ini", "[PATHS]\r\n");
    fs::create_directory(dir.file("other"));
    const std::string linked = dir.file("other/Linked.ini");
    fs::create_hard_link(ini, linked);
    fs::create_directory_symlink(dir.path(), dir.file("again"));

    MonitorInstance first = takeMonitorInstance(ini);
    ASSERT_EQ(first.result, Result::Started) << first.lockFailure;
    const auto secondOn = [](const std::string& path) { return takeMonitorInstance(path).result; };
    EXPECT_EQ(secondOn(dir.file("again/./JomMonitor.ini")), Result::AlreadyRunning) << "another spelling";
    EXPECT_EQ(secondOn(linked), Result::AlreadyRunning) << "a hard link";
    // The monitor writes its INI beside it and renames it into place: another file at the same place.
    ASSERT_TRUE(platform::IniFile(ini).writeString("PATHS", "BASE_DIR", "base"));
    ASSERT_EQ(fs::hard_link_count(ini), 1u);
    EXPECT_EQ(secondOn(ini), Result::AlreadyRunning) << "the INI written anew";
    EXPECT_EQ(secondOn(linked), Result::AlreadyRunning) << "the file the first one started on";
    EXPECT_EQ(secondOn(dir.write("Other.ini", "[PATHS]\r\n")), Result::Started) << "another INI file";

    first = {};
    EXPECT_EQ(secondOn(linked), Result::Started) << "no lock left behind";
    if (hadRuntime)
        ::setenv("XDG_RUNTIME_DIR", runtimeBefore.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace monitor
