// The recording engine with a driven clock, a temporary folder, faked free space and a scripted
// operator.
#include "monitor/core/records/OperationFiles.h"
#include "monitor/core/records/Storage.h"
#include "monitor/core/records/format/CsvExport.h"
#include "monitor/testing/RecordsFixture.h"
#include "platform/codepage/Codepage.h"
#include "platform/files/FileBeside.h"
#include "platform/ini/IniFile.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include <unistd.h>

namespace monitor::records::test {
namespace {

namespace fs = std::filesystem;

// Answers other than kAnswerOk. The resume question treats both alike: the operation stays open
// but paused.
constexpr int kAnswerCancel = 2;
constexpr int kAnswerNo = 7;

// One monitor's files and the engine's services; a second engine on the same folder is the
// program started again.
class Rig {
public:
    explicit Rig(const std::vector<ParamEntry>& params = numberedParams(1, 3)) { useModel(params); }

    // The engine goes before the model because it was built on the model and on pointers to its
    // parameters. Each model gets an ini file of its own, model1.ini, then model2.ini. No engine
    // exists after this call until start() is called.
    void useModel(const std::vector<ParamEntry>& params)
    {
        storage.reset();
        model.reset();
        model.emplace(dir, params, "model" + std::to_string(++m_models) + ".ini");
    }
    // Tests call this before start(). The value is written as given, also when it is empty or not
    // a usable count.
    void setTotalRecords(std::string_view value)
    {
        dir.writeWindows1251("JomMonitor.ini", "[TIMER_INTERVAL]\r\nTOTAL_RECORDS=" + std::string(value) + "\r\n");
    }
    // Ends the running engine and builds another on the same folders, clock, free space and
    // operator. References to the earlier engine are dead afterwards. The constructor may already
    // ask the operator something, so scripted answers have to be set before this call.
    TFileStorage& start(BlackBoxShape ring = {})
    {
        // Without this the new engine would be built while the old one still existed, since the
        // assignment below destroys the old one last. Two engines would then work on the same
        // files.
        storage.reset();
        storage = std::make_unique<TFileStorage>(model->recorded,
                                                 StoragePlace{blackBoxFolder(), operationFolder(), settings(), ring},
                                                 StorageServices{model->model, clock, space, user});
        return *storage;
    }
    // One second: the clock moves on, the engine ticks and feeds the histories, as the page does.
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i) {
            // The clock moves first, so the first record after a start at 10:00:00 is stamped
            // 10:00:01.
            clock.advance(1000);
            storage->Tick();
            storage->PushHistories();
        }
    }

