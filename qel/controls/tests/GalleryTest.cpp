// Screenshots of every look of the controls, written as PNG files into the build folder
// (gallery/), with checks that no text is cut off.
#include "qel/controls/GaugeArtwork.h"
#include "qel/controls/Qelgauge.h"
#include "qel/controls/Qelpanel.h"

#include "qel/controls/tests/ControlFixture.h"
#include "testsupport/LayoutCheck.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>

using namespace qel;
using namespace qel::test;

namespace {

// TColor holds red in its low byte, so this is red 0x10, green 0x20 and blue 0x30.
constexpr TColor kPageColor = 0x302010;

QString galleryFile(const QString& name)
{
    // Creates missing parent folders too and succeeds when the folder exists, so no earlier set-up
    // step is needed.
    QDir().mkpath(QStringLiteral(QEL_GALLERY_DIR));
    return QStringLiteral(QEL_GALLERY_DIR "/") + name;
}

// The page owns its panels as Qt children and keeps plain pointers to them for the clipping check,
// so a panel must not be deleted before that check has run.
class Page : public QWidget {
public:
    explicit Page(QSize size)
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(kPageColor & 0xFF, (kPageColor >> 8) & 0xFF, kPageColor >> 16));
        setPalette(palette);
    }

    // Gives the look the shots share; callers then change single properties on the returned panel.
    // The check reads the panels when it runs, so those later changes are covered.
    TQelPanel* button(QRect at, const QString& text)
    {
        auto* p = new TQelPanel(this);
        p->setGeometry(at);
        // Otherwise a press would hold the test up for the length of the pause.
        p->SetPressPause([](std::chrono::milliseconds) {});
        p->SetColorStart(0xC08040);
        p->SetColorEnd(0x402000);
        p->SetGradientMode(LinearGradientMode::LinearGradientModeVertical);
        p->SetAlpha(255);
        p->SetRadius(20);
        p->SetArcs(DrawArcs::all());
        p->SetPenWidth(2);
        p->SetPenColor(0xFFE0C0);
        p->SetFont({"Tahoma", 14, 0xFFFFFF, true});
        p->SetTextAlign(taMidCenter);
        p->SetMouseEvent(true);
        p->SetText(text);
        m_panels.push_back(p);
        return p;
    }

    TQelPanel* field(QRect at, TQelManager* manager, std::uint32_t id, TQelObjProp prop)
    {
        TQelPanel* p = button(at, QString());
        p->SetMouseEvent(false);
        p->SetColorStart(0x000000);
        p->SetColorEnd(0x202020);
        p->SetFont({"Tahoma", 16, 0xFFFFFF, true});
        // The id comes last, so its refresh finds manager and property in place. A later change in
        // the model does not reach the text until UpdateControlData is called.
        p->SetManager(manager);
        p->SetQelObjProp(prop);
        p->SetQelObjId(id);
        return p;
    }

    // Every text shows whole: its ink is as large as that of the same text with room to spare.
    void expectNothingClipped() const
    {
        const auto inkOf = [](const TQelPanel& p, QSize size, TTextAlign align) {
            TQelPanel probe; // the text alone, so that only its pixels show
            probe.resize(size);
            probe.SetFont(p.Font());
            probe.SetTextAlign(align);
            probe.SetText(p.Text());
            return boxOf(probe.RenderImage(), visible);
        };
        for (const TQelPanel* p : m_panels) {
            // Empty text has no ink to measure. The probe does not take over the angle, so rotated
            // text would be measured as if it were level.
            if (p->Text().isEmpty() || p->TextAngle() != 0) {
                continue;
            }
            SCOPED_TRACE(p->Text().toStdString());
            const QRect ink = inkOf(*p, p->size(), p->TextAlign());
            // Four times the width and height, centred, leaves room on each side. Just the sizes
            // of the ink are compared, so the alignments may differ.
            const QRect whole = inkOf(*p, p->size() * 4, taMidCenter);
            ASSERT_FALSE(ink.isNull());
            EXPECT_NEAR(ink.width(), whole.width(), 1); // a pixel of difference: the text's sub-pixel place
            EXPECT_NEAR(ink.height(), whole.height(), 1);
        }
    }

    void save(const QString& name)
    {
        // Lets pending repaints finish before the page is rendered. A failed write ends this
        // function, not the test that called it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(grab().save(galleryFile(name), "PNG"));
    }

private:
    std::vector<TQelPanel*> m_panels;
};

