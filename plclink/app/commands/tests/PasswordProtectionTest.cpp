#include "plclink/app/commands/PasswordProtection.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using namespace plclink;

class PasswordProtectionTest : public testing::Test {
protected:
    PasswordProtectionTest() { useKeysOf(user); }
    static void useKeysOf(const testsupport::TempDir& home) { setenv("XDG_CONFIG_HOME", home.path().c_str(), 1); }

    testsupport::TempDir user{"plclink_key_user"};
    testsupport::TempDir otherUser{"plclink_key_other"};
};

TEST_F(PasswordProtectionTest, RoundTripKeepsBlanksCaseAndAccents)
{
    for (const std::string password : {"Secret", "  two blanks  ", "", "Grüße 42", "a=b/c+d"}) {
        SCOPED_TRACE(password);
        const std::optional<std::string> sealed = ProtectPassword(password);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->find(password.empty() ? "\n" : password), std::string::npos) << "clear text in " << *sealed;
        EXPECT_EQ(sealed->find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(sealed->size() % 4, 0u) << "Base64 with padding";
        EXPECT_EQ(UnprotectPassword(*sealed), password);
    }
}

TEST_F(PasswordProtectionTest, TheKeyFileIsTheUsersAloneAndStaysTheSame)
{
    const std::string first = ProtectPassword("x").value();
    struct stat info {};
    ASSERT_EQ(::stat(PasswordKeyPath().c_str(), &info), 0);
    EXPECT_EQ(PasswordKeyPath(), user.path() / "plclink" / "password.key");
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string second = ProtectPassword("x").value();
    EXPECT_NE(first, second) << "a fresh nonce each time";
    EXPECT_EQ(UnprotectPassword(first), "x");
}

TEST_F(PasswordProtectionTest, AValueSealedByAnotherUserOrDamagedDoesNotOpen)
{
    useKeysOf(otherUser);
    const std::string foreign = ProtectPassword("Secret").value();
    useKeysOf(user);
    EXPECT_EQ(UnprotectPassword(foreign), std::nullopt) << "no key yet";
    const std::string own = ProtectPassword("Secret").value();
    EXPECT_EQ(UnprotectPassword(foreign), std::nullopt) << "another key";

    std::string flipped = own;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    for (const std::string& damaged :
         {flipped, own.substr(0, 8), std::string("Secret"), std::string("!!!!"), std::string()}) {
        SCOPED_TRACE(damaged);
        EXPECT_EQ(UnprotectPassword(damaged), std::nullopt);
    }
}

} // namespace