    StorageSettingsFiles settings() const { return {dir.file("JomMonitor.cfg"), dir.file("JomMonitor.ini")}; }
    std::string blackBoxFolder() const { return dir.file("Qelvard/JomMonitor/StorageData"); }
    std::string operationFolder() const { return dir.file("Qelvard/JomMonitor/Operations"); }
    std::string blackBox(unsigned n) const { return BlackBoxFile(blackBoxFolder(), n); }
    // Full paths, sorted. The operation names begin with the year and have fields of fixed width,
    // so this is also their order in time, and the file being written comes last after a
    // roll-over. The empty current path keeps ListOperationFiles from leaving that file out.
    std::vector<std::string> operationFiles(std::string_view extension) const
    {
        std::vector<std::string> names;
        for (const std::string& name : ListOperationFiles(operationFolder(), ""))
            if (fs::path(name).extension() == extension)
                names.push_back(operationFolder() + "/" + name);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Opens the settings file anew at each call, so it sees what the engine has written. A key
    // that is absent gives nullopt, while a key with no value gives an empty string; the tests
    // tell the two apart.
    std::optional<std::string> setting(std::string_view key) const
    {
        return platform::IniFile(settings().settingsFile).find("STORAGE", key);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // engine goes before the model and the services it uses, and the temporary folder goes after
    // all of them.
    testsupport::TempDir dir{"records_engine"};
    DrivenLocalClock clock{LocalDateTime{2015, 1, 1, 10, 0, 0, 0}};
    FakeFreeSpace space;
    ScriptedOperator user;
    std::optional<RecordsModel> model;
    std::unique_ptr<TFileStorage> storage;

private:
    int m_models = 0;
};

TEST(Storage, The300thAppendRotatesTheBlackBoxInTheSameTick)
{
    Rig rig;
    rig.start();
    EXPECT_TRUE(IsValidDataFile(rig.blackBox(0)));
    // One record short of the default 300, so no second file may exist yet.
    rig.tick(299);
    EXPECT_EQ(recordCount(rig.blackBox(0)), 299u);
    EXPECT_FALSE(fs::exists(rig.blackBox(1)));
    rig.tick();
    // The full file has become number 1 and a new file 0, with header and channel table but no
    // records, is already there. Rotation does not wait for the next append.
    EXPECT_EQ(recordCount(rig.blackBox(1)), 300u);
    EXPECT_EQ(fs::file_size(rig.blackBox(1)), 376'352u);
    EXPECT_EQ(recordCount(rig.blackBox(0)), 0u);
    EXPECT_EQ(fs::file_size(rig.blackBox(0)), 65'552u);
    rig.tick();
    EXPECT_EQ(recordCount(rig.blackBox(0)), 1u);
}

TEST(Storage, TheRingNeverHoldsMoreThanItsFilesAndDropsTheOldest)
{
    Rig rig;
    // Three files of two records each, so that the ring goes round several times within 13
    // seconds.
    rig.start({3, 2});
    for (std::uint32_t second = 1; second <= 13; ++second) {
        // The second is recorded as the value, so each record can be recognised wherever rotation
        // has moved it.
        rig.model->param(1).Value = second;
        rig.tick();
        ASSERT_FALSE(fs::exists(rig.blackBox(3))) << second;
    }
    const auto valuesOf = [&](unsigned n) {
        std::vector<std::uint32_t> values;
        for (const stc_storage_record& r : readRecords(rig.blackBox(n)))
            values.push_back(r.Values[0]);
        return values;
    };
    // Every second append rotates. After 12 records file 0 is empty and the 13th goes into it; 11
    // and 12 are in file 1, 9 and 10 in file 2, and 1 to 8 have dropped out.
    EXPECT_EQ(valuesOf(0), (std::vector<std::uint32_t>{13}));
    EXPECT_EQ(valuesOf(1), (std::vector<std::uint32_t>{11, 12}));
    EXPECT_EQ(valuesOf(2), (std::vector<std::uint32_t>{9, 10}));
    // Counts every entry of the folder, so a temporary or surplus file under another name would
    // show as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(rig.blackBoxFolder()), fs::directory_iterator()), 3);
}

TEST(Storage, BlackBoxFileZeroIsContinuedUnderItsOwnTableOnly)
{
    Rig rig;
    rig.start();
    rig.tick(2);
    rig.start(); // started again with the same recorded parameters
    rig.tick();
    EXPECT_EQ(recordCount(rig.blackBox(0)), 3u);
    EXPECT_FALSE(fs::exists(rig.blackBox(1)));

    // Another model: the old records keep their table in file 1, file 0 starts afresh.
    rig.useModel({{5, "Вес", "UINT16", "т"}, {1, "Канал 1", "FLOAT", "бар"}});
    rig.start();
    // The start itself has rotated the file, before any tick: records are read by the table at the
    // head of their file, so two tables cannot share one.
    const auto old = ReadDataFileHead(rig.blackBox(1));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->header.RecordCount, 3u);
    EXPECT_EQ(old->channels.count, 3u);
    EXPECT_EQ(old->channels.entries[2].Name, u"Канал 3");
    const auto fresh = ReadDataFileHead(rig.blackBox(0));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->header.RecordCount, 0u);
    EXPECT_EQ(fresh->channels, rig.storage->Channels());
    // The channel with Id 5 is second although the list above gives it first: here the channels
    // come in the order of their ids.
    EXPECT_EQ(fresh->channels.entries[1].Name, u"Вес");
}

TEST(Storage, ADamagedBlackBoxFileZeroIsReplacedAndTheRingKept)
{
    Rig rig;
    rig.start({4, 2});
    // With two records a file, the first two seconds fill a file that moves to number 1, and the
    // third is the single record of file 0.
    rig.tick(3);
    const std::string older = readBytes(rig.blackBox(1));
    rig.storage.reset();
    // Ten bytes off the end leave the header counting a record that is no longer complete, which
    // makes the file invalid.
    fs::resize_file(rig.blackBox(0), fs::file_size(rig.blackBox(0)) - 10);
    rig.start({4, 2});
    EXPECT_TRUE(IsValidDataFile(rig.blackBox(0)));
    EXPECT_EQ(recordCount(rig.blackBox(0)), 0u);
    // The damaged file is replaced where it stands. Rotating it would have pushed file 1 along and
    // brought the damage into the ring.
    EXPECT_EQ(readBytes(rig.blackBox(1)), older);
    // A file 0 removed while running is made again at the next tick.
    fs::remove(rig.blackBox(0));
    rig.tick();
    EXPECT_EQ(recordCount(rig.blackBox(0)), 1u);
}

TEST(Storage, FilesTornByAPowerLossAreCutBackAndContinued)
{
    Rig rig;
    const std::string name = rig.start().NewOperation();
    const std::string path = OperationFilePath(rig.operationFolder(), name);
    rig.storage->Record();
    rig.tick(2);
    rig.storage.reset();
    // 700 bytes are less than the 1036 of a record, like an append that was cut off before the
    // header counted it. The header still says 2, so the two counted records are whole and the
    // rest can be cut away.
    for (const std::string& file : {rig.blackBox(0), path})
        std::ofstream(file, std::ios::binary | std::ios::app) << std::string(700, '\xCC');

    rig.user.answers = {kAnswerOk};
    TFileStorage& storage = rig.start();
    EXPECT_EQ(rig.user.shown, (std::vector<std::string>{std::string(kResumeQuestion.text)}));
    EXPECT_EQ(storage.OpPath(), path);
    rig.tick();
    for (const std::string& file : {rig.blackBox(0), path}) {
        EXPECT_EQ(recordCount(file), 3u) << file;
        // The exact size shows that the tail was removed before the append. Had the third record
        // been written behind it, the file would be 700 bytes longer.
        EXPECT_EQ(fs::file_size(file), DataFileSize(3)) << file;
    }
}

// Each case records for 125 seconds. A limit of 60 gives 60 + 60 + 5 records, and 61 gives 61 + 61
// + 3. The refused values fall back to a limit that 125 records do not reach, so everything stays
// in one file without a CSV.
TEST(Storage, OperationFilesRollOverAtTotalRecords)
{
    struct Case {
        std::string_view totalRecords;
        std::size_t fullFiles; // each with its CSV
        std::uint32_t recordsEach;
        std::uint32_t inCurrent; // records in the file being written after 5 seconds
    };
    // Below a minute a file, and what is no count, the default holds: 43200.
    const Case cases[] = {
        {"60", 2, 60, 5}, {"61", 2, 61, 3},  {"59", 0, 0, 125}, {"1", 0, 0, 125},
        {"0", 0, 0, 125}, {"-1", 0, 0, 125}, {"", 0, 0, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalRecords);
        Rig rig;
        rig.setTotalRecords(c.totalRecords);
        TFileStorage& storage = rig.start();
        storage.NewOperation();
        ASSERT_TRUE(storage.Record());
        rig.tick(125);

        const auto joms = rig.operationFiles(".jom");
        const auto csvs = rig.operationFiles(".csv");
        // One file more than the full ones: the file being written, which has no CSV yet.
        ASSERT_EQ(joms.size(), c.fullFiles + 1);
        ASSERT_EQ(csvs.size(), c.fullFiles);
        for (std::size_t i = 0; i < c.fullFiles; ++i) {
            EXPECT_EQ(recordCount(joms[i]), c.recordsEach);
            EXPECT_EQ(CsvPathOf(joms[i]), csvs[i]);
            const std::string csv = readBytes(csvs[i]);
            // One header line and one line for each record.
            EXPECT_EQ(std::size_t(std::count(csv.begin(), csv.end(), '\n')), c.recordsEach + 1);
        }
        EXPECT_EQ(joms.back(), storage.OpPath());
        EXPECT_EQ(recordCount(storage.OpPath()), c.inCurrent);
        EXPECT_EQ(storage.GetState(), OpState::Recording);
        // The operator is told once for each file that was filled, and recording goes on without
        // waiting for Record() to be called again.
        EXPECT_EQ(std::count(rig.user.shown.begin(), rig.user.shown.end(), kRolledOver.text),
                  std::ptrdiff_t(c.fullFiles));
    }
}

TEST(Storage, TicksInsideTheRollOverBoxRecordIntoTheNewFile)
{
    Rig rig;
    rig.setTotalRecords("60");
    TFileStorage& storage = rig.start();
    // Runs a tick from within the message, as a timer does while a box is open. The engine is
    // therefore entered again before the outer Tick() has returned, and the new file must be in
    // place before the message is shown.
    rig.user.whileShown = [&](const StorageMessage& m) {
        if (m.text == kRolledOver.text)
            rig.tick();
    };
    const std::string first = OperationFilePath(rig.operationFolder(), storage.NewOperation());
    storage.Record();
    // The 60th tick fills the first file and shows the message, whose callback runs a 61st. That
    // record is the first of the new file and the 61st of the black box; none is lost or written
    // twice.
    rig.tick(60);
    EXPECT_EQ(recordCount(first), 60u);
    EXPECT_NE(storage.OpPath(), first);
    EXPECT_EQ(recordCount(storage.OpPath()), 1u);
    EXPECT_EQ(recordCount(rig.blackBox(0)), 61u);
}

// The operation has two records when the program starts again. Only consent to resume adds a third
// at the next tick; the other two answers keep the operation open and paused under its name.
TEST(Storage, TheResumeQuestionIsAnsweredEachWay)
{
    struct Case {
        const char* name;
        int answer;
        OpState state;
        std::uint32_t recordsAfterATick;
    };
    const Case cases[] = {
        {"Да", kAnswerOk, OpState::Recording, 3},
        {"Нет", kAnswerNo, OpState::Paused, 2},
        {"Отмена", kAnswerCancel, OpState::Paused, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const std::string name = rig.start().NewOperation();
        rig.storage->Record();
        rig.tick(2);

        // Set before start(), because the question is asked while the engine is being built.
        rig.user.answers = {c.answer};
        TFileStorage& storage = rig.start();
        EXPECT_EQ(rig.user.shown, (std::vector<std::string>{std::string(kResumeQuestion.text)}));
        EXPECT_EQ(storage.GetState(), c.state);
        EXPECT_EQ(storage.GetOpFileName(), name);
        EXPECT_EQ(storage.OpPath(), OperationFilePath(rig.operationFolder(), name));
        rig.tick();
        EXPECT_EQ(recordCount(storage.OpPath()), c.recordsAfterATick);
        // Neither the restart nor a refusal to resume exports the file.
        EXPECT_TRUE(rig.operationFiles(".csv").empty());
    }
}

TEST(Storage, TheBlackBoxRecordsWhileTheResumeQuestionWaitsAndItsAnswerActsWhenItComes)
{
    for (const int answer : {kAnswerOk, kAnswerNo}) {
        SCOPED_TRACE(answer);
        Rig rig;
        const std::string name = rig.start().NewOperation();
        rig.storage->Record();
        rig.tick(2);

        // The operator leaves the question open, so start() returns without an answer and the
        // engine must run on in the meantime.
        rig.user.holdAnswers = true;
        TFileStorage& storage = rig.start();
        EXPECT_EQ(rig.user.shown, (std::vector<std::string>{std::string(kResumeQuestion.text)}));
        rig.tick(3);
        // Two records from before the restart and three while the question waits. The operation
        // file stays at two, as nobody has agreed to resume yet.
        EXPECT_EQ(recordCount(rig.blackBox(0)), 5u);
        EXPECT_EQ(storage.GetState(), OpState::Paused);
        EXPECT_EQ(recordCount(storage.OpPath()), 2u);

        // The answer arrives long after the question and acts on the waiting operation. The three
        // seconds in between are not added to its file: one more tick gives 3 records after
        // consent, or leaves 2.
        rig.user.answerHeld(answer);
        rig.tick();
        EXPECT_EQ(storage.GetState(), answer == kAnswerOk ? OpState::Recording : OpState::Paused);
        EXPECT_EQ(recordCount(storage.OpPath()), answer == kAnswerOk ? 3u : 2u);
        EXPECT_EQ(storage.GetOpFileName(), name);
    }
}

TEST(Storage, AMissingOrDamagedLastOperationIsForgotten)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "missing");
        Rig rig;
        const std::string name = rig.start().NewOperation();
        rig.storage->Record();
        rig.tick(2);
        rig.storage.reset();
        if (damaged)
            fs::resize_file(OperationFilePath(rig.operationFolder(), name), DataFileSize(2) - 1);
        else
            fs::remove(OperationFilePath(rig.operationFolder(), name));

        TFileStorage& storage = rig.start();
        EXPECT_EQ(rig.user.shown, (std::vector<std::string>{std::string(kLastOperationLost.text)}));
        EXPECT_EQ(kLastOperationLost.autoCloseSeconds, 5);
        EXPECT_EQ(storage.GetState(), OpState::None);
        EXPECT_EQ(storage.OpPath(), "");
        // The key stays with an empty value, which is different from a key that is absent.
        EXPECT_EQ(rig.setting("OP_FILE_NAME"), "");
        // With no operation open there is no file to record into, so Record() refuses.
        EXPECT_FALSE(storage.Record());
    }
}

