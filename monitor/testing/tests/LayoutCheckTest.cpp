// The layout check on small windows made for it: each fault it is there to find, and the
// pictures and see-through frames that controls lie on by design.
#include "monitor/testing/LayoutCheck.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace monitor {
namespace {

// The parent owns the panel, so a case never deletes what it builds. The default alpha makes it
// opaque; a case that needs a see-through panel passes 0.
qel::TQelPanel* panel(QWidget* parent, const QRect& place, const QString& text, std::uint32_t alpha = 255)
{
    auto* p = new qel::TQelPanel(parent);
    p->setGeometry(place);
    p->SetAlpha(alpha);
    p->SetFont({QStringLiteral("Arial"), 14, 0xFFFFFF, true}); // 19 pixels
    p->SetText(text);
    return p;
}

// A bound panel showing a limit as its model gave it.
qel::TQelPanel* limit(QWidget* parent, const QRect& place, const QString& text)
{
    // Built by the same helper as plain panels, so a limit differs from them only in its property.
    qel::TQelPanel* p = panel(parent, place, text);
    p->SetQelObjProp(qel::foMaxAndUnit); // no model: the text stays
    return p;
}

QLabel* label(QWidget* parent, const QRect& place, const QString& text, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(place);
    l->setWordWrap(wrap);
    return l;
}

TEST(LayoutCheck, FindsEachFaultAndOnlyThose)
{
    // Qt needs the application object before the first widget or pixmap is made.
    test::testApp();
    // The number of faults is compared exactly, so a case also fails when one flaw is reported
    // twice.
    struct Case {
        const char* name;
        std::function<void(QWidget&)> build;
        std::size_t faults;
    };
    const Case cases[] = {
        {"side by side",
         [](QWidget& w) {
             // The first panel covers columns 0 to 149 and the second starts at 150: they touch
             // but share no pixel.
             panel(&w, {0, 0, 150, 48}, "OK");
             panel(&w, {150, 0, 150, 48}, "OK");
         },
         0},
        {"overlapping",
         [](QWidget& w) {
             panel(&w, {0, 0, 150, 48}, "OK");
             // Starting at 149, it shares just one column with the first panel, the smallest
             // overlap there can be.
             panel(&w, {149, 0, 150, 48}, "OK");
         },
         1},
        {"past the right edge",
         [](QWidget& w) {
             // 900 + 150 = 1050, which is 26 pixels past the window's width of 1024.
             panel(&w, {900, 0, 150, 48}, "OK");
         },
         1},
        {"inside a child, past its edge",
         [](QWidget& w) {
             auto* frame = new QWidget(&w);
             frame->setGeometry(0, 0, 200, 200);
             // It ends at 100 + 150 = 250, well inside the window but 50 past its 200 wide frame,
             // so the direct parent's edge has to count.
             panel(frame, {100, 0, 150, 48}, "OK");
         },
         1},
        {"a limit too wide for its panel",
         [](QWidget& w) {
             limit(&w, {0, 0, 150, 48}, "120.00000000 бар");
         },
         1},
        {"the same limit trimmed",
         [](QWidget& w) {
             limit(&w, {0, 0, 150, 48}, "120 бар");
         },
         0},
        {"a limit too wide for one line",
         [](QWidget& w) {
             // Height for several lines does not help a limit, unlike the plain panel text of the
             // next case.
             limit(&w, {0, 0, 150, 120}, "120.00000000 бар");
         },
         1},
        {"a tall panel wraps its words",
         [](QWidget& w) {
             panel(&w, {0, 0, 200, 120}, "Сохранить текущие установки");
         },
         0},
        {"a word wider than a tall panel",
         [](QWidget& w) {
             // A single word has no blank to break at, so the spare height is of no use.
             panel(&w, {0, 0, 60, 120}, "Разблокировать");
         },
         1},
        {"a label too narrow",
         [](QWidget& w) {
             label(&w, {0, 0, 40, 30}, "Минимум оператора");
         },
         1},
        {"a label too low",
         [](QWidget& w) {
             label(&w, {0, 0, 300, 6}, "Минимум");
         },
         1},
        {"a wrapping label",
         [](QWidget& w) {
             label(&w, {0, 0, 120, 80}, "Выводить сообщение при выходе", true);
         },
         0},
        {"a hidden control is not there",
         [](QWidget& w) {
             panel(&w, {0, 0, 150, 48}, "OK");
             // Shown, it would share columns 10 to 149 with the first panel. A child hidden
             // explicitly stays hidden when its window is shown.
             panel(&w, {10, 0, 150, 48}, "OK")->hide();
         },
         0},
        {"controls on a picture",
         [](QWidget& w) {
             auto* picture = new QLabel(&w);
             picture->setPixmap(QPixmap(300, 100));
             picture->setGeometry(0, 0, 300, 100);
             panel(&w, {10, 10, 100, 48}, "OK");
         },
         0},
        {"a picture over a control",
         [](QWidget& w) {
             panel(&w, {10, 10, 100, 48}, "OK");
             // Made after the panel, the picture is stacked above it; the rectangles are those of
             // the case before, only the order differs.
             auto* picture = new QLabel(&w);
             picture->setPixmap(QPixmap(300, 100));
             picture->setGeometry(0, 0, 300, 100);
         },
         1},
        {"a see-through frame below",
         [](QWidget& w) {
             // The first child made lies lowest, so this frame is under the panel; alpha 0 is all
             // that sets it apart from the next case.
             panel(&w, {0, 0, 300, 100}, {}, 0);
             panel(&w, {10, 10, 100, 48}, "OK");
         },
         0},
        {"an opaque panel below",
         [](QWidget& w) {
             panel(&w, {0, 0, 300, 100}, {});
             panel(&w, {10, 10, 100, 48}, "OK");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, destroyed with its children at the end of the round.
        QWidget window;
        window.resize(1024, 768);
        c.build(window);
        // Showing the window also shows the children built before it, so this comes after build()
        // and before the check.
        window.show();
        const std::vector<std::string> faults = test::layoutFaults(window);
        // The first fault is printed to explain a wrong count; front() must not be called when
        // none was found.
        EXPECT_EQ(faults.size(), c.faults) << (faults.empty() ? std::string() : faults.front());
    }
}

} // namespace
} // namespace monitor