// Enter comes first because a press without it is ignored. No release follows, so a button keeps
// its pressed look for the shot.
void press(TQelControl& c)
{
    const QPointF at(5, 5);
    QEnterEvent enter(at, at, at);
    QCoreApplication::sendEvent(&c, &enter);
    QMouseEvent down(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&c, &down);
}

// The gauge lies inside its page, its dial whole inside it, and nothing it draws over the dial (arcs,
// readout, needle) reaches past the dial's edge.
void expectWhole(const QWidget& page, const TQelGauge& gauge)
{
    testsupport::LayoutRules rules;
    rules.name = [](const QWidget& w) { return std::string(w.metaObject()->className()); };
    EXPECT_EQ(testsupport::LayoutFaults(page, rules), std::vector<std::string>{});
    // Measured from the visible pixels, not from the picture's size, as the picture can have clear
    // borders.
    const QRect dial = boxOf(gauge.BkPng(), visible);
    EXPECT_TRUE(gauge.rect().contains(dial));
    // Equality works both ways: a stroke beyond the dial would enlarge the box, and a dial drawn
    // shifted or scaled would move it.
    EXPECT_EQ(boxOf(gauge.RenderImage(), visible), dial);
}

} // namespace

TEST(GalleryTest, Panels)
{
    ModelFile model;
    Page page({1024, 420});
    page.button({10, 10, 220, 70}, "Старт");
    press(*page.button({240, 10, 220, 70}, "Нажата"));
    page.button({470, 10, 220, 70}, "Отключена")->setEnabled(false);
    TQelPanel* notButton = page.button({700, 10, 300, 70}, "Не кнопка");
    // It gets the same events as the pressed button above; the shot shows their effect with
    // MouseEvent off.
    notButton->SetMouseEvent(false);
    press(*notButton);

    TQelPanel* frame = page.button({10, 100, 300, 150}, "Alpha 0: только текст");
    // Makes the fill invisible while the text still shows.
    frame->SetAlpha(0);
    frame->SetArcs({DrawArc::TopLeft, DrawArc::TopRight});
    frame->SetRadius(25);
    frame->SetTextAlign(taTopCenter);
    frame->SetPenWidth(0);
    TQelPanel* outlined = page.button({320, 100, 200, 150}, "Контур");
    // Both ends of the gradient take the page's colour, so the fill melts into the page and the
    // outline stands out.
    outlined->SetColorStart(kPageColor);
    outlined->SetColorEnd(kPageColor);
    outlined->SetPenWidth(3);
    outlined->SetPenColor(0x808080);
    outlined->SetTextAlign(taBotCenter);

    TQelPanel* rotated = page.button({530, 100, 60, 150}, "Вертикаль");
    rotated->SetFont({"Tahoma", 11, 0xFFFFFF, true});
    // Clockwise, so the text reads downwards along the side of 150 pixels; across the panel there
    // are 60.
    rotated->SetTextAngle(90);
    rotated->SetRadius(10);
    page.button({600, 100, 190, 70}, "Радиус 0")->SetRadius(0);
    page.button({600, 180, 190, 70}, "Радиус 40")->SetRadius(40);
    const LinearGradientMode modes[] = {
        LinearGradientMode::LinearGradientModeHorizontal, LinearGradientMode::LinearGradientModeVertical,
        LinearGradientMode::LinearGradientModeForwardDiagonal, LinearGradientMode::LinearGradientModeBackwardDiagonal};
    const char* modeNames[] = {"Гориз.", "Верт.", "Диаг. /", "Диаг. \\"};
    for (int i = 0; i < 4; ++i) {
        // Two by two: i = 3 gives x = 800 + 110 = 910 and y = 100 + 80 = 180.
        TQelPanel* g = page.button({800 + (i % 2) * 110, 100 + (i / 2) * 80, 100, 70}, modeNames[i]);
        g->SetGradientMode(modes[i]);
        g->SetColorStart(0x0000FF);
        g->SetColorEnd(0xFF0000);
        g->SetFont({"Tahoma", 10, 0xFFFFFF, true});
    }

    // 5 lies in the load's red zone, which ends at 10.
    model.load().SetRaw(bitsFromFloat(5.0f));
    page.field({10, 270, 240, 60}, &model.manager, 3, foNameAndUnit);
    page.field({10, 340, 240, 60}, &model.manager, 3, foValueAndUnit);
    page.field({260, 270, 240, 60}, &model.manager, 3, foMaxAndUnit);
    page.field({260, 340, 240, 60}, &model.manager, 4, foValue); // not valid yet: "--" in grey
    // 0xFFF6 read as INT16 is -10. The counter field above was filled before this and is not
    // refreshed, so it keeps showing no value.
    model.counter().SetRaw(0xFFF6);
    page.field({510, 340, 240, 60}, &model.manager, 4, foValueAndUnit);
    TQelPanel* high = page.field({760, 340, 240, 60}, &model.manager, 3, foValue);
    // 250 is past the zone limit of 10. Just the new field is refreshed, so the earlier value
    // field keeps its 5 and one shot shows both zones.
    model.load().SetRaw(bitsFromFloat(250.0f));
    high->UpdateControlData();

    page.expectNothingClipped();
    page.save("panels.png");
}