TEST(Storage, AResumedFileOfAnotherTableKeepsItsColumnsAndTheOperationGoesOnInANewFile)
{
    Rig rig({{1, "Глубина", "FLOAT", "м"}, {2, "Скорость", "INT16", "м/ч"}});
    const std::string oldName = rig.start().NewOperation();
    const std::string oldPath = OperationFilePath(rig.operationFolder(), oldName);
    // Bits that read as -1 under the INT16 of the old table and as 65535 under the UINT16 of the
    // new one. The CSV below shows which table was used.
    rig.model->param(2).Value = 0xFFFF;
    rig.storage->Record();
    rig.tick(2);

    // Channel 1 is gone, channel 2 has another type and channel 3 is new, so the table no longer
    // matches that of the file to be resumed.
    rig.useModel({{2, "Скорость", "UINT16", "м/ч"}, {3, "Вес", "FLOAT", "т"}});
    rig.user.answers = {kAnswerOk};
    TFileStorage& storage = rig.start();
    EXPECT_EQ(storage.GetState(), OpState::Recording);
    // The new file exists before the first tick: the change of file happens while the operation is
    // being resumed, so no record with the new channels reaches the old file.
    EXPECT_NE(storage.OpPath(), oldPath);
    rig.tick();

    EXPECT_EQ(recordCount(oldPath), 2u);
    EXPECT_EQ(recordCount(storage.OpPath()), 1u);
    EXPECT_EQ(ReadDataFileHead(storage.OpPath())->channels, storage.Channels());
    // The old file's CSV speaks of its own channels: INT16 -1, not the UINT16 65535 of now.
    const std::string csv = platform::toUtf8(readBytes(CsvPathOf(oldPath)), platform::Codepage::Windows1251);
    EXPECT_EQ(csv.substr(0, csv.find('\r')), "\"Дата\";\"Время\";\"Глубина,м\";\"Скорость,м/ч\"");
    // The last two columns of a row: the depth was never set and is a FLOAT zero with two
    // decimals, followed by the speed as a signed number.
    EXPECT_NE(csv.find("\"0.00\";\"-1\"\r\n"), std::string::npos);
    // The stored name follows the new file, so the next start would ask about that one and not the
    // finished one.
    EXPECT_EQ(storage.GetOpFileName(), fs::path(storage.OpPath()).stem().string());
}

