// The file page with a real engine in a temporary folder; its message boxes are the real ones,
// answered as they open.
#include "monitor/core/records/Storage.h"
#include "monitor/core/records/format/DataFile.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/file/Formfile.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

namespace monitor {
namespace {

namespace fs = std::filesystem;
using records::OpState;

// What one box showed, read from its widgets before it was closed.
struct Answered {
    QString caption;
    QString text;
};

// Closes each message box as it opens with the next answer, and keeps what it showed.
class BoxAnswerer {
public:
    // The steps keep this and append to shown, so shown is declared before m_modal: it exists
    // before the steps do and outlives them. An answerer is kept in a block around the press whose
    // boxes it is to close.
    explicit BoxAnswerer(const std::deque<MsgResult>& answers) : m_modal(steps(answers)) {}
    std::vector<Answered> shown;

private:
    // Makes one step per answer, in order, so the number of answers given is the number of boxes
    // the test is prepared for.
    std::deque<test::ModalAnswers::Step> steps(const std::deque<MsgResult>& answers)
    {
        std::deque<test::ModalAnswers::Step> out;
        for (const MsgResult answer : answers)
            out.push_back([this, answer](QDialog& dialog) {
                auto* box = qobject_cast<TfrmMsg*>(&dialog);
                // A failed ASSERT returns from this lambda alone. The test itself goes on, with
                // nothing added to shown, so the size check after the press fails too.
                ASSERT_NE(box, nullptr);
                // The texts have to be read before done closes the box. The caption is trimmed so
                // that blanks around it do not matter to the comparison.
                shown.push_back({box->pCaption->Text().trimmed(), box->pBody->Text()});
                box->done(int(answer));
            });
        return out;
    }

    test::ModalAnswers m_modal;
};

// Member order matters here. The application comes first because no widget can be made without it,
// and center comes after form, so the page, a child of center, is destroyed while the form it
// reports its engine to still exists.
struct FilePageFixture : ::testing::Test {
    FilePageFixture()
    {
        // Puts the base folder inside the temporary one, so the operation folder, the black box
        // and the settings files of a test vanish with it. ops() below follows from this BASE_DIR.
        const std::string ini =
            dir.writeWindows1251("JomMonitor.ini", "[PATHS]\r\nBASE_DIR=" + dir.file("base") + "\r\n" +
                                                       test::floatParams(1, 3, qel::epRecorded));
        form.files = {ini, dir.file("JomMonitor.cfg")};
        form.load(ini);
    }