TEST(GalleryTest, Alignments)
{
    Page page({640, 330});
    const char* names[] = {"Верх-лево",   "Верх-центр", "Верх-право", "Центр-лево", "Центр",
                           "Центр-право", "Низ-лево",   "Низ-центр",  "Низ-право"};
    for (int a = 0; a < 9; ++a) {
        // Column a % 3 and row a / 3 follow the order of TTextAlign, so each panel sits where its
        // text points: 5, taMidRight, lands in the right column of the middle row.
        TQelPanel* p = page.button({10 + (a % 3) * 210, 10 + (a / 3) * 105, 200, 95}, names[a]);
        p->SetTextAlign(TTextAlign(a));
        p->SetRadius(0);
        p->SetFont({"Tahoma", 11, 0xFFFFFF, false});
    }
    page.expectNothingClipped();
    page.save("alignments.png");
}

TEST(GalleryTest, Gauge)
{
    ModelFile model;
    struct Shot {
        const char* file;
        float value;
        int ticks; // timer ticks after the value arrived
        bool filter;
    };
    // A new arc has alpha 240 and loses 10 a tick: 3 ticks leave 210, 5 leave 190 and 30 leave
    // nothing. With the filter, 12 ticks at a speed of 20 cover at most 240, so the needle is
    // still short of 250.
    const Shot shots[] = {
        {"gauge_start.png", 0.0f, 0, false},      {"gauge_moving.png", 150.0f, 3, false},
        {"gauge_faded.png", 150.0f, 30, false},   {"gauge_limited.png", 500.0f, 5, false},
        {"gauge_filtered.png", 250.0f, 12, true},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.file);
        Page page({542 + 20, 484 + 20});
        auto* gauge = new TQelGauge(&page);
        gauge->setGeometry(10, 10, 542, 484);
        // The pivots drawn into the two pictures must match the centre properties set next, or the
        // needle would turn about a point beside the dial's centre.
        gauge->SetBkPng(MakeGaugeDial({542, 483}, {271, 271}, 247, GaugeScale{}));
        gauge->SetNeedlePng(MakeGaugeNeedle({52, 296}, {26, 239}));
        gauge->SetGaugeCX(271);
        gauge->SetGaugeCY(271);
        gauge->SetNeedleCX(26);
        gauge->SetNeedleCY(239);
        // 280 degrees over 560 units make half a degree a unit: 150 stands at (150 + 190) * 0.5 -
        // 140 = 30 degrees.
        gauge->SetMinValue(-190);
        gauge->SetMaxValue(370);
        gauge->SetMinAngle(-140);
        gauge->SetMaxAngle(140);
        gauge->SetTargetPos(0.1);
        // Moves the target off its initial 0, so that the 0 of the not yet valid object counts as
        // a change and brings the needle to -45 degrees. An equal target would leave the needle
        // where it is.
        gauge->SetFilterPow(3);
        gauge->SetMaxSpeed(20);
        gauge->SetMaxAccel(3);
        gauge->SetFilterEnabled(shot.filter);
        gauge->SetArcColor(0x0080FF);
        // The model outlives the page and gauge of a shot, so the last shot's value would
        // otherwise carry over.
        model.load().Invalidate(); // each shot starts from no value
        gauge->SetManager(&model.manager);
        gauge->SetQelObjId(3);
        // An arc is gone after 25 ticks and arcs of the same tick go one a tick, so 30 clear what
        // the set-up left behind.
        for (int t = 0; t < 30; ++t) {
            gauge->TimerEvent(); // settle at the start
        }
        model.load().SetRaw(bitsFromFloat(shot.value));
        gauge->UpdateControlData();
        for (int t = 0; t < shot.ticks; ++t) {
            gauge->TimerEvent();
        }
        expectWhole(page, *gauge);
        page.save(shot.file);
    }
}