TEST(Storage, MoreThan256ParametersFill256ChannelsAndAllHistories)
{
    Rig rig(numberedParams(1, 300));
    TFileStorage& storage = rig.start();
    rig.model->param(256).Value = 256;
    rig.model->param(300).Value = 300;
    // The history takes a value only when it is valid, and setting Value directly does not make it
    // so.
    rig.model->param(300).Valid = true;
    rig.tick();

    const auto head = ReadDataFileHead(rig.blackBox(0));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->header.ChannelCount, 256u);
    // A record has room for 256 values, so parameters 257 to 300 are in no file. The last channel,
    // index 255, is parameter 256.
    EXPECT_EQ(head->channels.entries[255].Id, 256);
    EXPECT_EQ(readRecords(rig.blackBox(0)).at(0).Values[255], 256u);

    std::vector<HistoryValue> history;
    storage.GetHistory(&rig.model->param(300), history);
    // Parameter 300 has no channel, yet its history is kept: the limit of 256 holds for the files
    // and not for the histories.
    EXPECT_EQ(history, (std::vector<HistoryValue>{300}));

    // A history keeps 3600 entries, an hour of seconds. The tick above put in one and this loop
    // adds 3601, so the two oldest drop out: the tick's entry and the 1. That leaves 2 to 3601.
    for (std::int32_t v = 1; v <= 3601; ++v)
        storage.PushHistory(&rig.model->param(1), v);
    storage.GetHistory(&rig.model->param(1), history);
    ASSERT_EQ(history.size(), 3600u);
    EXPECT_EQ(history.front(), 2);
    EXPECT_EQ(history.back(), 3601);

    // A parameter that was never fed gives an empty history. The vector still holds 3600 values
    // from the call before, so GetHistory has to clear it.
    qel::TQelParam never;
    storage.GetHistory(&never, history);
    EXPECT_TRUE(history.empty());
}

