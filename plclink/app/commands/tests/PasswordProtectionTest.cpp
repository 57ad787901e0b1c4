/*
 * Checks sealing and opening of passwords against a real key file on disk. The fixture points
 * XDG_CONFIG_HOME at a temporary folder, the key path follows that variable, and the first seal
 * there makes the key. Switching the variable to the second folder therefore gives values sealed
 * with another key. Refusals are compared with their full text, so rewording a message breaks
 * these tests.
 */
#include "plclink/app/commands/PasswordProtection.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using namespace plclink;
namespace fs = std::filesystem;

class PasswordProtectionTest : public testing::Test {
protected:
    // The folders are members, so they exist before this body runs. Without the call a test would
    // use the key under whatever XDG_CONFIG_HOME held before; setenv copies the string, and its
    // last argument, 1, overwrites an existing value.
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
        // Searching for an empty string succeeds at position 0 in any text, so for the empty
        // password a line break is looked for instead.
        EXPECT_EQ(sealed->find(password.empty() ? "\n" : password), std::string::npos) << "clear text in " << *sealed;
        EXPECT_EQ(sealed->find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(sealed->size() % 4, 0u) << "Base64 with padding";
        // The opened password is an optional: for the empty password it must hold an empty string,
        // which is not the nullopt of a refusal.
        EXPECT_EQ(UnprotectPassword(*sealed).password, password);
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
    EXPECT_EQ(UnprotectPassword(first).password, "x");
}

// Another key's value is told apart from a damaged one, whichever byte was hit: the check the seal
// carries needs no key.
TEST_F(PasswordProtectionTest, AValueOfAnotherKeyIsToldApartFromADamagedOne)
{
    useKeysOf(otherUser);
    const std::string foreign = ProtectPassword("Secret").value();
    useKeysOf(user);
    // Built after the switch back, because the message names the key file looked for now, not the
    // one the value was sealed with.
    const std::string anotherKey = "was sealed with another key than " + PasswordKeyPath().string();
    EXPECT_EQ(UnprotectPassword(foreign).whyNot, anotherKey) << "no key yet";
    // This seal makes the user's key, so the foreign value is tried once with no key file and once
    // with a different key.
    const std::string own = ProtectPassword("Secret").value();
    EXPECT_EQ(UnprotectPassword(foreign).whyNot, anotherKey);

    const auto flippedAt = [&own](std::size_t at) {
        std::string flipped = own;
        // An A becomes B and any other digit becomes A, so the value differs whatever the random
        // nonce made of it, and it stays valid Base64.
        flipped[at] = flipped[at] == 'A' ? 'B' : 'A';
        return flipped;
    };
    // The last digit before the padding can carry bits that decode to nothing, so a flip there
    // might leave the bytes unchanged. Two digits earlier all six bits count: in a last group
    // "XYZ=" that is X.
    const std::size_t lastDigit = own.find('=') == std::string::npos ? own.size() - 1 : own.find('=') - 1;
    struct Case {
        std::string value;
        std::string whyNot;
    };
    // The three cuts fail at different stages. Four digits off still decodes but fails the check,
    // eight digits decode to only 6 bytes, and one digit off leaves a length that is no multiple
    // of four.
    const Case cases[] = {
        {flippedAt(2), "is damaged (its check fails)"},  // the nonce
        {flippedAt(40), "is damaged (its check fails)"}, // the MAC
        {flippedAt(60), "is damaged (its check fails)"}, // the sealed password
        {flippedAt(lastDigit - 2), "is damaged (its check fails)"},
        {own.substr(0, own.size() - 4), "is damaged (its check fails)"},
        {own.substr(0, 8), "is damaged (cut short)"},
        {own.substr(0, own.size() - 1), "is damaged (not Base64)"},
        {"!!!!", "is damaged (not Base64)"},
        {"", "is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const UnsealedPassword unsealed = UnprotectPassword(c.value);
        EXPECT_EQ(unsealed.password, std::nullopt);
        EXPECT_EQ(unsealed.whyNot, c.whyNot);
    }
}

// What stands in the key's place and is no key of ours is refused with the reason and left as it is:
// nothing waits on a FIFO or reads a device's endless bytes, and no password is sealed or opened.
TEST_F(PasswordProtectionTest, WhatIsNoKeyIsRefusedWithItsReasonAndLeftAlone)
{
    // Sealed in the other folder, so the key's place in the user's folder stays free for the
    // cases. The value belongs to another key, yet each case expects the fault of the key file:
    // that one is reported first.
    useKeysOf(otherUser);
    const std::string sealed = ProtectPassword("Secret").value();
    useKeysOf(user);
    const fs::path key = PasswordKeyPath();
    const auto bytes = [&key](std::size_t count) { std::ofstream(key, std::ios::binary) << std::string(count, 'k'); };
    struct Case {
        const char* name;
        std::function<void()> place;
        std::string reason;
        std::function<bool()> leftAlone;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0); }, "is a FIFO, not a regular file",
         [&] { return fs::is_fifo(key); }},
        {"folder", [&] { fs::create_directory(key); }, "is a folder, not a regular file",
         [&] { return fs::is_directory(key); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", key); }, "is a device, not a regular file",
         [&] { return fs::read_symlink(key) == "/dev/zero"; }},
        {"dangling link", [&] { fs::create_symlink("gone.key", key); }, "is a symbolic link to nothing",
         [&] { return fs::is_symlink(key) && !fs::exists(key.parent_path() / "gone.key"); }},
        {"empty", [&] { bytes(0); }, "holds 0 bytes, not a key's 32", [&] { return fs::file_size(key) == 0; }},
        {"31 bytes", [&] { bytes(31); }, "holds 31 bytes, not a key's 32", [&] { return fs::file_size(key) == 31; }},
        {"34 bytes", [&] { bytes(34); }, "holds 34 bytes, not a key's 32", [&] { return fs::file_size(key) == 34; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkfifo and create_symlink need a free name, so what the last case placed goes first.
        // remove_all deletes a link itself, not its target.
        fs::remove_all(key.parent_path());
        fs::create_directories(key.parent_path());
        c.place();
        const std::string fault = "the key file " + key.string() + " " + c.reason;
        EXPECT_EQ(PasswordKeyFault(), fault);
        EXPECT_EQ(ProtectPassword("Secret"), std::nullopt);
        EXPECT_EQ(UnprotectPassword(sealed).whyNot, "cannot be opened: " + fault);
        EXPECT_TRUE(c.leftAlone());
    }
}

// A key that cannot be made says why; the key is made on the first need, and only then.
TEST_F(PasswordProtectionTest, AKeyThatCannotBeMadeSaysWhy)
{
    const fs::path key = PasswordKeyPath();
    const std::string sealed = ProtectPassword("x").value();
    fs::remove_all(key.parent_path());
    EXPECT_EQ(UnprotectPassword(sealed).whyNot, "was sealed with another key than " + key.string());
    EXPECT_FALSE(fs::exists(key)) << "opening makes no key";

    // The name is free since the folder was removed above. The temporary stream closes at the end
    // of the statement, so the file is there when the key is looked for, and a path leading
    // through a regular file fails with "Not a directory".
    std::ofstream(key.parent_path()) << "a file where the key's folder belongs";
    EXPECT_EQ(PasswordKeyFault(), "the key file " + key.string() + " cannot be read: Not a directory");
    EXPECT_EQ(ProtectPassword("x"), std::nullopt);
}

} // namespace
