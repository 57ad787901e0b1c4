/*
 * Drives TQelControl with synthetic events, sent synchronously so that no event loop is needed,
 * and checks what comes out. The touch tests compare a single log into which a recording subclass
 * writes hooks, signals and the press pause, so the order across them is part of the expectation.
 * The binding tests count refreshes and collect controls from a form by manager, object id and
 * property. The registry tests follow the list of live controls and the use count of the painting
 * layer; both are process-wide, so no control may be left over when they start.
 */
#include "qel/controls/Qelcontrol.h"

#include "platform/gdiplus/Gdiplusext.h"
#include "qel/model/Qelmanager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include <memory>
#include <string>
#include <vector>

using namespace qel;

namespace {

// Records what the base class passes on to its subclass and its owner.
class RecordingControl : public TQelControl {
public:
    RecordingControl()
    {
        // Logs the length asked for instead of waiting, so the tests run without delay and can see
        // where the pause falls.
        SetPressPause([this](std::chrono::milliseconds ms) { log.push_back("pause " + std::to_string(ms.count())); });
        connect(this, &TQelControl::OnMouseDown,
                [this](TQelControl* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                    // A wrong sender logs "?", which matches no expected entry.
                    log.push_back(sender == this ? "OnMouseDown " + std::to_string(x) + "," + std::to_string(y) : "?");
                });
        connect(this, &TQelControl::OnMouseUp,
                [this](TQelControl*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { log.push_back("OnMouseUp"); });
        connect(this, &TQelControl::OnMouseMove,
                [this](TQelControl*, Qt::KeyboardModifiers, int, int) { log.push_back("OnMouseMove"); });
    }

    // Counted apart from the log, so that a refresh cannot disturb the touch sequences.
    void UpdateControlData() override { ++updates; }

    std::vector<std::string> log;
    int updates = 0;

protected:
    void MouseEnterUpdate() override { log.push_back("enter"); }
    void MouseLeaveUpdate() override { log.push_back("leave"); }
    void QelMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { log.push_back("QelMouseDown"); }
    void QelMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override { log.push_back("QelMouseUp"); }
    void QelMouseMove(Qt::KeyboardModifiers, int, int) override { log.push_back("QelMouseMove"); }
};

// The default x and y differ, so swapped coordinates would show in the log.
void send(QWidget& w, QEvent::Type type, QPointF at = {5, 6}, Qt::MouseButtons held = Qt::NoButton)
{
    if (type == QEvent::Enter) {
        QEnterEvent e(at, at, at);
        QCoreApplication::sendEvent(&w, &e);
    } else if (type == QEvent::Leave) {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &e);
    } else {
        // Qt reports the buttons held after the event: left on a press, none on a release unless
        // the caller says otherwise. A move names no button of its own, just those held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : held;
        QMouseEvent e(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &e);
    }
}

using Log = std::vector<std::string>;

} // namespace

TEST(TouchProtocolTest, APressAfterEnterShowsThenPausesThenReports)
{
    RecordingControl c;
    send(c, QEvent::Enter);
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::MouseButtonRelease);
    // The subclass hook runs before the pause and the signal after it, so a pressed look can show
    // before the owner acts. The release has no pause.
    EXPECT_EQ(c.log, (Log{"enter", "QelMouseDown", "pause 100", "OnMouseDown 5,6", "QelMouseUp", "OnMouseUp"}));
}

TEST(TouchProtocolTest, APressWithoutEnterIsIgnoredAndSoIsItsRelease)
{
    RecordingControl c;
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::MouseButtonRelease);
    EXPECT_TRUE(c.log.empty());

    // Leaving must take back what entering allowed: the control is then as deaf to a press as
    // before its first Enter.
    send(c, QEvent::Enter);
    send(c, QEvent::Leave);
    c.log.clear();
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::MouseButtonRelease);
    EXPECT_TRUE(c.log.empty());
    EXPECT_FALSE(c.MouseInside());
}

TEST(TouchProtocolTest, AReleaseAfterTheFingerLeftIsIgnored)
{
    RecordingControl c;
    send(c, QEvent::Enter);
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::Leave);
    // The press was reported in full, yet no release follows: an owner cannot count on an
    // OnMouseUp for each OnMouseDown.
    send(c, QEvent::MouseButtonRelease);
    EXPECT_EQ(c.log, (Log{"enter", "QelMouseDown", "pause 100", "OnMouseDown 5,6", "leave"}));
}

TEST(TouchProtocolTest, AFingerSlidingOffLeavesAtOnceAndItsReleaseIsIgnored)
{
    RecordingControl c;
    c.resize(50, 50);
    send(c, QEvent::Enter);
    send(c, QEvent::MouseButtonPress);
    c.log.clear();
    send(c, QEvent::MouseMove, {30, 30}, Qt::LeftButton);
    // No Leave event is sent: the control has to find out from x = 80 against its width of 50. The
    // leave is logged ahead of the move that caused it.
    send(c, QEvent::MouseMove, {80, 30}, Qt::LeftButton); // off the control
    send(c, QEvent::MouseButtonRelease, {80, 30});
    EXPECT_EQ(c.log, (Log{"QelMouseMove", "OnMouseMove", "leave", "QelMouseMove", "OnMouseMove"}));
    c.log.clear();
    send(c, QEvent::MouseButtonPress, {10, 10}); // still outside as far as the control knows
    EXPECT_TRUE(c.log.empty());

    send(c, QEvent::Enter);
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::MouseMove, {80, 30}, Qt::LeftButton);
    send(c, QEvent::MouseMove, {20, 30}, Qt::LeftButton); // and back on
    // Cleared after the way back, so the test asks nothing about what the return itself logs, just
    // that the release counts again.
    c.log.clear();
    send(c, QEvent::MouseButtonRelease, {20, 30});
    EXPECT_EQ(c.log, (Log{"QelMouseUp", "OnMouseUp"}));
}

