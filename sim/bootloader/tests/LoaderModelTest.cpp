// The loader model on its own: what it answers and notes for each thing the line brings.
#include "sim/bootloader/LoaderModel.h"

#include <gtest/gtest.h>

namespace sim::bootloader {
namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Feeds the text byte by byte and joins the answers in order, so a check sees what was answered
// but not after which byte.
Bytes feedText(LoaderModel& model, const std::string& text)
{
    Bytes answer;
    for (const char c : text) {
        const Bytes more = model.onTextByte(static_cast<std::uint8_t>(c));
        answer.insert(answer.end(), more.begin(), more.end());
    }
    return answer;
}

// Walks the model through its three phases. The order of the calls matters, as a burst is judged
// by the phase the earlier ones led to.
TEST(LoaderModel, IdentifiesLoadsAndHandsOverToTheText)
{
    SelectionBlock block{};
    block.fill(0x42);
    LoaderOptions options;
    // With the zero block first, the match has to be the second entry; the transcript counts
    // blocks from 1, hence SELECT 2.
    options.selectionBlocks = {SelectionBlock{}, block};
    LoaderModel model(options);
    Bytes selection(4, 0);
    selection.insert(selection.end(), block.begin(), block.end());
    EXPECT_TRUE(model.onBurst(selection, 9600).empty());
    EXPECT_EQ(model.onBurst({0x00}, 57600), Bytes{0xD5});
    EXPECT_TRUE(model.onBurst({0xAA, 0x01}, 57600).empty()) << "an 0xAA among loader bytes is a loader byte";
    EXPECT_TRUE(model.onBurst({0x02, 0x03, 0x04}, 57600).empty());
    EXPECT_TRUE(model.takesBursts());
    // Alone in its burst, 0xAA is the handshake. It is not counted as loaded, so the transcript
    // reports 2 + 3 = 5 loader bytes.
    EXPECT_EQ(model.onBurst({0xAA}, 57600), Bytes{0x55});
    EXPECT_FALSE(model.takesBursts());
    EXPECT_EQ(model.takeTranscript(),
              (std::vector<std::string>{"SELECT 2 AT 9600", "IDENTIFY", "LOADED 5 BYTES", "HANDSHAKE"}));
}

TEST(LoaderModel, TextLinesEndByTheirCountAndCommandsByTheirHash)
{
    struct Case {
        const char* name;
        void (*set)(LoaderOptions&);
        std::string text;
        std::string answer;
        std::vector<std::string> transcript;
    };
    // A line ends by its count: :02F60000A1B2C3 announces 2 data bytes, so it is complete after
    // the colon and 14 digits, and the expected answer is its last two digits and a hash. In
    // :00000001FF the count is 0 and 10 digits suffice.
    const Case cases[] = {
        {"a line of the third loader", [](LoaderOptions&) {}, ":02F60000A1B2C3", "C3#", {"LOAD :02F60000A1B2C3"}},
        {"lower-case digits when asked",
         [](LoaderOptions& o) { o.lowerCaseChecksum = true; },
         ":00000001FF",
         "ff#",
         {"LOAD :00000001FF"}},
        {"a command, then programmed lines",
         [](LoaderOptions&) {},
         "!PROG#:00000001FF",
         "!PROG#FF#",
         {"COMMAND !PROG", "PROGRAM :00000001FF"}},
        {"a command word with its result",
         [](LoaderOptions& o) {
             o.monitorResult = {0x01, 0x02};
         },
         "RAMCHECK!#",
         "RAMCHECK!\x01\x02#",
         {"COMMAND RAMCHECK!"}},
        {"a refused erase",
         [](LoaderOptions& o) { o.fault = Fault::Erase; },
         "!ERASE0#!END#",
         "ERROR#!END#",
         {"COMMAND !ERASE0", "COMMAND !END"}},
        {"a wrong answer to a programmed line",
         [](LoaderOptions& o) {
             o.programmerLoaded = true;
             o.fault = Fault::FlashLine;
         },
         ":00000001FF",
         "XX#",
         {"PROGRAM :00000001FF"}},
        {"silence for the third loader's lines",
         [](LoaderOptions& o) { o.fault = Fault::LoaderLine; },
         ":00000001FF",
         "",
         {"LOAD :00000001FF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderOptions options;
        c.set(options);
        LoaderModel model(options);
        // A model started with programmerLoaded is already at the text. The others need the zero
        // byte and the 0xAA first, and their notes are taken away so that the transcript below
        // holds only the case's own lines.
        if (model.takesBursts()) {
            model.onBurst({0x00}, 57600);
            model.onBurst({0xAA}, 57600);
            model.takeTranscript();
        }
        EXPECT_EQ(feedText(model, c.text), bytesOf(c.answer));
        EXPECT_EQ(model.takeTranscript(), c.transcript);
    }
}

} // namespace
} // namespace sim::bootloader
