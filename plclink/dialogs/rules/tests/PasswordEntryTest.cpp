#include "plclink/dialogs/rules/PasswordEntry.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

PasswordText typed(PasswordText box, const std::string& keys, ProtocolVariant variant)
{
    for (const char key : keys)
        TypePasswordKey(box, key, variant);
    return box;
}

TEST(PasswordEntry, KeysByVariant)
{
    // variant, box before, keys, text after, cursor after
    struct Case {
        ProtocolVariant variant;
        const char* beforeText;
        std::size_t beforeCursor;
        std::string keys;
        std::string text;
        std::size_t cursor;
    };
    const std::string backspace(1, kBackspaceKey);
    const Case cases[] = {
        {pvVorplex, "", 0, "12a3", "123", 3},        // a letter between digits is dropped
        {pvVorplex, "", 0, "12345", "1234", 4},      // a fifth digit is refused
        {pvVorplex, "1234", 1, "9", "1934", 2},      // overtype inside the text, also at the limit
        {pvVorplex, "1234", 1, backspace, "134", 1}, // Backspace removes the character right of the cursor
        {pvVorplex, "1234", 4, backspace, "123", 3}, // at the end it removes the one before
        {pvVorplex, "", 0, backspace, "", 0},
        {pvVorplex, "123456", 6, "7", "123456", 6}, // a longer password stays whole; nothing is appended
        {pvC167, "", 0, "aB c!", "aB c!", 5},
        {pvC167, "", 0, "xxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx", 16}, // 20 keys, 16 taken
        {pvTricore, "abc", 0, "XY", "XYc", 2},
        {pvC167, "abc", 1, "\t", "abc", 1},     // other control keys change nothing
        {pvC167, "ab", 2, "\xC3\xA9", "ab", 2}, // a character beyond ASCII, byte by byte
        {pvC167,
         "\xD0\x96"
         "b",
         0, "x", "xb", 1},                           // a stored Cyrillic letter is replaced whole
        {pvC167, "a\xD0\x96", 3, backspace, "a", 1}, // ... and removed whole
        {pvC167, "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96", 16, "12345678x",
         "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96"
         "12345678",
         24}, // 16 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " text '" << c.beforeText << "' keys '"
                                        << c.keys << "'");
        const PasswordText after = typed({c.beforeText, c.beforeCursor}, c.keys, c.variant);
        EXPECT_EQ(after.text, c.text);
        EXPECT_EQ(after.cursor, c.cursor);
    }
    EXPECT_EQ(PasswordMaxLength(pvVorplex), 4u);
    EXPECT_EQ(PasswordMaxLength(pvTricore), 16u);
}

TEST(PasswordEntry, TextArrivingWholeGoesByTheKeysRules)
{
    struct Case {
        ProtocolVariant variant;
        const char* beforeText;
        std::size_t beforeCursor;
        const char* pasted;
        const char* text;
        std::size_t cursor;
    };
    const Case cases[] = {
        {pvVorplex, "12", 2, "abcdefgh", "12", 2},
        {pvVorplex, "12", 2, "3x456", "1234", 4},     // filtered, then cut at the limit
        {pvVorplex, "1", 1, "\xC3\xA9", "1", 1},      // é
        {pvVorplex, "1234", 0, "98", "9834", 2},      // overtype, as typed
        {pvC167, "ab", 2, "\xC3\xBC!\n\b", "ab!", 3}, // ü and control characters dropped, no Backspace
        {pvTricore, "xxxxxxxxxxxxxxx", 15, "yz", "xxxxxxxxxxxxxxxy", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " pasted '" << c.pasted << "'");
        PasswordText box{c.beforeText, c.beforeCursor};
        TypePasswordText(box, c.pasted, c.variant);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.cursor, c.cursor);
    }
}

using PasswordConfirmation = test::FreshStateTest;

TEST_F(PasswordConfirmation, OkStoresTextAndFlag)
{
    gStorePassword = true;
    ConfirmPassword("4711", false);
    EXPECT_EQ(gPassword, "4711");
    EXPECT_FALSE(gStorePassword);
}

} // namespace
} // namespace plclink