    // The page from the page table, past its first second: the engine is made.
    TfrmFile& start()
    {
        center.setGeometry(0, 48, 1024, 656);
        page = test::pageFromTable<TfrmFile>(form, "Файл", &center);
        center.show();
        page->show();
        // Calls the timer's handler by hand instead of waiting a second. The engine is made in
        // this call, so storage() can be used once start returns.
        page->tmrSaveTimer();
        return *page;
    }
    // A file of the operation folder.
    void saved(const std::string& name) { std::ofstream(ops() + "/" + name) << name; }
    // Matches the whole text, so "b.jom" cannot find a longer name that contains it. The result is
    // null when no row has the name, so the tests ask for names they have listed before.
    QListWidgetItem* item(const std::string& name) const
    {
        const auto found = page->ListBox1->findItems(QString::fromStdString(name), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Keeps the order of the rows, so a comparison with its result checks the page's sorting as
    // well as the names.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < page->ListBox1->count(); ++i)
            names.push_back(page->ListBox1->item(i)->text().toStdString());
        return names;
    }
    std::string ops() const { return dir.file("base/JomMonitor/Operations"); }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_file_page"};
    test::FakeMainForm form;
    QWidget center;
    TfrmFile* page = nullptr; // a child of center
};

// The state of the record controls in one value. A failed comparison covers the captions, the
// enabled flags and the label together.
struct Buttons {
    QString record;
    bool recordOn, saveOn, newOn;
    QString state;
    friend bool operator==(const Buttons&, const Buttons&) = default;
};

Buttons buttonsOf(const TfrmFile& p)
{
    return {p.pRecord->Text(), p.pRecord->isEnabled(), p.pSave->isEnabled(), p.pNew->isEnabled(), p.lblState->text()};
}

TEST_F(FilePageFixture, EachStateShowsItsButtonsAndTheEngineReachesTheMainForm)
{
    TfrmFile& p = start();
    ASSERT_NE(p.storage(), nullptr);
    EXPECT_EQ(form.storage(), p.storage());
    EXPECT_TRUE(fs::is_directory(ops()));

    EXPECT_EQ(buttonsOf(p), (Buttons{"Запись", false, false, true, ""}));
    EXPECT_TRUE(p.lblCurrentFileName->text().isEmpty());
    p.pNewMouseUp();
    EXPECT_EQ(buttonsOf(p), (Buttons{"Пауза", true, true, true, "Запись"}));
    EXPECT_EQ(p.lblCurrentFileName->text().toStdString() + ".jom", fs::path(p.storage()->OpPath()).filename());
    p.pRecordMouseUp();
    EXPECT_EQ(buttonsOf(p), (Buttons{"Запись", true, true, true, "Пауза"}));
    p.pRecordMouseUp();
    EXPECT_EQ(p.storage()->GetState(), OpState::Recording);
    p.tmrSaveTimer();
    p.tmrSaveTimer();

    // Takes the file away behind the engine's back. The next tick has to notice it and bring the
    // page to the same buttons as with no operation.
    fs::remove(p.storage()->OpPath());
    p.tmrSaveTimer();
    EXPECT_EQ(buttonsOf(p), (Buttons{"Запись", false, false, true, ""})) << "the file vanished: the page says so";

    p.pNewMouseUp();
    p.pSaveMouseUp();
    EXPECT_EQ(buttonsOf(p), (Buttons{"Запись", false, false, true, ""}));
    // The operation whose file vanished leaves nothing in the list; the two rows come from the
    // operation begun and saved just above.
    EXPECT_EQ(listed().size(), 2u) << "the saved file and its CSV";

    // The fixture's pointer is cleared because the page is deleted by hand here. Qt takes a
    // deleted child out of its parent, so center does not delete it a second time.
    page = nullptr;
    delete &p;
    // The page takes its engine back from the main form when it goes, so the form is not left with
    // a dangling pointer.
    EXPECT_EQ(form.storage(), nullptr);
}

TEST_F(FilePageFixture, NewWhileRecordingAsksInAMessageBox)
{
    TfrmFile& p = start();
    p.pNewMouseUp();
    const std::string first = p.storage()->OpPath();
    {
        BoxAnswerer answer({MsgResult::Cancel});
        p.pNewMouseUp();
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].caption, QStringLiteral("Сохранение"));
        EXPECT_EQ(answer.shown[0].text, QStringLiteral("Сохранить данные текущего файла на диск?"));
    }
    EXPECT_EQ(p.storage()->OpPath(), first) << "Отмена changes nothing";
    // After Отмена the first operation is still being written, and a file being written is not
    // listed.
    EXPECT_TRUE(listed().empty());
    {
        BoxAnswerer answer({MsgResult::Ok});
        p.pNewMouseUp();
    }
    EXPECT_NE(p.storage()->OpPath(), first);
    EXPECT_EQ(buttonsOf(p), (Buttons{"Пауза", true, true, true, "Запись"}));
    const std::string name = fs::path(first).filename().string();
    // Agreeing saved the first operation with its export. The two rows are those files, the .csv
    // sorted first, and the new operation is not among them.
    EXPECT_EQ(listed(), (std::vector<std::string>{fs::path(name).replace_extension(".csv").string(), name}));
}

TEST_F(FilePageFixture, WithoutAVolumeTheDriveSaysEmptyAndNothingCopies)
{
    TfrmFile& p = start();
    saved("a.jom");
    // The files were put into the folder behind the page, so it has to read the folder again
    // before its buttons and rows can reflect them.
    p.RefreshIfShowing();
    EXPECT_EQ(p.pDrive->Text(), QStringLiteral("Пусто"));
    EXPECT_FALSE(p.pDrive->isEnabled());
    EXPECT_FALSE(p.pCopy->isEnabled());
    EXPECT_TRUE(p.pOpDel->isEnabled());
    p.pCopyMouseUp(); // no box opens: a modal one would wait here
    EXPECT_TRUE(p.drive().empty());
}

TEST_F(FilePageFixture, CopiesTheChosenItemsToTheVolumeThatTheOperatorPicks)
{
    TfrmFile& p = start();
    const std::string stick = dir.file("media/USB STICK"), card = dir.file("media/CARD");
    fs::create_directories(stick);
    fs::create_directories(card);
    for (const char* name :
         {"2015_03_07_14_05_09_123.jom", "2015_03_07_14_05_09_123.csv", "2014_12_31_23_59_59_999.jom"})
        saved(name);
    p.RefreshIfShowing();
    // The first volume becomes the chosen drive, so card is given first and picking stick later is
    // a real change.
    form.volumes = {card, stick};
    p.RebuildDriveList();
    EXPECT_EQ(p.pDrive->Text().toStdString(), card);
    EXPECT_TRUE(p.pDrive->isEnabled());
    EXPECT_TRUE(p.pCopy->isEnabled());
    EXPECT_EQ(listed(), (std::vector<std::string>{"2014_12_31_23_59_59_999.jom", "2015_03_07_14_05_09_123.csv",
                                                  "2015_03_07_14_05_09_123.jom"}))
        << "sorted";

    // An index into the offered volumes: 1 is stick, while the list opens with 0, the current
    // card, marked.
    form.listChoice = 1;
    p.pDriveMouseUp();
    EXPECT_EQ(form.listTitle, "Доступные носители");
    EXPECT_EQ(form.listItems, form.volumes);
    EXPECT_EQ(form.listPreselected, 0u);
    EXPECT_EQ(p.pDrive->Text().toStdString(), stick);
    // An empty choice stands for leaving the list. The drive must then stay at stick and not fall
    // back to the first volume.
    form.listChoice.reset();
    p.pDriveMouseUp();
    EXPECT_EQ(p.drive(), stick) << "the list left without a choice";

    item("2015_03_07_14_05_09_123.csv")->setSelected(true);
    item("2014_12_31_23_59_59_999.jom")->setSelected(true);
    {
        BoxAnswerer answer({MsgResult::Ok});
        p.pCopyMouseUp();
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].caption, QStringLiteral("Копирование файлов"));
        EXPECT_EQ(answer.shown[0].text, QStringLiteral("Операция завершена."));
    }
    EXPECT_FALSE(p.ProgressBar1->isVisible());
    // The bar is hidden after the copy but keeps its last value, 2, one step for each of the two
    // chosen files.
    EXPECT_EQ(p.ProgressBar1->value(), 2);
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(stick))
        copied.push_back(e.path().filename().string());
    std::sort(copied.begin(), copied.end());
    // The third file was listed but not chosen, so it must not reach the drive.
    EXPECT_EQ(copied, (std::vector<std::string>{"2014_12_31_23_59_59_999.jom", "2015_03_07_14_05_09_123.csv"}));

    fs::remove_all(stick); // pulled out before the next notification
    {
        BoxAnswerer answer({MsgResult::Ok});
        // The drive list has not been rebuilt, so the page still aims at the missing folder. Both
        // items are still chosen after the first copy, hence 2 failures of 2.
        p.pCopyMouseUp();
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].text, QStringLiteral("Операция завершена. Ошибок: 2 из 2."));
    }
    form.volumes.clear();
    // Once the form reports no volume the page drops the drive it had and switches copying off.
    p.RebuildDriveList();
    EXPECT_EQ(p.pDrive->Text(), QStringLiteral("Пусто"));
    EXPECT_FALSE(p.pCopy->isEnabled());
}