// The files go on with the last value received, the history keeps the seconds without a valid
// value as none, so that a chart cannot draw them as measurements.
TEST(Storage, TheHistoryKeepsNoValueWhereTheFilesKeepTheLastOne)
{
    Rig rig(numberedParams(1, 1));
    TFileStorage& storage = rig.start();
    qel::TQelParam& param = rig.model->param(1);
    rig.tick(); // nothing received yet
    param.SetRaw(7);
    rig.tick();
    param.Invalidate(); // the link lost
    rig.tick();
    param.SetRaw(9);
    rig.tick();

    std::vector<HistoryValue> history;
    storage.GetHistory(&param, history);
    // Compare with the four records below: second 1 is none here and 0 in the file, second 3 is
    // none here and the repeated 7 in the file.
    EXPECT_EQ(history, (std::vector<HistoryValue>{std::nullopt, 7, std::nullopt, 9}));
    std::vector<std::uint32_t> recorded;
    for (const stc_storage_record& r : readRecords(rig.blackBox(0)))
        recorded.push_back(r.Values[0]);
    EXPECT_EQ(recorded, (std::vector<std::uint32_t>{0, 7, 7, 9}));
}

TEST(Storage, ChannelsNumIsRewrittenOnlyWhenSetAndDifferent)
{
    struct Case {
        const char* stored;
        std::optional<std::string> after;
    };
    // An absent key is not created and 0 counts as not set, so neither changes. The stale 12
    // becomes 15, the number of recorded parameters.
    const Case cases[] = {{nullptr, std::nullopt}, {"0", "0"}, {"12", "15"}, {"15", "15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        Rig rig(numberedParams(1, 15));
        if (c.stored)
            rig.dir.writeWindows1251("JomMonitor.cfg", std::string("[STORAGE]\r\nCHANNELS_NUM=") + c.stored + "\r\n");
        rig.start();
        EXPECT_EQ(rig.setting("CHANNELS_NUM"), c.after);
    }
}

TEST(Storage, LowSpaceOnTheOperationDiskStopsRecordingAndRefusesRecordUntilItIsBack)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    storage.NewOperation();
    // Exactly the minimum is enough; the limit is crossed one byte below it, as the next step
    // shows.
    rig.space.bytes = TFileStorage::kMinFreeBytes;
    ASSERT_TRUE(storage.Record());
    rig.tick();
    EXPECT_EQ(recordCount(storage.OpPath()), 1u);
    EXPECT_FALSE(storage.SpaceShort());
    // Free space is asked for the operation folder and no other, so a short disk does not hold
    // back the black box.
    EXPECT_TRUE(std::all_of(rig.space.asked.begin(), rig.space.asked.end(),
                            [&](const std::string& folder) { return folder == rig.operationFolder(); }));

    rig.space.bytes = TFileStorage::kMinFreeBytes - 1;
    rig.tick();
    EXPECT_EQ(storage.GetState(), OpState::Paused);
    EXPECT_TRUE(storage.SpaceShort());
    EXPECT_EQ(rig.user.shown, (std::vector<std::string>{std::string(kLowSpace.text)}));
    // The space is checked before the record is written, so the tick that finds it short adds
    // nothing to the operation file.
    EXPECT_EQ(recordCount(storage.OpPath()), 1u);

    EXPECT_FALSE(storage.Record());
    EXPECT_EQ(storage.GetState(), OpState::Paused);
    // Each refused Record() tells the operator the reason again, while further ticks with the
    // space still short add no message.
    EXPECT_EQ(rig.user.shown.size(), 2u);
    rig.tick(2);
    EXPECT_EQ(recordCount(storage.OpPath()), 1u);
    // One record for each of the four ticks so far, whatever the state of the operation.
    EXPECT_EQ(recordCount(rig.blackBox(0)), 4u); // the black box goes on

    EXPECT_TRUE(rig.user.withdrawn.empty());
    rig.space.bytes = TFileStorage::kMinFreeBytes;
    rig.tick();
    // A tick notices that the space is back even though the operation is paused; no call of
    // Record() is needed for it.
    EXPECT_FALSE(storage.SpaceShort());
    // The message that no longer holds is taken back; recording waits for the operator.
    EXPECT_EQ(rig.user.withdrawn, (std::vector<std::string>{std::string(kLowSpace.text)}));
    EXPECT_EQ(storage.GetState(), OpState::Paused);
    ASSERT_TRUE(storage.Record());
    rig.tick();
    EXPECT_EQ(recordCount(storage.OpPath()), 2u);
}

