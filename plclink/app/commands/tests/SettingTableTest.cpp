// The one table of settings, walked: the command words and the settings files take and refuse a value
// alike, and read it as the same setting.
#include "plclink/app/commands/CommandStartUpConfig.h"
#include "plclink/app/commands/CommandUsage.h"
#include "plclink/app/commands/CommandValues.h"
#include "plclink/app/commands/CommandWordTable.h"
#include "plclink/app/commands/CommandWords.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"

#include <optional>

namespace {

using namespace plclink;

class SettingTableTest : public plclink::test::CommandTest {
protected:
    // Why the command words refuse the value, said after the word and the value; nothing when taken.
    static std::optional<std::string> wordRefusal(const std::string& command)
    {
        const std::optional<std::string> refusal = ValueRefusal(command);
        if (!refusal)
            return std::nullopt;
        return refusal->substr(refusal->find("\": ") + 3);
    }

    // The same for a settings file of that one line.
    std::optional<std::string> fileRefusal(const std::string& line)
    {
        const std::vector<std::string> faults = ConfigFileFaults(folder.write("ONE.CFG", line + "\r\n"));
        if (faults.empty())
            return std::nullopt;
        EXPECT_EQ(faults.size(), 1u);
        return faults[0].substr(faults[0].find("\": ") + 3);
    }

    // The settings as the writer puts them after the command, and after the file line.
    std::pair<std::string, std::string> settingsAfter(const std::string& command)
    {
        SetStartUpDefaults();
        CommandRunState run;
        EXPECT_TRUE(CarryOutCommand(command, run, operations));
        const std::string byWord = ConfigFileText();
        SetStartUpDefaults();
        EXPECT_EQ(ReadConfigFile(folder.write("ONE.CFG", command + "\r\n")).faults, std::vector<std::string>{});
        return {byWord, ConfigFileText()};
    }
};

// Values of every form a user gives or a file holds: numbers in and out of the ranges, hexadecimal in
// every spelling, fractions, signs, blanks, non-ASCII digits, words.
const char* const kValues[] = {"0",    "1",     "2",   "3",     "-1",        "1.5",      "5 5", "H",        "H10",
                               "&H10", "0x10",  "16",  "24",    "32",        "127",      "128", "250",      "256",
                               "FFFF", "10000", "abc", "57600", "123456789", "\xD9\xA3", "1=2", "12345678", ""};

TEST_F(SettingTableTest, EveryDoorRefusesAndTakesTheSameValuesAndReadsThemAsTheSameSetting)
{
    int both = 0;
    for (const Setting& setting : SettingTable()) {
        if (setting.doors != (kCommandWords | kSettingsFiles))
            continue;
        ++both;
        const std::string& name = setting.word.word;
        const bool takesValue = setting.word.value != WordValue::None;
        for (const char* value : kValues) {
            if (!takesValue && *value)
                continue;
            // A bare /CAN is board 0 as a word; in a file, where /CANBOARD= names the board, it keeps it.
            if (name == "/CAN" && !*value)
                continue;
            const std::string command = takesValue ? name + "=" + value : name;
            SCOPED_TRACE(command);
            const std::optional<std::string> refused = wordRefusal(command);
            EXPECT_EQ(fileRefusal(command), refused);
            if (refused)
                continue;
            const auto [byWord, byFile] = settingsAfter(command);
            EXPECT_EQ(byWord, byFile);
        }
    }
    EXPECT_GT(both, 30) << "the words that are keys too";
}

// A key of the settings files is every word of the writer's lines, and every line the writer puts is
// one the reader takes whole.
TEST_F(SettingTableTest, EveryWrittenLineIsAKeyTheReaderTakes)
{
    const std::string path = folder.file("ALL.CFG");
    ASSERT_TRUE(WriteConfigFile(path));
    EXPECT_EQ(ConfigFileFaults(path), std::vector<std::string>{});
    for (const Setting& setting : SettingTable()) {
        if (setting.written) {
            EXPECT_TRUE(setting.doors & kSettingsFiles) << setting.word.word;
        }
    }
}

// The usage gives each word a line of its own, begun by the word and saying what it does, from the
// same table the words are read with; the settings files' own keys follow.
TEST_F(SettingTableTest, TheUsageGivesEveryWordALineOfItsOwn)
{
    const std::string usage = CommandLineUsage();
    std::vector<const CommandWord*> words;
    for (const Setting& setting : SettingTable())
        words.push_back(&setting.word);
    for (const CommandWord& word : ActionWords())
        words.push_back(&word);
    for (const CommandWord* word : words) {
        SCOPED_TRACE(word->word);
        EXPECT_FALSE(word->does.empty());
        const std::string spelling =
            word->word + (word->valueName.empty() || word->word.ends_with(',') ? "" : "=") + word->valueName;
        const std::size_t at = usage.find("\n  " + spelling + " ");
        ASSERT_NE(at, std::string::npos) << usage;
        const std::string line = usage.substr(at + 1, usage.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(word->does), std::string::npos) << line;
        if (word->takes != RangeOf(RangedValue::HexAddress).what) {
            EXPECT_NE(line.find(word->takes), std::string::npos) << line;
        }
        EXPECT_EQ(usage.find("\n  " + spelling + " ", at + 1), std::string::npos) << "one line a word";
    }
}

} // namespace