TEST_F(FilePageFixture, DeletesTheChosenItemsOwnFilesOnlyWithTheEngineeringPassword)
{
    TfrmFile& p = start();
    for (const char* name : {"c.jom", "a.jom", "b.csv", "b.jom"})
        saved(name);
    p.RefreshIfShowing();
    {
        BoxAnswerer answer({MsgResult::Ok});
        // The first row has the focus after a refresh but none is chosen, so the page says that
        // nothing is selected and does not ask for the password.
        p.pOpDelMouseUp();
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].text, QStringLiteral("Нет выбранных файлов."));
    }
    EXPECT_EQ(form.passwordAsks, 0);

    // b.csv shares its stem with b.jom. It has to survive the deletion below, since the page
    // deletes exactly the chosen names and not the pair.
    item("b.jom")->setSelected(true);
    {
        BoxAnswerer answer({MsgResult::Ok});
        p.pOpDelMouseUp();
        ASSERT_EQ(answer.shown.size(), 1u);
        EXPECT_EQ(answer.shown[0].text, QStringLiteral("Удалить выбранные файлы?"));
    }
    EXPECT_EQ(form.passwordAsks, 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.jom", "b.csv", "b.jom", "c.jom"})) << "a wrong password";
    EXPECT_TRUE(fs::exists(ops() + "/b.jom"));

    form.passwordGiven = true;
    {
        // Two answers, because two boxes follow each other: the question, and after the right
        // password the result.
        BoxAnswerer answer({MsgResult::Ok, MsgResult::Ok});
        p.pOpDelMouseUp();
        ASSERT_EQ(answer.shown.size(), 2u);
        EXPECT_EQ(answer.shown[1].caption, QStringLiteral("Удаление файла"));
        EXPECT_EQ(answer.shown[1].text, QStringLiteral("Операция завершена."));
    }
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.jom", "b.csv", "c.jom"}));
    EXPECT_FALSE(fs::exists(ops() + "/b.jom"));
}

