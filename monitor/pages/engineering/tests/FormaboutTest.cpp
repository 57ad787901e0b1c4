/*
 * Drives the about page through refresh events and checks its version labels and its warning box.
 * Each test loads a model file with or without a version, then feeds the controller's version in
 * as parameter 71. The comparison is made once per run, and the main form keeps the flag for that,
 * so the tests watch the flag as well as the boxes. Boxes are modal and are answered by steps
 * lined up before the refresh.
 */
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/engineering/Formabout.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::withAnswers;

// One main form serves all pages a test builds, so what it remembers carries over from one start()
// to the next.
struct AboutFixture : ::testing::Test {
    // The data-model file at version Order 10, Release 3, Build 2 (none when zero), with the
    // controller-version parameter 71.
    void start(bool fileVersion = true)
    {
        const std::string device = fileVersion ? "[DEVICE]\r\nBUILD=2\r\nRELEASE=3\r\nORDER=10\r\n" : "";
        form.load(dir.writeWindows1251("model.ini", device + test::floatParams(1, 70, 0) + test::wordParam(71)));
        center.setGeometry(0, 48, 1024, 656);
        page.reset(test::pageFromTable<TfrmAbout>(form, "О программе", &center));
        center.show();
        page->show();
    }
    // sendEvent returns only after the page has handled the event, so labels can be read right
    // after it.
    void refresh()
    {
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(page.get(), &e);
    }
    // The boxes a refresh shows, by their text; each is closed with its button.
    std::vector<QString> boxesOfRefresh(int expected)
    {
        std::vector<QString> texts;
        std::deque<test::ModalAnswers::Step> steps;
        // One answer is lined up for each expected box. The steps write to texts by reference, so
        // they have to run before this function returns. The number of texts returned is the
        // number of boxes really answered.
        for (int i = 0; i < expected; ++i)
            steps.push_back(answerOf<TfrmMsg>([&](TfrmMsg& box) {
                texts.push_back(box.pCaption->Text().trimmed() + QStringLiteral("|") + box.pBody->Text());
                press(box.pOk);
            }));
        withAnswers(steps, [&] { refresh(); });
        return texts;
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_about_page"};
    test::FakeMainForm form;
    // Declared before page and so destroyed after it; the other way round the parent would delete
    // the page and the pointer would delete it again.
    QWidget center;
    std::unique_ptr<TfrmAbout> page;
};

// The file says 10.3.2 and the controller 10.3.1. Order and Release agree, so no box is due and
// the comparison still counts as made.
TEST_F(AboutFixture, AMatchingControllerWarnsNotAndTheLabelsReadOrderReleaseBuild)
{
    start();
    EXPECT_EQ(page->lblVer->text(), QStringLiteral("3.9.1"));
    EXPECT_EQ(page->lblINI->text(), QStringLiteral("010.003.002"));
    EXPECT_EQ(page->lblGOX->text(), QString());

    // Nothing before the controller's value arrives.
    EXPECT_TRUE(boxesOfRefresh(0).empty());
    // A refresh without a controller value must not use up the single check, or the later value
    // would never be compared.
    EXPECT_FALSE(form.versionChecked());

    // The fields are given as Build, Release, Order, the reverse of the order in which the labels
    // print them.
    test::receiveRaw(*form.qelManager(), 71, qel::stc_device_version{1, 3, 10}.toValue());
    EXPECT_TRUE(boxesOfRefresh(0).empty()) << "only the builds differ";
    EXPECT_TRUE(form.versionChecked());
    EXPECT_EQ(page->lblGOX->text(), QStringLiteral("010.003.001"));
    EXPECT_EQ(page->lblINI->text(), QStringLiteral("010.003.002"));
}

// Two cases have an undefined version, on the controller's side or the file's, and share one text.
// The other two differ from 10.3 in one field each, 10.4 and 9.3, and share the mismatch text.
TEST_F(AboutFixture, EachWarningComesOncePerRun)
{
    struct Case {
        const char* name;
        bool fileVersion;
        std::uint32_t controller;
        const char* text;
    };
    const Case cases[] = {
        {"controller reports 0", true, 0,
         "Неопределенная версия программного обеспечения.Возможна некорректная работа установки!"},
        {"file has no version", false, qel::stc_device_version{2, 3, 10}.toValue(),
         "Неопределенная версия программного обеспечения.Возможна некорректная работа установки!"},
        {"release differs", true, qel::stc_device_version{2, 4, 10}.toValue(),
         "Несовпадение версий файлов конфигурации и контроллера.Возможна некорректная работа установки!"},
        {"order differs", true, qel::stc_device_version{2, 3, 9}.toValue(),
         "Несовпадение версий файлов конфигурации и контроллера.Возможна некорректная работа установки!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is still set from the case before and would keep this case's warning away.
        form.checkedVersion = false;
        start(c.fileVersion);
        test::receiveRaw(*form.qelManager(), 71, c.controller);
        const std::vector<QString> shown = boxesOfRefresh(1);
        // Stops before shown[0] is read if no box came.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QStringLiteral("О программе|") + QString::fromUtf8(c.text));
        // Later refreshes and visits show no box; the labels stay.
        const QString controller = page->lblGOX->text();
        page->hide();
        page->show();
        // Version 9.9.9 agrees with no case's file. A page that still compared would warn again,
        // and one that still read the value would change its label.
        test::receiveRaw(*form.qelManager(), 71, qel::stc_device_version{9, 9, 9}.toValue());
        EXPECT_TRUE(boxesOfRefresh(0).empty());
        EXPECT_EQ(page->lblGOX->text(), controller);
    }
}

} // namespace
} // namespace monitor
