/*
 * Compares the requests built for the controller services byte by byte, and feeds hand-written
 * answers to the functions that read them. Nothing here needs a link: each expectation calls a
 * layout function directly with literal bytes or text. Where the layout depends on the protocol,
 * the case first selects a variant through the fixture and then passes gProtocolVariant on, so the
 * order of those two steps matters. Answers are laid out with the status word in bytes 0-1 and
 * data from byte 2, and short ones are included to pin what a reader returns when a field is
 * missing.
 */
#include "ServiceLayoutFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServiceLayouts.h"

#include <optional>
#include <string>

namespace plclink {
namespace {

using LayoutTest = test::ServiceLayoutTest;

// Fills with 0 up to the size. An array already longer would be cut, so the size must not be below
// the current length.
ByteArray padTo(ByteArray bytes, std::size_t size)
{
    bytes.resize(size, 0);
    return bytes;
}

// Adds the characters alone, without a closing 0; a case that needs the 0 puts it into the text
// itself.
ByteArray withText(ByteArray head, const std::string& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

TEST_F(LayoutTest, StatusTextsPerVariant)
{
    struct Case {
        int variant;
        ByteArray response;
        std::optional<std::string> text;
    };
    // Byte 2 holds the state, and its meaning shifts with the variant: 3 is "No Application" in
    // variant 1 only, 5 in variants 2 and 3 only. A state unknown to the variant, or an answer
    // without byte 2, gives no text rather than a default.
    const Case cases[] = {
        {1, {0, 0, 0}, "Running"},        {2, {0, 0, 1}, "Not Running"}, {1, {0, 0, 3}, "No Application"},
        {2, {0, 0, 3}, std::nullopt},     {1, {0, 0, 5}, std::nullopt},  {2, {0, 0, 5}, "No Application"},
        {3, {0, 0, 5}, "No Application"}, {3, {0, 0, 3}, std::nullopt},  {2, {0, 0}, std::nullopt},
        {2, {0, 0, 2}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.response) + " variant " + std::to_string(c.variant));
        variant(static_cast<std::int16_t>(c.variant));
        EXPECT_EQ(PlcStatusText(gProtocolVariant, c.response), c.text);
    }
}

TEST_F(LayoutTest, CycleTimeText)
{
    struct Case {
        const char* name;
        ByteArray response;
        std::optional<std::string> text;
    };
    // In the first case bytes 6-7 hold 8, so the cycle time is 1000 / 8 = 125.0 ms, and 0x1194 =
    // 4500 from byte 2 on gives a worst time of 4.5 ms. A worst value below the figure is raised
    // to it: 1 becomes 500, shown as 0.5 ms. The rounding case has 1000 / 32 = 31.25 and 2250 /
    // 1000 = 2.25, which must become 31.3 and 2.3. A status other than 0 yields no text even when
    // the figures are there.
    const Case cases[] = {
        {"example", {0, 0, 0x94, 0x11, 0, 0, 8, 0}, "125.0ms (max. 4.5ms)"},
        {"zero figure counts as 1", {0, 0, 0, 0, 0, 0, 0, 0}, "1000.0ms (max. 0.0ms)"},
        {"worst raised to the figure", {0, 0, 1, 0, 0, 0, 0xF4, 0x01}, "2.0ms (max. 0.5ms)"},
        {"halves away from zero", {0, 0, 0xCA, 0x08, 0, 0, 32, 0}, "31.3ms (max. 2.3ms)"},
        {"no service", {50, 0, 0x94, 0x11, 0, 0, 8, 0}, std::nullopt},
        {"password", {112, 0, 0x94, 0x11, 0, 0, 8, 0}, std::nullopt},
        // The figure lies at bytes 6-7: a shorter answer has none.
        {"seven bytes", {0, 0, 0x94, 0x11, 0, 0, 8}, std::nullopt},
        {"three bytes", {0, 0, 0x94}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CycleTimeText(c.response), c.text);
    }
}

TEST_F(LayoutTest, ProgramIdReadsOnlyWhatTheResponseHolds)
{
    // The id is bytes 2-3, low byte first, and later bytes are ignored. A missing byte counts as
    // 0, so a short answer cannot be told from a small id by the result alone.
    EXPECT_EQ(ProgramIdOf(ByteArray{0, 0, 0x11, 0x47, 0xFF, 0xFF}), 0x4711);
    EXPECT_EQ(ProgramIdOf(ByteArray{0, 0, 0xFF, 0xFF}), 0xFFFF);
    EXPECT_EQ(ProgramIdOf(ByteArray{0, 0, 0x11}), 0x11);
    EXPECT_EQ(ProgramIdOf(ByteArray{0, 0}), 0);
    EXPECT_EQ(ProgramIdOf(ByteArray{}), 0);
}

TEST_F(LayoutTest, CrcSumTextKeepsTheReplyOrder)
{
    // The bytes from 2 on are printed in the order received, not swapped as a low-byte-first
    // number would be: 0x12, 0x34 stays "1234".
    EXPECT_EQ(CrcSumText(ByteArray{0, 0, 0x12, 0x34}), "1234");
    EXPECT_EQ(CrcSumText(ByteArray{0, 0, 0xAB, 0xCD, 0x01, 0x02}), "ABCD0102");
    EXPECT_EQ(CrcSumText(ByteArray{0, 0}), "");
}

TEST_F(LayoutTest, IdentityTexts)
{
    // Each text has a 32-byte field, at bytes 2-33 and 34-65. Padding to exactly 34 is what makes
    // the next withText start the second field at its proper place.
    ByteArray response = padTo(withText({0, 0}, "  CPU 167 "), 34);
    // Byte 6 is the U of "CPU". The first field drops a 0 inside the text and goes on reading, so
    // "CP 167 " is expected, unlike the second field.
    response[6] = 0; // NULs go after the trim, so the blank before the field's NUL fill stays
    response = padTo(withText(response, " SN 0042"), 66);
    response[34 + 8] = 0;
    response[34 + 9] = 'X'; // the second field ends at its first 0 byte
    std::string first, second;
    IdentityTextsOf(response, first, second);
    EXPECT_EQ(first, "CP 167 ");
    EXPECT_EQ(second, "SN 0042");

    // An answer that ends inside the first field gives what is there and clears the second text,
    // which still held "SN 0042".
    IdentityTextsOf(ByteArray{0, 0, 'A'}, first, second);
    EXPECT_EQ(first, "A");
    EXPECT_EQ(second, "");
}

TEST_F(LayoutTest, PasswordRequestsPerVariant)
{
    variant(1);
    // Variant 1 sends the password as a number in a 16-bit word: 4711 is 0x1267, so 0x67, 0x12. A
    // password that is no number is sent as 0.
    EXPECT_EQ(PasswordRequest(gProtocolVariant, "4711"), (ByteArray{212, 0, 0x67, 0x12}));
    EXPECT_EQ(PasswordRequest(gProtocolVariant, "secret"), (ByteArray{212, 0, 0, 0}));

    variant(2);
    // The length word of 6 counts the 2-byte signature and the text, which is filled with 0xFF
    // from 3 to 4 bytes.
    ByteArray v2 = PasswordRequest(gProtocolVariant, "abc");
    ASSERT_EQ(v2.size(), 10u);
    EXPECT_EQ(ByteArray(v2.begin(), v2.begin() + 4), (ByteArray{212, 0, 6, 0}));
    EXPECT_EQ(ByteArray(v2.begin() + 6, v2.end()), (ByteArray{'a', 'b', 'c', 0xFF}));
    // The signature covers the text with its 0xFF fill, not just the characters of the password.
    EXPECT_EQ(ReadWordLE(ByteView(v2).subspan(4)) & 0xFFFF, SignatureOfBytes(ByteArray{'a', 'b', 'c', 0xFF}, 2));

    variant(3);
    // Variant 3 uses 32-bit fields: five characters are filled to 8 bytes, and with a 4-byte
    // signature the length is 12. The code is 212 + 30 = 242.
    ByteArray v3 = PasswordRequest(gProtocolVariant, "abcde");
    ASSERT_EQ(v3.size(), 18u);
    EXPECT_EQ(ByteArray(v3.begin(), v3.begin() + 6), (ByteArray{242, 0, 12, 0, 0, 0}));
    EXPECT_EQ(ByteArray(v3.begin() + 10, v3.end()), (ByteArray{'a', 'b', 'c', 'd', 'e', 0xFF, 0xFF, 0xFF}));

    // An empty password sends no bytes after a signature of 0.
    EXPECT_EQ(PasswordRequest(gProtocolVariant, ""), (ByteArray{242, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(LayoutTest, FixedRequests)
{
    variant(3);
    // Mode 0 is sent as the bare code, without a mode byte; any value added there would change the
    // request's length.
    EXPECT_EQ(ResetRequest(0), ByteArray{19});
    EXPECT_EQ(ResetRequest(2), (ByteArray{19, 2}));
    const ByteArray target = CheckTargetIdRequest();
    ASSERT_EQ(target.size(), 9u);
    EXPECT_EQ(target[0], 66);
    EXPECT_EQ(ByteArray(target.begin() + 1, target.begin() + 5), TargetIdChallenge());
    EXPECT_EQ(ByteArray(target.begin() + 5, target.end()), (ByteArray{2, 0, 0, 0}));
    EXPECT_EQ(UploadProgramRequest(gProtocolVariant, 0x12345678), (ByteArray{238, 0, 0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(ClearStatisticRequest(gProtocolVariant, 2), (ByteArray{243, 0, 2}));
    EXPECT_EQ(SetRs232BaudrateRequest(gProtocolVariant, 5), (ByteArray{244, 0, 5}));
    EXPECT_EQ(SetCanBaudrateRequest(gProtocolVariant, 500), (ByteArray{245, 0, 0xF4, 0x01}));
    // Address and length are both 32-bit words, low byte first.
    EXPECT_EQ(BuildCrcSumRequest(gProtocolVariant, 0xA0000000, 0xFFFC),
              (ByteArray{248, 0, 0, 0, 0, 0xA0, 0xFC, 0xFF, 0, 0}));
    variant(1);
    // The bank is a 16-bit word, followed by the 32-bit address: 0x20000 becomes 0, 0, 2, 0.
    EXPECT_EQ(BankAddressSelectRequest(gProtocolVariant, 1, 0x20000), (ByteArray{216, 0, 1, 0, 0, 0, 2, 0}));
    // This service starts with its code as a single byte, so the identifier follows at byte 1
    // without a 0 between them.
    EXPECT_EQ(AssignModulIdentifierRequest(gProtocolVariant, 227), (ByteArray{202, 227}));
    EXPECT_EQ(CommandTextRequest("GetDownloadId"), withText({146, 0, 0, 0, 0}, std::string("GetDownloadId") + '\0'));
    // Five bytes of head, 13 characters and the closing 0 make 19.
    EXPECT_EQ(CommandTextRequest("GetDownloadId").size(), 19u);
}

TEST_F(LayoutTest, DownloadIdAnswers)
{
    // The answer's text starts at byte 7, after this head.
    const ByteArray head{0, 0, 146, 0, 0, 0, 0};
    variant(3);
    // Variant 3 expects the label with " 1:" and variant 2 without the 1; the other variant's
    // label counts as no answer.
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual Download-ID 1: 12")), "12");
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, padTo(withText(head, "Actual Download-ID 1: 7"), 40)), "7");
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual Download-ID: 12")), std::nullopt);
    variant(2);
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual Download-ID: 32")), "32");
    // Only the digits after the label are kept, so "1-2x" becomes "12". A label with nothing after
    // it gives an empty text, while a missing label gives none; callers can tell the two apart.
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual Download-ID: 1-2x")), "12");
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual Download-ID:")), "");
    EXPECT_EQ(DownloadIdOf(gProtocolVariant, withText(head, "Actual")), std::nullopt);
    EXPECT_TRUE(IsDownloadIdConfirmation(withText(head, "Actual Download-ID: 5")));
    EXPECT_FALSE(IsDownloadIdConfirmation(withText(head, "Actual Download")));
}

TEST_F(LayoutTest, IdentityKeyAndText)
{
    // Name at characters 59-90, version at 91-122, vendor at 123-154 of the login text.
    const auto loginText = [](const std::string& name, const std::string& version) {
        // The 58 filler characters put the name at character 59 counted from 1, and the fixed
        // 32-character fields keep version and vendor in place whatever the lengths of the texts.
        std::string text(58, 'x');
        text += name + std::string(32 - name.size(), '\0');
        text += version + std::string(32 - version.size(), '\0');
        text += "Qelvard" + std::string(25, '\0');
        return text;
    };
    variant(2);
    // The key is 16 characters: 7 from the name and 9 from the version, each filled with blanks or
    // cut. "V2.3.9.1.12345" is therefore cut to "V2.3.9.1.".
    EXPECT_EQ(GetIdentityKey(gProtocolVariant, loginText("SIM167 C167 Sim", "V2.3.9.1")), "SIM167 V2.3.9.1 ");
    EXPECT_EQ(GetIdentityKey(gProtocolVariant, loginText("BOOTLD B1.00", "")), "BOOTLD B1.00    ");
    EXPECT_EQ(GetIdentityKey(gProtocolVariant, loginText("AB", "V2.3.9.1.12345")), "AB     V2.3.9.1.");
    gUserIdentity = "App 1";
    EXPECT_EQ(
        FormatIdentityText(gProtocolVariant, loginText("SIM167 C167 Sim", "V2.3.9.1"), "Running",
                           "125.0ms (max. 4.5ms)"),
        "SIM167 C167 Sim\r\nV2.3.9.1\r\nQelvard\r\nApp 1\r\n\r\nStatus: Running\r\nCycletime: 125.0ms (max. 4.5ms)");
    // An empty version still takes its line, while an empty cycle time drops the whole Cycletime
    // line. The user identity line is expected empty too, although gUserIdentity was set above and
    // is not reset here.
    EXPECT_EQ(FormatIdentityText(gProtocolVariant, loginText("BOOTLD B1.00", ""), "Not Running", ""),
              "BOOTLD B1.00\r\n\r\nQelvard\r\n\r\n\r\nStatus: Not Running");
    variant(1);
    // In variant 1 the login text is itself the key, trailing blanks included.
    EXPECT_EQ(GetIdentityKey(gProtocolVariant, "VPX-SIM V2.10  "), "VPX-SIM V2.10  ");
    EXPECT_EQ(FormatIdentityText(gProtocolVariant, "VPX", "Running", ""), "Identity: VPX\r\n\r\nStatus: Running");
    // The cast forces a value outside the variants used elsewhere, for which the text must be
    // empty.
    gProtocolVariant = static_cast<ProtocolVariant>(4);
    EXPECT_EQ(FormatIdentityText(gProtocolVariant, "VPX", "Running", ""), "");
}

TEST_F(LayoutTest, LeadingNumber)
{
    // Leading blanks are skipped and reading stops at the first character that is no digit. Text
    // without a number gives 0, and a number too large stops at the highest 32-bit signed value
    // instead of wrapping.
    EXPECT_EQ(LeadingNumber("4711"), 4711);
    EXPECT_EQ(LeadingNumber("  12ab"), 12);
    EXPECT_EQ(LeadingNumber("-3"), -3);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("99999999999"), 0x7FFFFFFF);
}

} // namespace
} // namespace plclink