TEST_F(FilePageFixture, ArrowsMoveTheFocusAndLeaveTheChoiceAlone)
{
    TfrmFile& p = start();
    for (const char* name : {"a.jom", "b.jom", "c.jom"})
        saved(name);
    p.RefreshIfShowing();
    EXPECT_EQ(p.ListBox1->currentRow(), 0);
    EXPECT_TRUE(p.ListBox1->selectedItems().isEmpty()) << "the focus is not a choice";
    item("a.jom")->setSelected(true);
    // Up on the first row stays there and does not wrap to the last.
    p.pUpMouseUp();
    EXPECT_EQ(p.ListBox1->currentRow(), 0);
    // Three rows, so the presses lead from 0 to 1 and 2, and the third press stays on row 2.
    for (int row : {1, 2, 2}) {
        p.pDownMouseUp();
        EXPECT_EQ(p.ListBox1->currentRow(), row);
    }
    p.pUpMouseUp();
    EXPECT_EQ(p.ListBox1->currentRow(), 1);
    // The focus has passed over other rows, yet the choice is still a.jom alone: in this list the
    // current row and the selected rows are separate things.
    ASSERT_EQ(p.ListBox1->selectedItems().size(), 1);
    EXPECT_EQ(p.ListBox1->selectedItems()[0]->text(), QStringLiteral("a.jom"));
    p.pSelectAllMouseUp();
    EXPECT_EQ(p.ListBox1->selectedItems().size(), 3);
}

// A message box's countdown refreshes the page every second: the operator's choice and focus stay,
// and the list is made again only when the folder's names changed.
TEST_F(FilePageFixture, TheChoiceAndTheFocusOutliveEveryRefresh)
{
    TfrmFile& p = start();
    for (const char* name : {"a.jom", "b.jom", "c.jom", "d.jom"})
        saved(name);
    p.RefreshIfShowing();
    item("b.jom")->setSelected(true);
    item("d.jom")->setSelected(true);
    // Two steps down from row 0 put the focus on c.jom, a row that is not chosen, so a mix-up of
    // focus and choice would show.
    p.pDownMouseUp();
    p.pDownMouseUp();
    // Sorts the names because selectedItems does not promise the order of the rows.
    const auto chosen = [&] {
        std::vector<std::string> names;
        for (const QListWidgetItem* i : p.ListBox1->selectedItems())
            names.push_back(i->text().toStdString());
        std::sort(names.begin(), names.end());
        return names;
    };
    // The address of the item is the evidence: a list filled anew would hold other items, even
    // with equal texts.
    const QListWidgetItem* before = item("c.jom");
    for (int tick = 0; tick < 3; ++tick)
        p.RefreshIfShowing();
    EXPECT_EQ(item("c.jom"), before) << "the same names: the same list";
    EXPECT_EQ(chosen(), (std::vector<std::string>{"b.jom", "d.jom"}));
    EXPECT_EQ(p.ListBox1->currentItem()->text(), QStringLiteral("c.jom"));

    // One name comes and one goes, so the list still has 4 rows. A refresh that compared just the
    // number of files would miss the change.
    saved("0.jom");
    fs::remove(ops() + "/a.jom");
    p.RefreshIfShowing();
    EXPECT_EQ(listed(), (std::vector<std::string>{"0.jom", "b.jom", "c.jom", "d.jom"}));
    EXPECT_EQ(chosen(), (std::vector<std::string>{"b.jom", "d.jom"}));
    EXPECT_EQ(p.ListBox1->currentItem()->text(), QStringLiteral("c.jom"));

    const std::string stick = dir.file("media/STICK");
    fs::create_directories(stick);
    form.volumes = {stick};
    p.RebuildDriveList();
    p.RefreshIfShowing();
    {
        BoxAnswerer answer({MsgResult::Ok});
        p.pCopyMouseUp();
    }
    EXPECT_TRUE(fs::exists(stick + "/b.jom"));
    EXPECT_TRUE(fs::exists(stick + "/d.jom"));
    // The focused c.jom must stay behind, since copying goes by the chosen rows b.jom and d.jom.
    EXPECT_FALSE(fs::exists(stick + "/c.jom"));

    fs::remove(ops() + "/c.jom"); // the focused file goes: the focus goes to the first
    p.RefreshIfShowing();
    EXPECT_EQ(p.ListBox1->currentRow(), 0);
    EXPECT_EQ(chosen(), (std::vector<std::string>{"b.jom", "d.jom"}));
}

