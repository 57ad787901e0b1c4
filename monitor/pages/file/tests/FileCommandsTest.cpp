// The file page's commands on a real engine in a temporary folder, with a driven clock, faked free
// space and an operator who answers from a script.
#include "monitor/core/dialogs/MsgBoxModel.h"
#include "monitor/pages/file/FileCommands.h"
#include "monitor/testing/RecordsFixture.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <memory>

namespace monitor {
namespace {

namespace fs = std::filesystem;
using records::OpState;

// One message box as the operator would have seen it. The strings are copies, so an entry can
// still be compared after the message passed to show has gone.
struct Shown {
    std::string caption;
    std::string text;
    int style;
    int seconds;
    // Compares the four fields together, so one EXPECT_EQ on a Shown also checks the style and the
    // seconds until the box closes itself.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// Keeps each message and answers at once from the front of the script, so the engine and the
// commands run through a question without waiting.
class RecordingOperator final : public records::StorageOperator {
public:
    int show(const records::StorageMessage& m) override
    {
        shown.push_back({std::string(m.caption), std::string(m.text), m.style, m.autoCloseSeconds});
        // An empty script answers Ok. Notices therefore need no scripted answer, but an unscripted
        // question counts as agreed to, which the deletions at the end of the delete test rely on.
        if (answers.empty())
            return int(MsgResult::Ok);
        const MsgResult answer = answers.front();
        answers.pop_front();
        return int(answer);
    }
    std::deque<MsgResult> answers;
    std::vector<Shown> shown;
};

// Storage and commands are made in the constructor's body, when the model, clock, space and
// operator they are given already exist. Those are declared before the two pointers, so they also
// outlive them on destruction.
struct FileCommandsFixture : ::testing::Test {
    FileCommandsFixture()
    {
        storage = std::make_unique<records::TFileStorage>(
            model.recorded,
            records::StoragePlace{dir.file("box"), ops, {dir.file("JomMonitor.cfg"), dir.file("JomMonitor.ini")}, {}},
            records::StorageServices{model.model, clock, space, user});
        // The lambda reads passwordRight when the password is asked for, not when the commands are
        // made, so a test can change the outcome between two calls.
        commands = std::make_unique<FileCommands>(*storage, ops, user, [this] {
            ++passwordAsks;
            return passwordRight;
        });
    }

    // The clock moves before each Tick, so each Tick sees a new second. While an operation
    // records, that gives one record per pass: tick(2) adds 2.
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1000);
            storage->Tick();
        }
    }
    // The folder's files, sorted.
    std::vector<std::string> folder() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(ops))
            names.push_back(e.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string current() const { return fs::path(storage->OpPath()).filename().string(); }
    // An operation recorded for a few seconds and saved: its .jom and .csv stay in the folder.
    std::string savedOperation(int seconds)
    {
        commands->New();
        // The name has to be read before Save, which closes the operation and leaves no current
        // file to ask about.
        std::string name = current();
        tick(seconds);
        commands->Save();
        // Moves past the moment of the save without a Tick. savedOperation(1) begun at
        // 14:05:09.123 leaves the clock at 14:05:11.123, and the next operation takes its name
        // from that time.
        clock.advance(1000);
        return name;
    }

    testsupport::TempDir dir{"monitor_file_commands"};
    records::test::RecordsModel model{dir, records::test::numberedParams(1, 3)};
    records::test::DrivenLocalClock clock{records::LocalDateTime{2015, 3, 7, 14, 5, 9, 123}};
    records::test::FakeFreeSpace space;
    RecordingOperator user;
    std::string ops = dir.file("ops");
    std::unique_ptr<records::TFileStorage> storage;
    std::unique_ptr<FileCommands> commands;
    bool passwordRight = true;
    int passwordAsks = 0;
};

TEST(FileButtons, EachStateEnablesItsButtons)
{
    // The first text is the caption of the record button, which names what a press would do next;
    // the last is the state shown beside it. Paused and Recording therefore hold the same two
    // words in opposite places.
    EXPECT_EQ(recordButtonsFor(OpState::None), (RecordButtons{"Запись", false, false, true, ""}));
    EXPECT_EQ(recordButtonsFor(OpState::Paused), (RecordButtons{"Запись", true, true, true, "Пауза"}));
    EXPECT_EQ(recordButtonsFor(OpState::Recording), (RecordButtons{"Пауза", true, true, true, "Запись"}));

    struct Case {
        bool drives;
        std::size_t items;
        bool focused;
        ListButtons want;
    };
    // The first wanted flag follows the drives alone, the second needs a drive and at least one
    // item, and the last three need items and a focused row. Focus without items, as in the last
    // case, enables none of those three.
    const Case cases[] = {
        {false, 0, false, {false, false, false, false, false}}, {true, 0, false, {true, false, false, false, false}},
        {false, 3, true, {false, false, true, true, true}},     {true, 3, false, {true, true, false, false, false}},
        {true, 3, true, {true, true, true, true, true}},        {true, 0, true, {true, false, false, false, false}},
    };
    for (const Case& c : cases) {
        // The flags print as 1 and 0, so a failure in the case true, 3, false is traced as "1 3
        // 0".
        SCOPED_TRACE(std::to_string(c.drives) + " " + std::to_string(c.items) + " " + std::to_string(c.focused));
        EXPECT_EQ(listButtonsFor(c.drives, c.items, c.focused), c.want);
    }
}