TEST(TouchProtocolTest, ADisabledControlPassesOnlyMoves)
{
    RecordingControl c;
    c.setEnabled(false);
    send(c, QEvent::Enter);
    send(c, QEvent::MouseButtonPress);
    send(c, QEvent::MouseButtonRelease);
    send(c, QEvent::MouseMove);
    // Enter still reaches its hook while disabled; press and release leave no entry, not even the
    // pause.
    EXPECT_EQ(c.log, (Log{"enter", "QelMouseMove", "OnMouseMove"}));
}

TEST(TouchProtocolTest, MovesAreReportedWithoutEnterToo)
{
    RecordingControl c;
    send(c, QEvent::MouseMove);
    EXPECT_EQ(c.log, (Log{"QelMouseMove", "OnMouseMove"}));
}

TEST(BindingTest, PropertyWritesRefreshOnlyOnChangeButAManagerAlways)
{
    TQelManager manager;
    RecordingControl c;
    // 0 and foNone are the initial values, so writing them is no change.
    c.SetQelObjId(0);
    c.SetQelObjProp(foNone);
    EXPECT_EQ(c.updates, 0);
    c.SetQelObjId(3);
    c.SetQelObjId(3);
    EXPECT_EQ(c.updates, 1);
    c.SetQelObjProp(foValue);
    c.SetQelObjProp(foValue);
    EXPECT_EQ(c.updates, 2);
    c.SetManager(&manager);
    // The same manager written twice refreshes twice, from 2 to 4. The null one below adds nothing
    // and leaves id and property in place.
    c.SetManager(&manager);
    EXPECT_EQ(c.updates, 4);
    c.SetManager(nullptr);
    EXPECT_EQ(c.updates, 4);
    EXPECT_EQ(c.Manager(), nullptr);
    EXPECT_EQ(c.QelObjId(), 3u);
    EXPECT_EQ(c.QelObjProp(), foValue);
}

TEST(BindingTest, BoundControlsAreCollectedFromTheFormInCreationOrder)
{
    TQelManager manager;
    QWidget form;
    auto* first = new TQelControl(&form);
    auto* box = new QWidget(&form);
    // Sits inside a plain widget, so the search must go below the form's direct children.
    auto* nested = new TQelControl(box);
    auto* unbound = new TQelControl(&form);
    auto* noId = new TQelControl(&form);
    auto* nothingShown = new TQelControl(&form);
    for (TQelControl* c : {first, nested, unbound, noId, nothingShown}) {
        c->SetQelObjId(5);
        c->SetQelObjProp(foValue);
        c->SetManager(&manager);
    }
    // Each of these three loses one condition for being bound: the manager, the id or the
    // property.
    unbound->SetManager(nullptr);
    noId->SetQelObjId(0);
    nothingShown->SetQelObjProp(foNone);

    // Starts with a stale entry, to show that the list is replaced and not appended to.
    std::vector<TQelControl*> list{unbound};
    GetBoundControls(&form, &list);
    EXPECT_EQ(list, (std::vector<TQelControl*>{first, nested}));
    GetBoundControls(&form, nullptr); // nothing to fill
}

TEST(RegistryTest, ControlsShareTheStartUpWithTheProgramsEntry)
{
    ASSERT_TRUE(TQelControl::LiveControls().empty());
    ASSERT_EQ(gdiplus::gdiplusUseCount(), 0);
    gdiplus::GdiplusInit(); // the program's entry
    {
        auto a = std::make_unique<RecordingControl>();
        auto b = std::make_unique<RecordingControl>();
        EXPECT_EQ(TQelControl::LiveControls(), (std::vector<TQelControl*>{a.get(), b.get()}));
        // Two controls add one use between them, not one each: it is taken with the first and
        // given back with the last.
        EXPECT_EQ(gdiplus::gdiplusUseCount(), 2); // the entry and the registry
        a.reset();
        EXPECT_EQ(TQelControl::LiveControls(), (std::vector<TQelControl*>{b.get()}));
        EXPECT_EQ(gdiplus::gdiplusUseCount(), 2);
    }
    EXPECT_TRUE(TQelControl::LiveControls().empty());
    EXPECT_TRUE(gdiplus::gdiplusRunning()); // the entry still holds its use
    gdiplus::GdiplusDone();
    EXPECT_FALSE(gdiplus::gdiplusRunning());
}

TEST(RegistryTest, ControlsAloneStartAndStopThePaintingLayer)
{
    ASSERT_FALSE(gdiplus::gdiplusRunning());
    {
        QWidget page;
        new RecordingControl; // not owned by the page: freed below
        auto* owned = new TQelControl(&page);
        EXPECT_EQ(owned->parentWidget(), &page);
        EXPECT_TRUE(gdiplus::gdiplusRunning());
        // The list keeps creation order, so its front is the control without a parent. The other
        // one goes with the page at the end of the block, and the last use with it.
        delete TQelControl::LiveControls().front();
    }
    EXPECT_FALSE(gdiplus::gdiplusRunning());
    EXPECT_EQ(gdiplus::gdiplusUseCount(), 0);
}