// The disk fills in the middle of a record and frees again: the record that does not fit is in
// neither file, both stay valid at every tick, and the running engine goes on from the last whole
// record once there is room.
TEST(Storage, ADiskThatFillsInTheMiddleOfARecordLeavesBothFilesValidAndRecordingGoesOnWhenSpaceReturns)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    const std::string path = OperationFilePath(rig.operationFolder(), storage.NewOperation());
    storage.Record();
    rig.tick(3);
    {
        // Room for half a record more in file 0; the operation file is as long.
        testsupport::FileSizeLimit full(DataFileSize(3) + kRecordSize / 2);
        // Without the limit the writes would succeed and the checks below would fail for no reason
        // of the engine's.
        if (!full.ok())
            GTEST_SKIP() << "no file size limit can be set here";
        for (int second = 0; second < 3; ++second) {
            SCOPED_TRACE(second);
            rig.tick();
            for (const std::string& file : {rig.blackBox(0), path}) {
                // The size is exactly three records after each failed attempt, so the part that
                // did fit has been cut off again. Otherwise the next append would start from a
                // torn end.
                EXPECT_EQ(fs::file_size(file), DataFileSize(3)) << file;
                EXPECT_EQ(recordCount(file), 3u) << file;
                EXPECT_TRUE(IsValidDataFile(file)) << file;
            }
        }
    }
    // The block has ended and the limit with it. The three seconds that failed are not made up
    // later: 3 + 2 = 5 records.
    rig.tick(2);
    for (const std::string& file : {rig.blackBox(0), path}) {
        EXPECT_EQ(recordCount(file), 5u) << file;
        EXPECT_EQ(fs::file_size(file), DataFileSize(5)) << file;
        EXPECT_TRUE(IsValidDataFile(file)) << file;
    }
    EXPECT_EQ(storage.GetState(), OpState::Recording);
}