TEST_F(FileCommandsFixture, RecordPausesAndGoesOnButNeedsAnOperation)
{
    commands->Record();
    EXPECT_EQ(storage->GetState(), OpState::None) << "nothing to record into";
    commands->New();
    ASSERT_EQ(storage->GetState(), OpState::Recording);
    commands->Record();
    EXPECT_EQ(storage->GetState(), OpState::Paused);
    tick(2);
    // Two seconds passed while paused and left no record. The count of 2 further down then comes
    // from the two ticks after recording went on, so the pause is not filled in afterwards.
    EXPECT_EQ(records::test::recordCount(storage->OpPath()), 0u);
    commands->Record();
    EXPECT_EQ(storage->GetState(), OpState::Recording);
    tick(2);
    EXPECT_EQ(records::test::recordCount(storage->OpPath()), 2u);
}

TEST_F(FileCommandsFixture, NewWithoutAnOperationRecordsAtOnceWithoutAQuestion)
{
    commands->New();
    EXPECT_TRUE(user.shown.empty());
    EXPECT_EQ(storage->GetState(), OpState::Recording);
    // The name is the clock's start time down to the millisecond, with fields padded by zeros: 7
    // March becomes 03_07 and 9 seconds become 09.
    EXPECT_EQ(storage->GetOpFileName(), "2015_03_07_14_05_09_123");
    EXPECT_EQ(folder(), std::vector<std::string>{"2015_03_07_14_05_09_123.jom"});
    EXPECT_TRUE(commands->files().empty()) << "the file being written is not listed";
}

TEST_F(FileCommandsFixture, NewWhileRecordingAsksAndActsOnEachAnswer)
{
    // What one answer must lead to: whether another file is begun, whether the old .jom stays on
    // disk, and whether a .csv appears beside it.
    struct Case {
        const char* name;
        MsgResult answer;
        bool newFile;
        bool oldKept;
        bool csv;
    };
    const Case cases[] = {
        {"Да: saved with its CSV", MsgResult::Ok, true, true, true},
        {"Нет: dropped without a CSV", MsgResult::No, true, false, false},
        {"Отмена: nothing changes", MsgResult::Cancel, false, true, false},
        {"X: nothing changes", MsgResult::Close, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty folder, so a .csv found later belongs to this round. The
        // names are collected before the first removal, so the folder is not changed while it is
        // being read.
        for (const std::string& name : folder())
            fs::remove(fs::path(ops) / name);
        // Asks nothing, because the round before ended with Save and no operation is open.
        commands->New();
        const std::string old = current();
        tick(2);
        // This second passes without a Tick and adds no record, so the old file holds exactly 2
        // when the question comes.
        clock.advance(1000);
        user.shown.clear();
        user.answers = {c.answer};

        commands->New();
        ASSERT_EQ(user.shown.size(), 1u);
        EXPECT_EQ(user.shown[0], (Shown{"Сохранение", "Сохранить данные текущего файла на диск?", 3, 0}));
        EXPECT_EQ(storage->GetState(), OpState::Recording);
        EXPECT_EQ(current() != old, c.newFile);
        EXPECT_EQ(fs::exists(fs::path(ops) / old), c.oldKept);
        EXPECT_EQ(fs::exists((fs::path(ops) / old).replace_extension(".csv")), c.csv);
        EXPECT_EQ(storage->GetOpFileName() + ".jom", current()) << "the settings name the file being written";
        tick();
        // A new file has just the record of the tick above. After Cancel or Close the old file
        // goes on: 2 records before the question and 1 after it make 3.
        EXPECT_EQ(records::test::recordCount(storage->OpPath()), c.newFile ? 1u : 3u);
        const std::vector<std::string> listed = commands->files();
        // The old file is listed once if it was saved. After Cancel or Close it exists but is
        // still being written, so it must be absent from the list, as it is when it was dropped.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), old), c.newFile && c.oldKept ? 1 : 0);
        // Brings the state back to None, without which the first New of the next round would ask
        // and use up an answer.
        commands->Save();
    }
}

TEST_F(FileCommandsFixture, SaveExportsClosesAndListsBothFiles)
{
    const std::string name = savedOperation(3);
    EXPECT_TRUE(user.shown.empty()) << "no question";
    EXPECT_EQ(storage->GetState(), OpState::None);
    EXPECT_EQ(storage->GetOpFileName(), "");
    EXPECT_EQ(commands->buttons(), recordButtonsFor(OpState::None));
    std::vector<std::string> listed = commands->files();
    // Sorting frees the check from the order in which files() lists them; the .csv then precedes
    // the .jom of the same name.
    std::sort(listed.begin(), listed.end());
    const std::string csv = fs::path(name).replace_extension(".csv").string();
    EXPECT_EQ(listed, (std::vector<std::string>{csv, name}));
    EXPECT_EQ(records::test::recordCount((fs::path(ops) / name).string()), 3u);
}

TEST_F(FileCommandsFixture, CopyPutsTheChosenFilesOnTheDriveAndSaysHowManyFailed)
{
    const std::string first = savedOperation(2);
    const std::string second = savedOperation(1);
    const std::string drive = dir.file("media/USB STICK");
    fs::create_directories(drive);
    // The drive already holds a file of this name with other content. The byte comparison below
    // passes only if the copy replaces it.
    dir.write("media/USB STICK/" + first, "older");

    std::vector<std::size_t> progress;
    // A value the callback could not give here: if it never ran, the check for 0 would fail
    // instead of passing by chance.
    std::size_t shownWhenCopied = 99;
    commands->Copy(
        {second, first}, drive, [&](std::size_t done) { progress.push_back(done); },
        [&] { shownWhenCopied = user.shown.size(); });
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(shownWhenCopied, 0u) << "the progress goes before the message comes";
    for (const std::string& name : {first, second})
        EXPECT_EQ(records::test::readBytes(drive + "/" + name), records::test::readBytes(ops + "/" + name)) << name;
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0], (Shown{"Копирование файлов", "Операция завершена.", 1, 1}));

    // With the target folder gone both copies fail. The command still finishes and puts the number
    // of failures in its closing message.
    fs::remove_all(dir.file("media"));
    commands->Copy(
        {first, fs::path(first).replace_extension(".csv").string()}, drive, [](std::size_t) {}, [] {});
    EXPECT_EQ(user.shown.back(), (Shown{"Копирование файлов", "Операция завершена. Ошибок: 2 из 2.", 1, 1}))
        << "the drive was taken out";
}

