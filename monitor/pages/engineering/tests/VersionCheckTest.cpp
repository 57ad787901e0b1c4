/*
 * Checks how a packed version value is split, printed and compared with a model's version; the
 * braces hold build, release and order, the reverse of the printed text.
 */
#include "monitor/pages/engineering/VersionCheck.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(VersionCheck, LabelsReadOrderReleaseBuild)
{
    EXPECT_EQ(versionText({7, 3, 12}), "012.003.007");
    // Three digits are a minimum width, so 65535 is printed whole.
    EXPECT_EQ(versionText({255, 255, 65535}), "65535.255.255");
    // 0x000A0301 splits into build 0x01, release 0x03 and order 0x000A.
    EXPECT_EQ(versionText(versionFromValue(0x000A'0301u)), "010.003.001");
    EXPECT_EQ(versionFromValue(0x1234'5678u), (qel::stc_device_version{0x78, 0x56, 0x1234}));
}

TEST(VersionCheck, BuildIsNotCompared)
{
    struct Case {
        const char* name;
        std::uint32_t controller;
        qel::stc_device_version model;
        VersionVerdict verdict;
    };
    // The last row shows that order and release 0 alone do not make a version undefined: with
    // build 1 on both sides it is a match.
    const Case cases[] = {
        {"builds differ", qel::stc_device_version{1, 3, 10}.toValue(), {2, 3, 10}, VersionVerdict::Match},
        {"releases differ", qel::stc_device_version{2, 4, 10}.toValue(), {2, 3, 10}, VersionVerdict::Mismatch},
        {"orders differ", qel::stc_device_version{2, 3, 11}.toValue(), {2, 3, 10}, VersionVerdict::Mismatch},
        {"controller reports 0", 0, {2, 3, 10}, VersionVerdict::Undefined},
        {"file has none", qel::stc_device_version{2, 3, 10}.toValue(), {0, 0, 0}, VersionVerdict::Undefined},
        {"only a build", qel::stc_device_version{1, 0, 0}.toValue(), {1, 0, 0}, VersionVerdict::Match},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareVersions(c.controller, c.model), c.verdict) << c.name;
}

} // namespace
} // namespace monitor
