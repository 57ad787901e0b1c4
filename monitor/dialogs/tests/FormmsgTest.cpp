/*
 * Runs the message box TfrmMsg through its styles, its countdown, several ways of leaving it and
 * its drawn shape. ShowMessage loads the texts, style and seconds first; ShowModal then blocks and
 * returns the result, so the tests arm a timer beforehand that presses a button or closes the
 * window from inside the modal loop. The drawing tests call show instead and look at geometry,
 * pixels and the window mask. An owner that counts refreshes makes the countdown's ticks
 * measurable.
 */
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/MsgBoxOwner.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace monitor {
namespace {

// A window owning the box, as the main form does, counting the ticks it hears of.
struct CountingOwner final : QWidget, MsgBoxOwner {
    int refreshes = 0;
    void RefreshFilePage() override { ++refreshes; }
};

struct MsgFixture : ::testing::Test {
    // Before the owner, which is a widget.
    QApplication& app = test::testApp();

    // Emits the button's mouse-up signal directly, so neither the pointer's position nor the
    // keyboard focus plays a part.
    static void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }

    // Outlives the boxes, which are locals of the test bodies and go before the fixture's members.
    CountingOwner owner;
};

TEST_F(MsgFixture, PlainStyleHasOnlyOkAcrossTheWidth)
{
    TfrmMsg box(&owner);
    box.ShowMessage(QStringLiteral("Сообщение"), QStringLiteral("Текст"), 2, 0);
    // The box is not shown yet, so isVisible() would be false for every child; isVisibleTo() tells
    // what would appear with the box.
    EXPECT_FALSE(box.pNo->isVisibleTo(&box));
    EXPECT_FALSE(box.pCancel->isVisibleTo(&box));
    EXPECT_EQ(box.pOk->geometry(), QRect(0, 391 - 56, 550, 56));
    EXPECT_EQ(box.pOk->Text(), QStringLiteral("OK"));
    EXPECT_EQ(box.pCaption->Text(), QStringLiteral("  Сообщение"));
    EXPECT_EQ(box.pBody->Text(), QStringLiteral("Текст"));
    EXPECT_EQ(box.pBody->ColorStart(), 0x316200u);
    EXPECT_EQ(box.pOk->ColorStart(), 0x61C100u);
    EXPECT_EQ(box.pClose->PenColor(), 0xFFFFFFu);

    // Must be armed before ShowModal, which does not return until the box is left; the press then
    // arrives in the modal loop.
    QTimer::singleShot(20, &box, [&] { press(box.pClose); });
    EXPECT_EQ(box.ShowModal(), 8);
}

TEST_F(MsgFixture, QuestionStylesShowThreeThirdsAndGiveTheirResults)
{
    struct Case {
        int style;
        // A pointer to member, because each case builds a fresh box and the button exists only
        // within it.
        qel::TQelPanel* TfrmMsg::*button;
        int result;
    };
    const Case cases[] = {{3, &TfrmMsg::pOk, 1}, {3, &TfrmMsg::pNo, 7}, {4, &TfrmMsg::pCancel, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        TfrmMsg box(&owner);
        box.ShowMessage(QStringLiteral("Выключение"), QStringLiteral("Завершить работу ?"), c.style, 0);
        EXPECT_EQ(box.pOk->Text(), QStringLiteral("Да"));
        // 550 / 3 is 183 in whole pixels, so the thirds start at 0, 183 and 366 and end at 549,
        // one pixel short of the width.
        EXPECT_EQ(box.pNo->geometry(), QRect(0, 335, 183, 56));
        EXPECT_EQ(box.pOk->geometry(), QRect(183, 335, 183, 56));
        EXPECT_EQ(box.pCancel->geometry(), QRect(366, 335, 183, 56));
        EXPECT_EQ(box.pBody->Font().Color, c.style == 4 ? 0x000000u : 0xFFFFFFu);
        QTimer::singleShot(20, &box, [&] { press(box.*(c.button)); });
        EXPECT_EQ(box.ShowModal(), c.result);
    }
}

TEST_F(MsgFixture, CountdownShowsEachSecondAndClosesWithOk)
{
    TfrmMsg box(&owner);
    box.ShowMessage(QStringLiteral("Файл"), QStringLiteral("Запись остановлена"), 1, 1);
    // Declared before the probe, whose handler writes to it, so the probe is destroyed first.
    std::vector<QString> shown;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // Samples every 5 ms but keeps a text only when it differs from the last one, so the list
        // holds the sequence of changes.
        if (shown.empty() || shown.back() != box.pOk->Text())
            shown.push_back(box.pOk->Text());
    });
    probe.start();
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(box.ShowModal(), 1);
    // The bound lies 100 ms under the full second, so a timer that fires slightly early does not
    // fail the test.
    EXPECT_GE(t.elapsed(), 900);
    // Read from the box after it closed, as the probe may get no turn between the last change and
    // the close.
    EXPECT_EQ(box.pOk->Text(), QStringLiteral("OK ( 0 )"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), QStringLiteral("OK ( 1 )"));
    // A countdown of one second takes two ticks in all, so the owner hears of it twice.
    EXPECT_EQ(owner.refreshes, 2) << "every tick asks the owner to refresh its file page";
}

TEST_F(MsgFixture, ButtonDuringTheCountdownClosesAtOnce)
{
    TfrmMsg box(&owner);
    // With 30 seconds to go, a return within 5 seconds can only come from the press.
    box.ShowMessage(QStringLiteral("Вопрос"), QStringLiteral("Продолжить?"), 4, 30);
    QTimer::singleShot(50, &box, [&] { press(box.pNo); });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(box.ShowModal(), 7);
    EXPECT_LT(t.elapsed(), 5000);
    // The press comes after 50 ms, before the first second is over, so the text still shows the
    // starting value.
    EXPECT_EQ(box.pOk->Text(), QStringLiteral("OK ( 30 )"));
}