TEST_F(FileCommandsFixture, DeleteAsksThenTakesTheEngineeringPassword)
{
    const std::string kept = savedOperation(1);
    const std::string gone = savedOperation(1);
    // Leaves an operation recording, so the folder also holds a file that may not be deleted. The
    // last step of the test needs it.
    commands->New();
    const std::vector<std::string> before = folder();

    EXPECT_FALSE(commands->Delete({}));
    EXPECT_EQ(user.shown.back(), (Shown{"Удаление файлов", "Нет выбранных файлов.", 1, 3}));

    // asks is how often the password must be requested. The question comes first, so No and Close
    // give 0, and only agreement leads to the password.
    struct Refused {
        const char* name;
        MsgResult answer;
        bool password;
        int asks;
    };
    const Refused refused[] = {
        {"answered Нет", MsgResult::No, true, 0},
        {"closed with X", MsgResult::Close, true, 0},
        {"a wrong password", MsgResult::Ok, false, 1},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        passwordAsks = 0;
        passwordRight = r.password;
        user.answers = {r.answer};
        user.shown.clear();
        EXPECT_FALSE(commands->Delete({gone}));
        EXPECT_EQ(folder(), before) << "nothing deleted";
        EXPECT_EQ(passwordAsks, r.asks);
        ASSERT_EQ(user.shown.size(), 1u);
        EXPECT_EQ(user.shown[0], (Shown{"Удаление файлов", "Удалить выбранные файлы?", 4, 0}));
    }

    passwordRight = true;
    user.shown.clear();
    // The rounds above used up their scripted answers, so the question here is answered by the
    // default Ok.
    EXPECT_TRUE(commands->Delete({gone, fs::path(gone).replace_extension(".csv").string()}));
    EXPECT_EQ(user.shown.back(), (Shown{"Удаление файла", "Операция завершена.", 1, 1}));
    EXPECT_FALSE(fs::exists(fs::path(ops) / gone));
    EXPECT_TRUE(fs::exists(fs::path(ops) / kept));

    // Delete returns true although one of the two files stays: the result tells that the deletion
    // was carried out, and the failures are told in the message alone.
    EXPECT_TRUE(commands->Delete({kept, current()}));
    EXPECT_EQ(user.shown.back().text, "Операция завершена. Ошибок: 1 из 2.") << "the file being written is refused";
    EXPECT_TRUE(fs::exists(storage->OpPath()));
    EXPECT_FALSE(fs::exists(fs::path(ops) / kept));
}

} // namespace
} // namespace monitor
