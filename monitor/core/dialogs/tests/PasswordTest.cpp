/*
 * Checks the password dialog down to the real hashing, so each match costs a key derivation. The
 * first tests cover the stored form and its place in the INI file; the later ones type into a pad
 * and watch OK, the clear key and the count of clears. Hashes are made afresh in the tests because
 * their salt differs every time, so they are compared by matching and not as text.
 */
#include "monitor/core/dialogs/PasswordPad.h"
#include "monitor/core/settings/PagePasswords.h"

#include "platform/ini/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <sodium.h>

namespace monitor {
namespace {

using testsupport::TempDir;

TEST(PagePasswords, StoredFormIsSaltedAndMatchesOnlyItsPassword)
{
    const std::string a = hashPagePassword("5821");
    const std::string b = hashPagePassword("5821");
    EXPECT_NE(a, b) << "a salt of its own";
    // The password must not be readable inside its stored form.
    EXPECT_EQ(a.find("5821"), std::string::npos);
    EXPECT_TRUE(pagePasswordMatches(a, "5821"));
    EXPECT_TRUE(pagePasswordMatches(b, "5821"));
    EXPECT_FALSE(pagePasswordMatches(a, "582"));
    EXPECT_FALSE(pagePasswordMatches(a, "58210"));
    EXPECT_FALSE(pagePasswordMatches(a, ""));
}

TEST(PagePasswords, WhatIsNotOurHashMatchesNothing)
{
    // A right hash of other costs is not run: an edited INI could ask for minutes or gigabytes
    // on every key press.
    ASSERT_EQ(sodium_init() < 0, false);
    char otherCosts[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(otherCosts, "5821", 4, 3, 8u << 20), 0);
    // The library itself accepts this hash, so the refusal below must come from the check of its
    // costs.
    ASSERT_EQ(crypto_pwhash_str_verify(otherCosts, "5821", 4), 0);
    // The candidates are plain text, an empty string, a bare prefix, the hash of other costs and a
    // text longer than a stored hash can be.
    for (const std::string& stored : {std::string("5821"), std::string(), std::string("$argon2id$"),
                                      std::string(otherCosts), std::string(500, '$')}) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(pagePasswordMatches(stored, "5821"));
        // Offering the stored text as the password guards against a plain comparison of the two.
        EXPECT_FALSE(pagePasswordMatches(stored, stored));
    }
}

TEST(PagePasswords, IniLinesAreReadBackAndMissingKeysGiveTheDefaults)
{
    TempDir dir{"monitor_passwords"};
    const std::string path = dir.file("JomMonitor.ini");
    {
        platform::IniFile ini(path);
        // Writes an unrelated section, so the file exists but has no password keys.
        ini.writeInteger("SERVER_1", "PORT", 61000);
    }
    PagePasswords p = readPagePasswords(platform::IniFile(path));
    EXPECT_TRUE(pagePasswordMatches(p.system, "5821"));
    EXPECT_TRUE(pagePasswordMatches(p.engineering, "9164"));
    EXPECT_FALSE(pagePasswordMatches(p.system, "9164"));

    const std::string line = pagePasswordIniLine(PagePassword::Engineering, "123456");
    // rfind from position 0 is a prefix test.
    ASSERT_EQ(line.rfind("ENGINEERING=$argon2id$", 0), 0u) << line;
    {
        platform::IniFile ini(path);
        // Cut at the first '=', since the hash contains more of them. Section and key are written
        // in another case than the line below uses, and both must be found.
        ini.writeString("Passwords", "engineering", line.substr(line.find('=') + 1));
        ini.writeString("PASSWORDS", "SYSTEM", "   ");
    }
    p = readPagePasswords(platform::IniFile(path));
    EXPECT_TRUE(pagePasswordMatches(p.engineering, "123456"));
    EXPECT_FALSE(pagePasswordMatches(p.engineering, "9164"));
    EXPECT_TRUE(pagePasswordMatches(p.system, "5821")) << "a blank setting is no setting";
}

TEST(PasswordPad, OkOnlyWhileTheTypedDigitsAreThePassword)
{
    PasswordPad pad(hashPagePassword("5821"));
    EXPECT_FALSE(pad.okEnabled());
    EXPECT_FALSE(pad.clearEnabled());
    struct Step {
        const char* key;
        bool ok;
    };
    // The second "1" makes the text one too long, so OK goes off. The empty key leaves the text as
    // it was but still counts as a character.
    for (const Step& s :
         {Step{"5", false}, Step{"8", false}, Step{"2", false}, Step{"1", true}, Step{"1", false}, Step{"", false}}) {
        pad.type(s.key);
        EXPECT_EQ(pad.okEnabled(), s.ok) << pad.shown();
        EXPECT_TRUE(pad.clearEnabled());
    }
    EXPECT_EQ(pad.shown(), 6u);
    // The first clear of this pad, so it empties the field without closing.
    EXPECT_FALSE(pad.clear());
    EXPECT_EQ(pad.shown(), 0u);
    EXPECT_FALSE(pad.clearEnabled());
    for (const char* d : {"5", "8", "2", "1"})
        pad.type(d);
    EXPECT_TRUE(pad.okEnabled()) << "after Сброс it starts over";
}

TEST(PasswordPad, ThirdClearCloses)
{
    // Clears count even when nothing has been typed.
    PasswordPad pad(hashPagePassword("5821"));
    EXPECT_FALSE(pad.clear());
    EXPECT_FALSE(pad.clear());
    EXPECT_TRUE(pad.clear());
}

TEST(PasswordPad, BlankSetPasswordKeepsTheDefault)
{
    PasswordPad pad(hashPagePassword("5821"));
    pad.SetPassword("  \t");
    pad.SetPassword("");
    for (const char* d : {"5", "8", "2", "1"})
        pad.type(d);
    EXPECT_TRUE(pad.okEnabled());

    PasswordPad other(hashPagePassword("5821"));
    // Replaced before any typing, so the first match already runs against the new hash.
    other.SetPassword(hashPagePassword("9164"));
    for (const char* d : {"5", "8", "2", "1"})
        other.type(d);
    EXPECT_FALSE(other.okEnabled());
    // Without this the next four digits would be added to the four already typed and could not
    // match.
    other.clear();
    for (const char* d : {"9", "1", "6", "4"})
        other.type(d);
    EXPECT_TRUE(other.okEnabled());
}

} // namespace
} // namespace monitor
