// The message box of a process that no one watches: offscreen, and no test answering its boxes.
#include "plclink/lifecycle/AppState.h"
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

Shown show(const std::string& text, int style, const std::string& title = "DOWNLOAD")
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
    shown.answer = app::showMessageBox(nullptr, text, style, title);
    shown.errors = testing::internal::GetCapturedStderr();
    return shown;
}

// A question that no preset answers takes the answer that changes nothing and fails the run; it
// says which answers /AUTOANSWER has for it.
TEST(UnwatchedMessageBox, WritesItsTextToStandardErrorAndAnswersAtOnceWithoutGoingAhead)
{
    struct Case {
        const char* name;
        int style;
        int autoAnswer;
        int answer;
        const char* told = ""; // after the box's text
    };
    const Case cases[] = {
        {"a warning", vbExclamation | vbOKOnly, mbNone, mbOK},
        {"a warning with an answer preset", vbExclamation | vbOKOnly, mbNo, mbOK},
        {"a question", vbQuestion | vbYesNo, mbNone, mbNo,
         "PlcLink: the question above needs an answer, which /AUTOANSWER=YES or /AUTOANSWER=NO gives; taken as NO, "
         "the run fails\n"},
        {"a question with Yes preset", vbQuestion | vbYesNo, mbYes, mbYes},
        {"a question with No preset", vbQuestion | vbYesNo, mbNo, mbNo},
        {"a question with an answer it does not offer", vbQuestion | vbYesNo, mbRetry, mbNo,
         "PlcLink: the question above needs an answer, which /AUTOANSWER=YES or /AUTOANSWER=NO gives; taken as NO, "
         "the run fails\n"},
        {"yes, no or cancel", vbYesNoCancel, mbNone, mbCancel,
         "PlcLink: the question above needs an answer, which /AUTOANSWER=YES or /AUTOANSWER=NO or "
         "/AUTOANSWER=CANCEL gives; taken as CANCEL, the run fails\n"},
        {"OK or Cancel with Cancel preset", vbOKCancel, mbCancel, mbCancel},
        {"retry or cancel", vbRetryCancel, mbNone, mbCancel,
         "PlcLink: the question above needs an answer, which /AUTOANSWER=RETRY or /AUTOANSWER=CANCEL gives; taken as "
         "CANCEL, the run fails\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAutoAnswer = c.autoAnswer;
        gUnansweredQuestion = false;
        const Shown shown = show("Note!\rDownload without CRC\r\n\nContinue?", c.style);
        EXPECT_FALSE(shown.waited);
        EXPECT_EQ(shown.answer, c.answer);
        EXPECT_EQ(shown.errors, std::string("PlcLink: Note!\n  Download without CRC\n\n  Continue?\n") + c.told);
        EXPECT_EQ(gUnansweredQuestion, *c.told != '\0');
    }
    gAutoAnswer = mbNone;
    EXPECT_EQ(show("", vbOKOnly).errors, "PlcLink:\n");
    // Every line has the program's prefix; a box of a title of its own names it behind.
    EXPECT_EQ(show("/tmp/up.h86", vbYesNo | vbQuestion, "Overwrite").errors.substr(0, 32),
              "PlcLink: Overwrite: /tmp/up.h86\n");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
