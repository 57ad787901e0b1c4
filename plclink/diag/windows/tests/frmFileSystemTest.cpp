// The file-system window against a simulated controller, its file dialog answered by the test.
#include "plclink/diag/windows/frmFileSystem.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

#include <QPushButton>

#include <optional>

namespace plclink::test {
namespace {

class FileSystemWindowTest : public DiagnosisOnSim {
protected:
    // The dialog gives the test's file, or is cancelled when there is none.
    frmFileSystem::FileChooser chooser()
    {
        return [this](const std::string& filter, const std::string& extension, bool save) {
            dialogs.push_back(std::string(save ? "save " : "open ") + filter + " " + extension + " " + gDialogFileName);
            if (!chosen)
                return false;
            gCurrentFile = *chosen;
            return true;
        };
    }
    void selectRow(frmFileSystem& form, int row) { form.fg1->setCurrentCell(row, 2); }

    std::optional<std::string> chosen;
    std::vector<std::string> dialogs;
};

TEST_P(FileSystemWindowTest, TheGridShowsTenRowsAtLeastAndNarrowsForMore)
{
    startVariant(2);
    frmFileSystem form(nullptr, chooser());
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.fg1->rowCount(), 10);
    EXPECT_EQ(cell(form.fg1, 9, 0), "10");
    EXPECT_EQ(cell(form.fg1, 0, 2), "");
    EXPECT_EQ(form.fg1->columnWidth(2), (5000 - 360 - 1520) / 15);
    // Four buttons of one width, 900 twips or more, spread with equal gaps across the window.
    const int width = form.DownloadButton->width(), gap = form.DownloadButton->x();
    EXPECT_GE(width, 900 / 15);
    EXPECT_EQ(form.UploadButton->x(), 2 * gap + width);
    EXPECT_EQ(form.CloseButton->x(), 4 * gap + 3 * width);
    EXPECT_GE(form.width() - form.CloseButton->geometry().right() - 1, gap);
    EXPECT_FALSE(gBusy);

    for (int i = 0; i < 11; ++i)
        model().writeFile("f" + std::to_string(10 + i), sim::controller::Bytes(static_cast<std::size_t>(i), 1));
    ASSERT_TRUE(form.RefreshFileList(TestLink()));
    EXPECT_EQ(form.fg1->rowCount(), 11);
    EXPECT_EQ(cell(form.fg1, 10, 0), "11");
    EXPECT_EQ(cell(form.fg1, 10, 2), "f20");
    EXPECT_EQ(cell(form.fg1, 3, 1), " 4");
    EXPECT_EQ(form.fg1->columnWidth(2), (5000 - 360 - 1760) / 15);
    form.show();
    EXPECT_TRUE(saveScreenshot(form, "file_system.png"));

    auto config = variantConfig(2);
    config.fileSystem = false;
    start(config);
    frmFileSystem without(nullptr, chooser());
    EXPECT_FALSE(without.Form_Load());
}

// Download keeps the local path's case and names the controller file in lower case; a double-click
// uploads the row's file into the chosen local file; Erase All empties the controller.
TEST_P(FileSystemWindowTest, TheButtonsCopyFilesBothWaysAndEraseThem)
{
    startVariant(3);
    frmFileSystem form(nullptr, chooser());
    ASSERT_TRUE(form.Form_Load());
    const ByteArray bytes = randomBytes(33, 3);
    chosen = dir.write("Sub.Dir.TXT", std::string(bytes.begin(), bytes.end()));
    form.DownloadButton->click();
    EXPECT_EQ(dialogs.back(), "open Files (*.*)|*.*  ");
    EXPECT_EQ(gCurrentFile, *chosen);
    const auto stored = model().file("sub.dir.txt");
    ASSERT_TRUE(stored);
    EXPECT_EQ(ByteArray(stored->begin(), stored->end()), bytes);
    EXPECT_EQ(cell(form.fg1, 0, 2), "sub.dir.txt");
    EXPECT_EQ(cell(form.fg1, 0, 1), " 36");
    EXPECT_FALSE(gBusy);
    EXPECT_TRUE(window.boxes.empty());

    chosen = dir.file("Back.TXT");
    selectRow(form, 0);
    emit form.fg1->cellDoubleClicked(0, 2);
    EXPECT_EQ(dialogs.back(), "save Files (*.*)|*.* ALL sub.dir.txt");
    EXPECT_EQ(ReadFileWhole(*chosen), std::string(bytes.begin(), bytes.end()));

    // Write requests too short to carry the name: the download fails with the window's own warning.
    gFileBlockSize = 8;
    chosen = dir.write("other.txt", "x");
    form.DownloadButton->click();
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Download failed"});
    EXPECT_FALSE(model().file("other.txt"));
    gFileBlockSize = 0;

    form.ClearButton->click();
    EXPECT_TRUE(model().fileNames().empty());
    EXPECT_EQ(cell(form.fg1, 0, 2), "");
    EXPECT_FALSE(gBusy);
}

// Close pressed while the button's operation runs (here from inside its file dialog) cancels the
// operation, and the window closes once it has ended.
TEST_P(FileSystemWindowTest, CloseDuringAnOperationCancelsItAndClosesAfterIt)
{
    startVariant(2);
    chosen = dir.write("a.txt", "abc");
    const frmFileSystem::FileChooser choose = chooser();
    frmFileSystem* form = nullptr;
    frmFileSystem closing(nullptr, [&](const std::string& filter, const std::string& extension, bool save) {
        gBusy = true;
        form->CloseButton->click();
        EXPECT_TRUE(form->isVisible());
        gBusy = false;
        return choose(filter, extension, save);
    });
    form = &closing;
    ASSERT_TRUE(closing.Form_Load());
    closing.show();
    closing.DownloadButton->click();
    EXPECT_FALSE(model().file("a.txt"));
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_FALSE(closing.isVisible());
    EXPECT_FALSE(ProgramCancelRequest().requested());
}

INSTANTIATE_TEST_SUITE_P(Links, FileSystemWindowTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
