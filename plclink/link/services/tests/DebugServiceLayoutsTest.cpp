/*
 * Checks how a function-block call typed as text becomes a request, working from the inside out:
 * first single arguments, then an argument list with its alignment, then the whole call with name
 * and brackets. An empty byte array stands for an invalid argument or list, and the whole call
 * then yields no request. The code coverage request, which has a fixed layout, is checked last. No
 * link is involved; the variant chosen through the fixture decides only the code that leads a
 * request.
 */
#include "ServiceLayoutFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/DebugServiceLayouts.h"

namespace plclink {
namespace {

using DebugLayoutTest = test::ServiceLayoutTest;

// Builds the expected request without using the code under test: four bytes of head, the name
// filled with 0 to its field, then the arguments.
ByteArray functionBlockRequest(std::uint8_t code, const std::string& name, const ByteArray& arguments)
{
    ByteArray request{code, 0, 0, 0};
    request.insert(request.end(), name.begin(), name.end());
    // The resize also cuts a longer name, so this helper is right only for names that fit the
    // field.
    request.resize(4 + kFunctionBlockNameSize, 0);
    request.insert(request.end(), arguments.begin(), arguments.end());
    return request;
}

TEST_F(DebugLayoutTest, EveryArgumentType)
{
    struct Case {
        const char* text;
        ByteArray bytes; // empty: invalid
        int alignment;
    };
    // A single value outside its type's range is refused, but array elements are cut to their
    // width: 258 = 0x0102 leaves 0x02 in a BYTE array, and -1 becomes 0xFFFF in a WORD array. A
    // single DINT also wraps, so 4294967297 = 2^32 + 1 gives 1. STRING(5) takes 6 bytes with its
    // closing 0, and a text longer than declared lengthens the field. TIME is in milliseconds:
    // 1.5S is 1500 = 0x05DC. An array sends just the elements given, even if its bounds allow
    // more.
    const Case cases[] = {
        {"BOOL:1", {0x01}, 1},
        {"BOOL:0", {0x00}, 1},
        {"BOOL:2", {}, 1},
        {"BYTE:255", {0xFF}, 1},
        {"BYTE:256", {}, 1},
        {"BYTE:-1", {}, 1},
        {"BYTE:X", {0x00}, 1}, // no number reads as 0
        {"WORD:65535", {0xFF, 0xFF}, 2},
        {"WORD:65536", {}, 2},
        {"INT:5", {0x05, 0x00}, 2},
        {"INT:12ABC", {0x0C, 0x00}, 2},
        {"INT:-32768", {0x00, 0x80}, 2},
        {"INT:32767", {0xFF, 0x7F}, 2},
        {"INT:32768", {}, 2},
        {"DWORD:4294967295", {0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"DWORD:4294967296", {}, 4},
        {"DWORD:-1", {}, 4},
        {"DWORD:&H1F", {0x1F, 0x00, 0x00, 0x00}, 4},
        {"DWORD:&H12345678", {0x78, 0x56, 0x34, 0x12}, 4},
        {"DINT:-1", {0xFF, 0xFF, 0xFF, 0xFF}, 4},
        {"DINT:4294967297", {0x01, 0x00, 0x00, 0x00}, 4},
        {"REAL:1", {0x00, 0x00, 0x80, 0x3F}, 4},
        {"REAL:-2.5", {0x00, 0x00, 0x20, 0xC0}, 4},
        {"TIME:T#1.5S", {0xDC, 0x05, 0x00, 0x00}, 4},
        {"TIME:T#250MS", {0xFA, 0x00, 0x00, 0x00}, 4},
        {"TIME:T#2M", {}, 4},
        {"TIME:T#1H", {}, 4},
        {"TIME:1500", {}, 4},
        {"STRING(5):AB", {0x41, 0x42, 0, 0, 0, 0}, 1},
        {"STRING(2):AB", {0x41, 0x42, 0}, 1},
        {"STRING(1):ABC", {0x41, 0x42, 0x43, 0}, 1},
        {"STRING(3):A:B", {0x41, ':', 0x42, 0}, 1},
        {"STRING(99999):A", {}, 1},
        {"STRING:AB", {}, 1},
        {"ARRAY[1..3]OFINT:1,2,3", {0x01, 0x00, 0x02, 0x00, 0x03, 0x00}, 2},
        {"ARRAY[0..1]OFWORD:-1,2", {0xFF, 0xFF, 0x02, 0x00}, 2},
        {"ARRAY[0..1]OFBYTE:1,258", {0x01, 0x02}, 1},
        {"ARRAY[0..1]OFBOOL:1", {0x01}, 1},
        {"ARRAY[0..1]OFDINT:-1,7", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00}, 4},
        {"ARRAY[0..1]OFDWORD:7", {0x07, 0x00, 0x00, 0x00}, 4},
        {"ARRAY[0..1]OFREAL:1", {}, 1},
        {"ARRAY[0..1]INT:1", {}, 1},
        {"LREAL:1", {}, 1},
        {"INT5", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 0, which no case expects, so an accepted argument that leaves the alignment
        // unset fails.
        int alignment = 0;
        EXPECT_EQ(EncodeFunctionBlockArgument(c.text, alignment), c.bytes);
        // The alignment listed for a refused argument is not checked.
        if (!c.bytes.empty()) {
            EXPECT_EQ(alignment, c.alignment);
        }
    }
}

TEST_F(DebugLayoutTest, ArgumentsAlignedInTheirArea)
{
    struct Case {
        const char* list;
        ByteArray bytes;
    };
    // Each argument starts at a multiple of its alignment, counted from the start of the argument
    // area, with 0 in the gaps. In the second case the values lie at bytes 0, 2, 4 and 8, 12 bytes
    // in all. One bad argument, or an empty one after a last semicolon, voids the whole list.
    const Case cases[] = {
        {"BYTE:1;DINT:-1", {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"BYTE:1;INT:2;BYTE:3;DWORD:4", {0x01, 0, 0x02, 0, 0x03, 0, 0, 0, 0x04, 0, 0, 0}},
        {"STRING(2):AB;ARRAY[0..1]OFINT:1,2", {0x41, 0x42, 0, 0, 0x01, 0, 0x02, 0}},
        {"BYTE:1 ; WORD:2", {0x01, 0, 0x02, 0}},
        {"BYTE:1;BYTE:256", {}},
        {"BYTE:1;", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(EncodeFunctionBlockArguments(c.list), c.bytes);
    }
}

TEST_F(DebugLayoutTest, CallTextBecomesTheRequest)
{
    variant(2);
    // The call's text is changed in place: blanks go and letters become capitals. The request
    // nevertheless carries the name as "FBinit", so this one name is sent in mixed case.
    std::string text = "fb init(int:5)";
    EXPECT_EQ(FunctionBlockRequest(gProtocolVariant, text), functionBlockRequest(220, "FBinit", {0x05, 0x00}));
    EXPECT_EQ(text, "FBINIT(INT:5)");

    variant(3);
    text = "CALC(BYTE:1;DINT:-1)";
    EXPECT_EQ(FunctionBlockRequest(gProtocolVariant, text),
              functionBlockRequest(250, "CALC", {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The capitals reach string arguments as well: "ab" is sent as 'A', 'B'.
    text = "P(STRING(5):ab)";
    EXPECT_EQ(FunctionBlockRequest(gProtocolVariant, text), functionBlockRequest(250, "P", {'A', 'B', 0, 0, 0, 0}));
    text = "P(WORD:65535)";
    EXPECT_TRUE(FunctionBlockRequest(gProtocolVariant, text));

    // A name that fills its field is sent without a 0 byte; one longer is refused, since unpadded it
    // would move every argument.
    const std::string full(kFunctionBlockNameSize, 'N');
    text = full + "(BYTE:7)";
    EXPECT_EQ(FunctionBlockRequest(gProtocolVariant, text), functionBlockRequest(250, full, {0x07}));
    text = full + "N(BYTE:7)";
    EXPECT_FALSE(FunctionBlockRequest(gProtocolVariant, text));
}

TEST_F(DebugLayoutTest, TextsThatAreNoCall)
{
    // Among these are bad values, missing or misplaced brackets, characters after the closing one,
    // an empty list and a valid argument followed by an unknown type.
    for (const char* call : {"P(WORD:65536)", "P(BYTE:256)", "P(INT:1", "P)INT:1(", "P(INT:1)X", "P()", "P", "",
                             "P(ARRAY[1..3OFINT:1)", "P(TIME:T#2M)", "P(INT:1;LREAL:2)"}) {
        SCOPED_TRACE(call);
        // The function rewrites its text, so it needs a string of its own rather than the literal.
        std::string text = call;
        EXPECT_FALSE(FunctionBlockRequest(gProtocolVariant, text));
    }
    EXPECT_TRUE(BracketsBalanced("A[B]", '[', ']'));
    EXPECT_FALSE(BracketsBalanced("A[[B]", '[', ']'));
    // Only the numbers of opening and closing brackets are compared, not their order, so a call
    // such as "P)INT:1(" has to be refused by another check.
    EXPECT_TRUE(BracketsBalanced(")(", '(', ')'));
}

TEST_F(DebugLayoutTest, CodeCoverageRequest)
{
    variant(3);
    // After the code word come three 32-bit fields, low byte first: the command and the two
    // addresses, 14 bytes in all. Variant 3's code is 221 + 30 = 251.
    EXPECT_EQ(CodeCoverageRequest(gProtocolVariant, 3, 0x1000, 0xA0012345),
              (ByteArray{251, 0, 3, 0, 0, 0, 0x00, 0x10, 0, 0, 0x45, 0x23, 0x01, 0xA0}));
    variant(2);
    EXPECT_EQ(CodeCoverageRequest(gProtocolVariant, 1, 0, 0).front(), 221);
}

} // namespace
} // namespace plclink