TEST_F(FilePageFixture, ScreenshotShowsTheChosenRowsInGreen)
{
    TfrmFile& p = start();
    for (const char* name :
         {"2015_03_07_14_05_09_123.jom", "2015_03_07_14_05_09_123.csv", "2015_03_08_09_00_00_000.jom"})
        saved(name);
    form.volumes = {dir.file("media")};
    p.RebuildDriveList();
    p.pNewMouseUp();
    item("2015_03_07_14_05_09_123.csv")->setSelected(true);
    // Renders the widget tree into an image directly, so other windows on the screen cannot cover
    // it.
    const QImage shot = center.grab().toImage();
    // The macro has to be a string literal, because it is joined with the file name at compile
    // time.
    ASSERT_TRUE(shot.save(QStringLiteral(QEL_SCREENSHOT_DIR "/file_page.png")));
    // The rectangle of a row is relative to the list, so it is shifted by the list's position to
    // find the same row in the picture.
    const QRect row = p.ListBox1->visualItemRect(item("2015_03_07_14_05_09_123.csv")).translated(p.ListBox1->pos());
    // Sampled 4 pixels in from the right end of the row, so that the pixel is background and not
    // part of the name.
    EXPECT_EQ(shot.pixelColor(row.right() - 4, row.center().y()), QColor(0x00, 0xFF, 0x80));
    const QRect other = p.ListBox1->visualItemRect(item("2015_03_08_09_00_00_000.jom")).translated(p.ListBox1->pos());
    EXPECT_EQ(shot.pixelColor(other.right() - 4, other.center().y()), QColor(Qt::black));
}

// Drives the page's ticks by hand and closes, and counts, any box that runs a loop of its own
// inside one: a tick that waits for the operator stops the black box.
class TickDriver {
public:
    // Refers to the fixture's pointer instead of copying it. The page does not exist yet when a
    // driver is made, and one test replaces it, so each tick has to use the page of that moment.
    explicit TickDriver(TfrmFile*& page) : m_page(page)
    {
        m_watch.setInterval(20);
        // A timer fires only while events are processed. If a tick blocks in a box's own loop,
        // that loop lets this handler run, count the box and close it, so the test fails on the
        // count instead of hanging.
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            // Boxes met outside a tick are left alone, because there a test answers them itself.
            if (!m_inTick)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++boxesWaitedFor;
                dialog->done(int(MsgResult::Ok));
            }
        });
        m_watch.start();
    }
    // Marks the time of the call as a tick, so work other than the timer's handler, such as
    // starting the page or a press, can be watched in the same way.
    void run(const std::function<void()>& act)
    {
        m_inTick = true;
        act();
        m_inTick = false;
    }
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i)
            run([this] { m_page->tmrSaveTimer(); });
    }
    int boxesWaitedFor = 0;

private:
    TfrmFile*& m_page;
    QTimer m_watch;
    bool m_inTick = false;
};

// The fixture's page as started to record unattended, past its first second; the test drives the
// seconds.
void startRecordingUnattended(FilePageFixture& f, TickDriver& ticks)
{
    ticks.run([&f] {
        f.center.setGeometry(0, 48, 1024, 656);
        f.page = test::pageFromTable<TfrmFile>(f.form, "Файл", &f.center);
        // Has to come before the first timer call, in which the engine is made and the recording
        // would begin.
        f.page->RecordFromStart();
        f.center.show();
        f.page->tmrSaveTimer();
    });
    // From here on the seconds come from the test alone. Were the page's own timer left running,
    // it could add records and the exact counts would not hold.
    f.page->tmrSave.stop();
}