TEST_F(MsgFixture, NoCountdownKeepsTheButtonText)
{
    TfrmMsg box(&owner);
    box.ShowMessage(QStringLiteral("Вопрос"), QStringLiteral("Текст"), 3, 0);
    EXPECT_FALSE(box.tmrOk.isActive());
    // Waits longer than one second, so a countdown tick running by mistake would have changed the
    // text or counted a refresh.
    QTimer::singleShot(1200, &box, [&] { press(box.pCancel); });
    EXPECT_EQ(box.ShowModal(), 2);
    EXPECT_EQ(box.pOk->Text(), QStringLiteral("Да"));
    EXPECT_EQ(owner.refreshes, 0);
}

TEST_F(MsgFixture, LeavingWithoutAButtonCountsAsCloseUnlessTheCountdownRuns)
{
    // Neither way of leaving captures anything, which lets both convert to the plain function
    // pointer in Case. sendEvent delivers at once, so the event may live on the stack.
    const auto pressEscape = [](TfrmMsg& box) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &escape);
    };
    // What the window manager's close button does: the platform window asks to be closed.
    const auto closeWindow = [](TfrmMsg& box) { box.windowHandle()->close(); };
    struct Case {
        const char* name;
        int style;
        int seconds;
        void (*leave)(TfrmMsg&);
        int result;
    };
    // Without a countdown the result is 8, as from the close button; while one runs it is 1, as
    // from OK, whatever the style.
    const Case cases[] = {
        {"Escape", 2, 0, pressEscape, 8},
        {"window manager", 3, 0, closeWindow, 8},
        {"Escape during the countdown", 1, 30, pressEscape, 1},
        {"window manager during the countdown", 4, 30, closeWindow, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmMsg box(&owner);
        box.ShowMessage(QStringLiteral("Внимание"), QStringLiteral("Текст"), c.style, c.seconds);
        // The native window behind windowHandle() exists only once the box is shown, so leaving
        // has to wait for the modal loop.
        QTimer::singleShot(50, &box, [&] { c.leave(box); });
        EXPECT_EQ(box.ShowModal(), c.result);
        EXPECT_FALSE(box.isVisible());
    }
}

// The "X" lies wholly on the title strip as drawn, also at the strip's rounded top right corner
// (a quarter circle of half the radius).
TEST_F(MsgFixture, TheCloseButtonStaysOnTheTitleStrip)
{
    TfrmMsg box(&owner);
    box.ShowMessage(QStringLiteral("Сообщение"), QStringLiteral("Текст"), 0, 0);
    box.show();
    for (const QSize size : {QSize(542, 482), QSize(TfrmMsg::kWidth, TfrmMsg::kHeight)}) {
        box.resize(size);
        ASSERT_EQ(box.pCaption->width(), size.width());
        // As a QRectF the right edge is x + width, the true border, where QRect::right() would be
        // one less.
        const QRectF close = QRectF(box.pClose->geometry()).translated(box.pCaption->pos());
        const gdiplus::RectF s = box.pCaption->GetMainRect();
        const QRectF strip(s.x, s.y, s.width, s.height);
        EXPECT_TRUE(strip.contains(close)) << close.right() << " " << strip.right();
        const double r = box.pCaption->Radius() / 2.0;
        const QPointF centre(strip.right() - r, strip.top() + r);
        const QPointF corner = close.topRight();
        // The button's top right corner must lie within r of the arc's centre. With a radius of
        // 20, r is 10: a corner 4 in and 4 down is hypot(6, 6) = 8.5 away and passes, one 2 in and
        // 2 down is 11.3 away and fails.
        EXPECT_LE(std::hypot(corner.x() - centre.x(), corner.y() - centre.y()), r);
    }
}

TEST_F(MsgFixture, RoundedCornersLetTheScreenShowThrough)
{
    TfrmMsg box(&owner);
    box.ShowMessage(QStringLiteral("Сообщение"), QStringLiteral("Текст"), 0, 0);
    box.show();
    ASSERT_TRUE(test::waitFor([&] { return box.windowHandle() != nullptr && box.windowHandle()->isExposed(); }));
    const QImage shown = box.grab().toImage();
    // Equal sizes mean that one image pixel is one widget pixel, so the points below serve both
    // the image and the mask.
    ASSERT_EQ(shown.size(), QSize(TfrmMsg::kWidth, TfrmMsg::kHeight));

    const QPoint topCorners[] = {{1, 1}, {TfrmMsg::kWidth - 2, 1}};
    for (const QPoint at : topCorners) {
        SCOPED_TRACE(at.x());
        EXPECT_EQ(shown.pixelColor(at).alpha(), 0) << "the dialog's own background shows at " << shown.pixel(at);
        EXPECT_FALSE(box.mask().contains(at)) << "without a compositor the window's shape cuts the corner away";
    }
    // The body and its square bottom corners are the style's dark red, opaque.
    const QPoint body[] = {{60, TfrmMsg::kHeight / 2}, {1, TfrmMsg::kHeight - 60}};
    // The second point lies 60 above the bottom, just over the 56 high button row, so it still
    // hits the body at its left edge.
    for (const QPoint at : body) {
        SCOPED_TRACE(at.y());
        // QColor compares alpha too, so a translucent red would fail here.
        EXPECT_EQ(shown.pixelColor(at), QColor(0x80, 0, 0));
        EXPECT_TRUE(box.mask().contains(at));
    }
    EXPECT_TRUE(box.mask().contains({0, TfrmMsg::kHeight - 1}));
}

} // namespace
} // namespace monitor
