/*
 * Tests the floating unlock button TfrmUnlock against a driven model and a clock set by hand. A
 * test feeds parameter 72 into the model and sends a refresh event, on which the button decides
 * whether to appear. A touch hides it and queues one write, after which it stays away for a second
 * even if the bit is still clear.
 */
#include "monitor/core/link/RefreshEvent.h"
#include "monitor/dialogs/Formunlock.h"
#include "monitor/testing/DrivenModel.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace monitor {
namespace {

struct UnlockFixture : ::testing::Test {
    explicit UnlockFixture(std::uint32_t startMs = 10'000) : driven(test::commandAndControlWords(), startMs)
    {
        mainForm.setGeometry(100, 50, 1024, 768);
    }

    // The main form's refresh, which reaches the button also while it is hidden.
    void refresh()
    {
        // sendEvent calls the handler before it returns, so a test can check visibility on the
        // next line.
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(&unlock, &e);
    }

    QApplication& app = test::testApp();
    test::DrivenModel driven;
    QWidget mainForm;
    // The button asks for the model through a function that reads this pointer, so a test can take
    // the model away after construction.
    qel::TQelManager* model = &driven.model;
    TfrmUnlock unlock{&mainForm, [this] { return model; }, driven.clock};
};

TEST_F(UnlockFixture, AppearsForTheClearBitAndStaysUntilTouched)
{
    refresh();
    EXPECT_FALSE(unlock.isVisible()) << "parameter 72 not valid yet";
    // 0x400 is bit 10: set, it keeps the button hidden; the value 0 below clears it and brings the
    // button up.
    driven.receive(72, 0x400u);
    refresh();
    EXPECT_FALSE(unlock.isVisible());

    driven.receive(72, 0u);
    refresh();
    ASSERT_TRUE(unlock.isVisible());
    // The main form sits at (100, 50), so the button appears 4 to the right of and 55 below its
    // corner.
    EXPECT_EQ(unlock.pos(), QPoint(104, 105));
    EXPECT_EQ(unlock.size(), QSize(235, 150));
    EXPECT_TRUE(unlock.windowFlags() & Qt::WindowStaysOnTopHint);

    driven.receive(72, 0x400u);
    refresh();
    EXPECT_TRUE(unlock.isVisible()) << "once shown it waits for its touch";
    // Showing the button must not write anything; the write belongs to the touch below.
    EXPECT_TRUE(driven.model.Sdos().empty());

    QTest::mouseClick(&unlock, Qt::LeftButton, {}, QPoint(100, 70));
    EXPECT_FALSE(unlock.isVisible());
    test::expectOneQueuedWrite(driven.model, 60, 64);
}

TEST_F(UnlockFixture, OutsideTheRoundedPlateTheScreenShows)
{
    driven.receive(72, 0u);
    refresh();
    ASSERT_TRUE(unlock.isVisible());
    const QImage shown = unlock.grab().toImage();
    for (const QPoint at : {QPoint(1, 1), QPoint(TfrmUnlock::kWidth - 2, 1), QPoint(1, TfrmUnlock::kHeight - 2),
                            QPoint(TfrmUnlock::kWidth - 2, TfrmUnlock::kHeight - 2)}) {
        // Packs both coordinates into one number for the trace: (1, 1) reads 1001.
        SCOPED_TRACE(at.x() * 1000 + at.y());
        EXPECT_EQ(shown.pixelColor(at).alpha(), 0) << "no square background at the corner";
        EXPECT_FALSE(unlock.mask().contains(at)) << "without a compositor the window's shape cuts the corner away";
    }
    // 20 pixels in at half height, far from the rounded corners, so the plate must be opaque here
    // and inside the mask.
    const QPoint plate(20, TfrmUnlock::kHeight / 2);
    EXPECT_EQ(shown.pixelColor(plate).alpha(), 255);
    EXPECT_TRUE(unlock.mask().contains(plate));
}

TEST_F(UnlockFixture, NoModelNoButton)
{
    model = nullptr;
    // The refresh has to cope with a null model and leave the button hidden.
    refresh();
    EXPECT_FALSE(unlock.isVisible());
}

// Touched just before the millisecond counter wraps: the quiet second is counted across it.
struct UnlockAtTheWrapFixture : UnlockFixture {
    // TEST_F cannot pass arguments to a fixture, so a derived one hands over the clock's start.
    UnlockAtTheWrapFixture() : UnlockFixture(0xFFFFFC00u) {}
};

TEST_F(UnlockAtTheWrapFixture, NotBackWithinASecondOfTheTouch)
{
    driven.receive(72, 0u);
    refresh();
    ASSERT_TRUE(unlock.isVisible());
    unlock.Image1MouseUp();
    for (const std::uint32_t after : {0u, 500u, 999u}) {
        driven.clock.set(0xFFFFFC00u + after);
        // The clear bit arrives anew each time, so only the time since the touch can keep the
        // button hidden.
        driven.receive(72, 0u);
        refresh();
        EXPECT_FALSE(unlock.isVisible()) << after;
    }
    driven.clock.set(0xFFFFFC00u + 1000u); // 0x000003E8 after the wrap
    driven.receive(72, 0u);
    refresh();
    // The limit is inclusive: hidden at 999 ms, back at exactly 1000.
    EXPECT_TRUE(unlock.isVisible());
}

} // namespace
} // namespace monitor