// The texts of the message boxes that are open now.
QStringList openBoxes()
{
    // Looks through the application's top-level windows, because these boxes stand open without a
    // loop that would hand them to the test. Closed ones that still exist are left out by
    // isVisible.
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TfrmMsg*>(w); box && box->isVisible())
            texts << box->pBody->Text();
    return texts;
}

// Built from the pointer and the length, so the text need not end in a zero byte.
const QString kLowSpaceText =
    QString::fromUtf8(records::kLowSpace.text.data(), qsizetype(records::kLowSpace.text.size()));

// Started to record unattended on a disk short of space, which then fills in the middle of a
// record and frees again: the black box records whenever there is room, no tick waits for a box,
// and once the space is back no box is left open.
TEST_F(FilePageFixture, OnAFullDiskTheBlackBoxGoesOnAndTheLowSpaceBoxGoesWhenSpaceReturns)
{
    TickDriver ticks(page);
    // One byte below the limit is already too little: the operation starts paused and the
    // low-space box opens, while the black box records on.
    form.space.bytes = records::TFileStorage::kMinFreeBytes - 1;
    startRecordingUnattended(*this, ticks);
    ASSERT_NE(page->storage(), nullptr);
    EXPECT_EQ(page->storage()->GetState(), OpState::Paused);
    EXPECT_EQ(openBoxes(), QStringList{kLowSpaceText});
    const std::string blackBox = records::BlackBoxFile(dir.file("base/JomMonitor/StorageData"), 0);

    ticks.tick(3);
    EXPECT_EQ(records::ReadDataFileHead(blackBox)->header.RecordCount, 3u);
    ticks.run([this] { page->pRecordMouseUp(); }); // refused again, in the box already open
    EXPECT_EQ(openBoxes(), QStringList{kLowSpaceText});
    {
        // Room for 3 whole records and half of the fourth, so the next write breaks off in the
        // middle of a record and not at its border.
        testsupport::FileSizeLimit full(records::DataFileSize(3) + records::kRecordSize / 2);
        if (!full.ok())
            GTEST_SKIP() << "no file size limit can be set here";
        ticks.tick(2);
        EXPECT_EQ(records::ReadDataFileHead(blackBox)->header.RecordCount, 3u);
        EXPECT_TRUE(records::IsValidDataFile(blackBox));
        // The half record must not stay in the file. The size is back at exactly 3 records, so the
        // next one can follow at the right place.
        EXPECT_EQ(fs::file_size(blackBox), records::DataFileSize(3));
    }
    form.space.bytes = 50'000'000'000;
    ticks.tick(2);
    // The 3 records from before plus the 2 ticks since the limit was lifted with the end of the
    // block. The two seconds lost on the full disk are not made up.
    EXPECT_EQ(records::ReadDataFileHead(blackBox)->header.RecordCount, 5u);
    EXPECT_TRUE(records::IsValidDataFile(blackBox));
    EXPECT_TRUE(openBoxes().isEmpty());
    EXPECT_EQ(ticks.boxesWaitedFor, 0);
}

// The program's own lines of what was written on standard error (the platform adds its warnings).
std::string ownLines(const std::string& captured)
{
    // Keeps the lines that start with the program's prefix, in their order, and puts back the line
    // end that getline removes.
    std::string own;
    std::istringstream lines(captured);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("JomMonitor: "))
            own += line + "\n";
    return own;
}