// The recording folders stop taking files while an operation records: both records are lost from
// then on, each file's fault is told once with the system's reason (a box and the log), the
// operation stays recording without its records, and once the folders take files again both files
// go on from where they stopped, the boxes taken back and the log told. A fault that comes back is
// told again.
TEST(Storage, RecordingFoldersThatStopTakingFilesAreToldOnceAndRecordingGoesOnWhenTheyAreBack)
{
    struct Case {
        const char* name;
        std::errc reason;
        // Makes the folders of the rig unwritable until the returned object goes.
        std::function<std::shared_ptr<void>(Rig&)> fault;
    };
    // Moves the folder away and returns an object that puts it back. A shared_ptr calls its
    // deleter when the last owner goes, also when the pointer it holds is null, so the end of a
    // scope ends the fault.
    const auto aside = [](const fs::path& folder, bool fileInItsPlace) {
        fs::rename(folder, folder.string() + ".aside");
        if (fileInItsPlace)
            std::ofstream(folder) << "no folder";
        return std::shared_ptr<void>(nullptr, [folder](void*) {
            // Clears the file put in the folder's place, since a folder cannot be renamed onto a
            // file. Where nothing was put there, remove() has nothing to do and does not throw.
            fs::remove(folder);
            fs::rename(folder.string() + ".aside", folder);
        });
    };
    // Three ways for a write to fail, each with its own system error. The reason in the message
    // must be that error's text, so the engine may not report one fixed text for all of them.
    const Case cases[] = {
        {"gone", std::errc::no_such_file_or_directory,
         [&](Rig& rig) { return aside(rig.dir.file("Qelvard/JomMonitor"), false); }},
        {"a file in its place", std::errc::not_a_directory,
         [&](Rig& rig) { return aside(rig.dir.file("Qelvard"), true); }},
        {"the disk full", std::errc::file_too_large,
         [](Rig&) { return std::make_shared<testsupport::FileSizeLimit>(DataFileSize(2) + kRecordSize / 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        TFileStorage& storage = rig.start();
        const std::string operation = OperationFilePath(rig.operationFolder(), storage.NewOperation());
        ASSERT_TRUE(storage.Record());
        rig.tick(2);
        EXPECT_FALSE(storage.OperationRecordsLost());

        const std::string reason = std::make_error_code(c.reason).message();
        // The black box comes first and the operation file second: each tick writes them in this
        // order, and the shown, logged and withdrawn lists are compared in it.
        const std::vector<std::string> faults{
            "Не удаётся записать " + rig.blackBox(0) + ": " + reason + ". Записи теряются.",
            "Не удаётся записать " + operation + ": " + reason + ". Записи теряются.",
        };
        // The second round checks that the engine has forgotten the first fault: the same messages
        // must come again.
        for (int time = 0; time < 2; ++time) {
            SCOPED_TRACE(time);
            {
                const std::shared_ptr<void> fault = c.fault(rig);
                // Three seconds fail for two files, yet there are two messages and not six. The
                // operation stays in Recording, so it can go on without the operator.
                rig.tick(3);
                EXPECT_EQ(rig.user.shown, faults);
                EXPECT_EQ(rig.user.logged, faults);
                EXPECT_TRUE(rig.user.withdrawn.empty());
                EXPECT_EQ(storage.GetState(), OpState::Recording);
                EXPECT_TRUE(storage.OperationRecordsLost());
            }
            // The fault object is gone by now, so these ticks find the folders in order again.
            rig.tick(2);
            EXPECT_EQ(rig.user.withdrawn, faults);
            EXPECT_EQ(rig.user.logged,
                      (std::vector<std::string>{faults[0], faults[1], "Запись снова идёт: " + rig.blackBox(0),
                                                "Запись снова идёт: " + operation}));
            EXPECT_FALSE(storage.OperationRecordsLost());
            for (const std::string& file : {rig.blackBox(0), operation}) {
                // Two records from before the fault and two after it make 4 in the first round;
                // the second adds two more to make 6. The three lost seconds of each round are in
                // neither file.
                EXPECT_EQ(recordCount(file), 4u + 2u * std::uint32_t(time)) << file;
                EXPECT_TRUE(IsValidDataFile(file)) << file;
            }
            // Empties the lists so that the second round is compared by itself and not together
            // with the messages of the first.
            rig.user.shown.clear();
            rig.user.logged.clear();
            rig.user.withdrawn.clear();
        }
    }
}

// Only the black box fails: the operation's records go on, and so does the record icon's blinking.
TEST(Storage, ABlackBoxThatCannotBeWrittenLosesNoOperationRecord)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    storage.NewOperation();
    storage.Record();
    fs::remove_all(rig.blackBoxFolder());
    rig.tick(2);
    // One message for two failed seconds, and none about the operation file, whose folder is
    // untouched.
    EXPECT_EQ(rig.user.shown.size(), 1u);
    EXPECT_FALSE(storage.OperationRecordsLost());
    EXPECT_EQ(recordCount(storage.OpPath()), 2u);
}

TEST(Storage, AnOperationFileThatVanishesEndsTheOperationQuietly)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    const std::string path = OperationFilePath(rig.operationFolder(), storage.NewOperation());
    storage.Record();
    rig.tick();
    // The file goes but its folder stays, so this is not a write fault. The engine takes the
    // operation as ended, does not make the file again and shows nothing, unlike the case of a
    // missing folder.
    fs::remove(path);
    rig.tick();
    EXPECT_EQ(storage.GetState(), OpState::None);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(rig.user.shown.empty());
}

// Folders removed and made again empty: the operation goes on in a new file of its name, as the
// black box does in a new file 0, each saying so, and stays recording.
TEST(Storage, AnOperationWhoseFolderWasRemovedAndMadeAgainGoesOnInAFileOfItsName)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    const std::string name = storage.NewOperation();
    const std::string operation = OperationFilePath(rig.operationFolder(), name);
    ASSERT_TRUE(storage.Record());
    rig.tick(2);
    // Removes both recording folders together with their files, so nothing of the first two
    // records is left to go on from.
    fs::remove_all(rig.dir.file("Qelvard"));
    rig.tick(2);
    ASSERT_TRUE(storage.OperationRecordsLost());
    fs::create_directories(rig.blackBoxFolder());
    fs::create_directories(rig.operationFolder());
    rig.tick(3);
    EXPECT_EQ(storage.GetState(), OpState::Recording);
    EXPECT_FALSE(storage.OperationRecordsLost());
    // The name was kept through the fault, so the new file takes the place of the removed one and
    // the stored name stays right.
    EXPECT_EQ(storage.GetOpFileName(), name);
    EXPECT_EQ(rig.user.withdrawn.size(), 2u);
    // The first two entries are compared with themselves, so what is checked is that there are
    // four in all and that the last two report the recovery, the black box first.
    EXPECT_EQ(rig.user.logged,
              (std::vector<std::string>{rig.user.logged[0], rig.user.logged[1], "Запись снова идёт: " + rig.blackBox(0),
                                        "Запись снова идёт: " + operation}));
    for (const std::string& file : {rig.blackBox(0), operation}) {
        // The new files hold the three seconds since the folders came back and nothing older.
        EXPECT_EQ(recordCount(file), 3u) << file;
        EXPECT_TRUE(IsValidDataFile(file)) << file;
    }
}

