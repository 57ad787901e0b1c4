// The message box of a process that no one watches: offscreen, and no test answering its boxes.
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/window/QtMessageBox.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace plclink;

// A box that waits is closed after a while, so that the test fails instead of hanging.
struct Shown {
    int answer = mbNone;
    std::string errors;
    bool waited = false;
};

Shown show(const std::string& text, int style)
{
    Shown shown;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown.waited = true;
            box->close();
        }
    });
    guard.start(3000);
    testing::internal::CaptureStderr();
    shown.answer = app::showMessageBox(nullptr, text, style, "DOWNLOAD");
    shown.errors = testing::internal::GetCapturedStderr();
    return shown;
}

TEST(UnwatchedMessageBox, WritesItsTextToStandardErrorAndGivesItsDefaultButtonAtOnce)
{
    struct Case {
        const char* name;
        int style;
        int autoAnswer;
        int answer;
    };
    const Case cases[] = {
        {"a warning", vbExclamation | vbOKOnly, mbNone, mbOK},
        {"a warning with an answer preset", vbExclamation | vbOKOnly, mbNo, mbOK},
        {"a question", vbQuestion | vbYesNo, mbNone, mbYes},
        {"a question with No preset", vbQuestion | vbYesNo, mbNo, mbNo},
        {"a question with an answer it does not offer", vbQuestion | vbYesNo, mbRetry, mbYes},
        {"OK or Cancel with Cancel preset", vbOKCancel, mbCancel, mbCancel},
        {"retry or cancel", vbRetryCancel, mbNone, mbRetry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAutoAnswer = c.autoAnswer;
        const Shown shown = show("Note!\rDownload without CRC\r\n\nContinue?", c.style);
        EXPECT_FALSE(shown.waited);
        EXPECT_EQ(shown.answer, c.answer);
        EXPECT_EQ(shown.errors, "DOWNLOAD: Note!\n  Download without CRC\n\n  Continue?\n");
    }
    gAutoAnswer = mbNone;
    EXPECT_EQ(show("", vbOKOnly).errors, "DOWNLOAD:\n");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