// The recording folders go while the page records unattended: each file's fault opens one box and
// one line on standard error, no tick waits for a box, and once the folders are back the boxes go,
// the log says so and both files take records again.
TEST_F(FilePageFixture, RecordingFoldersThatGoAreToldInABoxAndTheLogUntilTheyAreBack)
{
    TickDriver ticks(page);
    startRecordingUnattended(*this, ticks);
    ticks.tick(2);
    const std::string blackBox = records::BlackBoxFile(dir.file("base/JomMonitor/StorageData"), 0);
    const std::string operation = page->storage()->OpPath();
    const fs::path folder = dir.file("base/JomMonitor");
    // Builds the expected text from the system's own message for a missing path, so the test does
    // not depend on how a platform words it.
    const auto faultOf = [](const std::string& path) {
        return "Не удаётся записать " + path + ": " +
               std::make_error_code(std::errc::no_such_file_or_directory).message() + ". Записи теряются.";
    };
    QStringList faults{QString::fromStdString(faultOf(blackBox)), QString::fromStdString(faultOf(operation))};
    // The order of top-level windows is not fixed, so the expected and the found texts are both
    // sorted before they are compared.
    faults.sort();

    // Moves the folder aside instead of deleting it. Both files lose their path at once, but their
    // contents can come back unchanged.
    fs::rename(folder, folder.string() + ".aside");
    ::testing::internal::CaptureStderr();
    ticks.tick(3);
    const std::string told = ownLines(::testing::internal::GetCapturedStderr());
    QStringList open = openBoxes();
    open.sort();
    EXPECT_EQ(open, faults);
    // Three ticks fail, yet each file has a single line, the black box first: a fault that lasts
    // is told once and not every second.
    EXPECT_EQ(told, "JomMonitor: " + faultOf(blackBox) + "\nJomMonitor: " + faultOf(operation) + "\n");
    EXPECT_TRUE(page->storage()->OperationRecordsLost());

    fs::rename(folder.string() + ".aside", folder);
    ::testing::internal::CaptureStderr();
    // The first good write to each file has to close its box and log that recording goes on; the
    // second tick must add no further line.
    ticks.tick(2);
    EXPECT_EQ(ownLines(::testing::internal::GetCapturedStderr()),
              "JomMonitor: Запись снова идёт: " + blackBox + "\nJomMonitor: Запись снова идёт: " + operation + "\n");
    EXPECT_TRUE(openBoxes().isEmpty());
    // 2 records from before the folder went and 2 since it is back. The 3 seconds between are lost
    // in this file and in the operation alike.
    EXPECT_EQ(records::ReadDataFileHead(blackBox)->header.RecordCount, 4u);
    EXPECT_EQ(records::ReadDataFileHead(operation)->header.RecordCount, 4u);
    EXPECT_EQ(page->storage()->GetState(), OpState::Recording);
    EXPECT_EQ(ticks.boxesWaitedFor, 0);
}

// The question whether to go on with the last operation waits without stopping the black box;
// "Да" then records into that file.
TEST_F(FilePageFixture, TheResumeQuestionLeavesTheBlackBoxRecordingUntilItIsAnswered)
{
    TickDriver ticks(page);
    ticks.run([this] { start(); });
    page->pNewMouseUp();
    // Gives the operation and the black box one record each, which the counts below start from.
    ticks.tick();
    const std::string operation = page->storage()->OpPath();
    // Ends the page without Save, so the operation is still open on disk and the next start has to
    // ask about it. The pointer is set again by start.
    delete page;

    ticks.run([this] { start(); });
    // Stopped because events are processed later on, and a tick of the page's own would spoil the
    // counts.
    page->tmrSave.stop();
    ASSERT_EQ(openBoxes(), QStringList{QStringLiteral("Файл операции не сохранен. Продолжить запись?")});
    const std::string blackBox = records::BlackBoxFile(dir.file("base/JomMonitor/StorageData"), 0);
    ticks.tick(2);
    // 1 record from the first page and 2 while the question stands open. The operation itself
    // stays paused until the answer.
    EXPECT_EQ(records::ReadDataFileHead(blackBox)->header.RecordCount, 3u);
    EXPECT_EQ(page->storage()->GetState(), OpState::Paused);

    // Presses the button as the operator would, outside a tick, so the driver's watch does not
    // close the box first.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<TfrmMsg*>(w); box && box->isVisible())
            test::press(box->pOk);
    EXPECT_EQ(page->storage()->GetState(), OpState::Recording);
    EXPECT_EQ(buttonsOf(*page).state, QStringLiteral("Запись"));
    ticks.tick();
    // 1 record before the restart and 1 after the answer. The ticks during the question left
    // nothing in this file, and recording went on in it instead of a new one.
    EXPECT_EQ(records::ReadDataFileHead(operation)->header.RecordCount, 2u);
    EXPECT_TRUE(openBoxes().isEmpty());
    EXPECT_EQ(ticks.boxesWaitedFor, 0);
}

} // namespace
} // namespace monitor