// The new contents of a file that a kill left beside it before their rename go at the next start;
// files of other names stay, also those that only look alike.
TEST(Storage, TheStartRemovesTheNewFilesAKillLeftBesideTheirPlace)
{
    Rig rig;
    rig.start();
    rig.storage.reset();
    std::vector<fs::path> left;
    // Targets of each kind the engine writes: two ring files, an operation file and its CSV. File
    // 17 does not exist in the ring yet, so the start must go by the form of the name and not by
    // the files present.
    for (const std::string& target :
         {rig.blackBox(0), rig.blackBox(17), OperationFilePath(rig.operationFolder(), "2015_01_01_10_00_00_000"),
          rig.operationFolder() + "/2015_01_01_10_00_00_000.csv"}) {
        // CreateFileBeside writes the name it has made into this path and returns an open
        // descriptor. Closing that without a rename leaves the file on the disk, as a kill would.
        left.emplace_back();
        ::close(platform::CreateFileBeside(target, left.back(), 0644));
    }
    // Each name misses one part of the pattern: no ring file's name, a suffix of another length, a
    // number with leading zeros, no timestamp, an extension other than .jom or .csv, and no dot in
    // front.
    const std::vector<std::string> kept{
        rig.dir.write("Qelvard/JomMonitor/StorageData/.notes.txt.Ab12Cd", "mine"),
        rig.dir.write("Qelvard/JomMonitor/StorageData/.0_File.strg.bak", "mine"),
        rig.dir.write("Qelvard/JomMonitor/StorageData/.007_File.strg.Ab12Cd", "mine"),
        rig.dir.write("Qelvard/JomMonitor/Operations/.report.jom.Ab12Cd", "mine"),
        rig.dir.write("Qelvard/JomMonitor/Operations/.2015_01_01_10_00_00_000.txt.Ab12Cd", "mine"),
        rig.dir.write("Qelvard/JomMonitor/Operations/2015_01_01_10_00_00_000.jom.Ab12Cd", "mine"),
    };
    rig.start();
    for (const fs::path& file : left)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const std::string& file : kept)
        EXPECT_EQ(readBytes(file), "mine") << file;
}

TEST(Storage, RecordsTakeEachChannelsValueFromTheModelByNumber)
{
    Rig rig({{1, "a", "UINT32", ""}, {2, "b", "UINT32", ""}});
    // Takes a channel of its own through the recorded list, but the value is looked up in the
    // model by id. 99 is not found there, so the record gets 0 and not the 42 this object holds.
    qel::TQelParam gone; // a parameter the model no longer holds
    gone.Id = 99;
    gone.Value = 42;
    rig.model->recorded.push_back(&gone);
    rig.model->param(1).Value = 7;
    rig.model->param(2).Value = 0xDEADBEEF;
    rig.model->param(2).Valid = false; // recorded whether valid or not
    rig.start();
    rig.tick();
    const auto records = readRecords(rig.blackBox(0));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Values[0], 7u);
    EXPECT_EQ(records[0].Values[1], 0xDEADBEEFu);
    EXPECT_EQ(records[0].Values[2], 0u);
    EXPECT_EQ(records[0].Date, 735'599u);
    // (10 * 3600 + 1) * 1000 milliseconds since midnight.
    EXPECT_EQ(records[0].Time, 36'001'000u); // 10:00:01
}

TEST(Storage, NewSaveAndCloseOfAnOperation)
{
    Rig rig;
    TFileStorage& storage = rig.start();
    EXPECT_TRUE(fs::is_directory(rig.operationFolder()));
    EXPECT_FALSE(storage.Record());
    EXPECT_EQ(storage.GetState(), OpState::None);

    const std::string name = storage.NewOperation();
    // The name is the clock's time down to the millisecond, and the new operation begins paused:
    // Record() has to be called before a tick writes anything.
    EXPECT_EQ(name, "2015_01_01_10_00_00_000");
    EXPECT_EQ(storage.GetState(), OpState::Paused);
    EXPECT_EQ(storage.GetOpFileName(), name);
    // Header and channel table without a record; the file is complete before recording starts.
    EXPECT_EQ(fs::file_size(storage.OpPath()), 65'552u);
    rig.tick();
    EXPECT_EQ(recordCount(storage.OpPath()), 0u); // paused

    // "Новый" answered "Нет": the file goes, without a CSV.
    const std::string first = storage.OpPath();
    // True deletes the file with the operation, while false, used further down, closes the
    // operation and keeps the file.
    storage.CloseOperation(true);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(storage.GetOpFileName(), "");
    EXPECT_EQ(storage.GetState(), OpState::None);

    // Two operations within one millisecond get two files.
    const std::string a = storage.NewOperation();
    storage.CloseOperation(false);
    // The clock has not moved, so the time alone would give the name of the first file again and
    // the engine has to find another.
    const std::string b = storage.NewOperation();
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::exists(OperationFilePath(rig.operationFolder(), a)));

    // "Сохранить": pause, CSV, close keeping the file.
    storage.Record();
    rig.tick(2);
    storage.Pause();
    // The export comes before the close because it works on the open operation; once that is
    // closed, ExportCsv() returns an empty path, as the last check here shows.
    const std::string csv = storage.ExportCsv();
    storage.CloseOperation(false);
    EXPECT_EQ(csv, CsvPathOf(OperationFilePath(rig.operationFolder(), b)));
    EXPECT_EQ(recordCount(OperationFilePath(rig.operationFolder(), b)), 2u);
    EXPECT_TRUE(fs::exists(csv));
    EXPECT_EQ(storage.ExportCsv(), "");

    // The name is read from the settings file at each call.
    platform::IniFile(rig.settings().settingsFile).writeString("STORAGE", "OP_FILE_NAME", "elsewhere");
    EXPECT_EQ(storage.GetOpFileName(), "elsewhere");
}

} // namespace
} // namespace monitor::records::test
