/*
 * Builds the main page: a gauge, eight boxes of name, value and unit, the depth and speed readouts
 * with a direction arrow, and a zeroing button. Panels made by addPanel join m_panels, and that
 * list drives refresh, loading and saving, so bindings and LoadMainView depend on its order. Saved
 * parameter choices are read once, near the end of construction, and written after the choice
 * dialog and on destruction. The manager may be null, so the handlers check it before using the
 * model.
 */
#include "monitor/pages/mainview/Formmainview.h"

#include "monitor/core/settings/MonitorSettings.h"

#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/ArrowPicture.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/mainview/MainViewArt.h"
#include "qel/controls/GaugeArtwork.h"
#include "qel/controls/Qelgauge.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>
#include <limits>

namespace monitor {

namespace {

constexpr int kBoxWidth = 230;
constexpr int kBoxHeight = 150;
constexpr int kNameHeight = 48;
const QSize kArrowSize{44, 64};

qel::TQelFont arial(int points, std::uint32_t color) { return {QStringLiteral("Arial"), points, color, true}; }

// Gives a readout field its look by what it shows: a value is large and centred in its field,
// anything else small and set against the top edge.
void blackField(qel::TQelPanel* p, qel::TQelObjProp prop)
{
    p->SetColorStart(0x000000);
    p->SetColorEnd(0x000000);
    p->SetAlpha(255);
    p->SetQelObjProp(prop);
    if (prop == qel::foValue) {
        p->SetFont(arial(32, 0xFFFFFF)); // 43 pixels; the zone gives the colour
        p->SetTextAlign(qel::taMidCenter);
    } else {
        p->SetFont(arial(12, 0xFFFFFF)); // 16 pixels
        p->SetTextAlign(qel::taTopCenter);
    }
}

QLabel* captionLabel(QWidget* parent, const QString& text, QRect at)
{
    auto* l = new QLabel(text, parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    l->setPalette(pal);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    l->setGeometry(at);
    return l;
}

// The label does not scale its picture, so the rectangle should have the image's size; a smaller
// one cuts the picture off.
QLabel* picture(QWidget* parent, const QImage& image, QRect at)
{
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(image));
    l->setGeometry(at);
    return l;
}

} // namespace

TfrmMainView::TfrmMainView(const FormData& form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);

    QelGauge1 = new qel::TQelGauge(this);
    QelGauge1->setObjectName(QStringLiteral("QelGauge1"));
    QelGauge1->setGeometry(kGaugeLeft, kGaugeTop, kGaugeWidth, kGaugeHeight);
    // The centre given to the dial, 271 and 271, is given again to the gauge below, and likewise
    // the needle's pivot, 26 and 239. Each pair must be changed together, or the needle turns
    // about a point that is not the one drawn.
    QelGauge1->SetBkPng(qel::MakeGaugeDial({542, 483}, {271, 271}, 247, qel::GaugeScale{}));
    QelGauge1->SetNeedlePng(qel::MakeGaugeNeedle({52, 296}, {26, 239}));
    QelGauge1->SetGaugeCX(271);
    QelGauge1->SetGaugeCY(271);
    QelGauge1->SetNeedleCX(26);
    QelGauge1->SetNeedleCY(239);
    // The range of 560 units lies over 280 degrees of turn, two units to the degree.
    QelGauge1->SetMinValue(-190);
    QelGauge1->SetMaxValue(370);
    QelGauge1->SetMinAngle(-140);
    QelGauge1->SetMaxAngle(140);
    QelGauge1->SetTargetPos(0.1);
    QelGauge1->SetFilterPow(3);
    QelGauge1->SetArcColor(0x0080FF);
    QelGauge1->SetFilterEnabled(false);
    QelGauge1->SetQelObjProp(qel::foValue);
    QelGauge1->SetQelObjId(kLoadObject);
    QelGauge1->SetManager(manager());

    // Children in the order name, unit, value.
    makeBox("Pan4", 6, 7, 20, 30, {"QelPanel6", "QelPanel7", "QelPanel8"});
    makeBox("Pan3", 6, 170, 20, 34, {"QelPanel2", "QelPanel3", "QelPanel4"});
    makeBox("Pan2", 6, 334, 20, 24, {"QelPanel10", "QelPanel11", "QelPanel12"});
    makeBox("Pan1", 6, 498, 25, 24, {"QelPanel14", "QelPanel15", "QelPanel16"});
    makeBox("Pan5", 790, 7, 20, 24, {"QelPanel27", "QelPanel28", "QelPanel29"});
    makeBox("Pan6", 790, 170, 20, 24, {"QelPanel19", "QelPanel20", "QelPanel21"});
    makeBox("Pan7", 790, 336, 20, 24, {"QelPanel23", "QelPanel24", "QelPanel25"});
    makeBox("Pan8", 790, 498, 25, 24, {"QelPanel9", "QelPanel13", "QelPanel17"});
    // The boxes are made in the order 4, 3, 2, 1, 5 to 8 and put in order of name here. Just this
    // list is sorted; m_panels keeps the order of creation. Comparing as text works because the
    // names end in one digit.
    std::sort(boxes.begin(), boxes.end(),
              [](const qel::TQelPanel* a, const qel::TQelPanel* b) { return a->objectName() < b->objectName(); });

    picture(this, makeReadoutPlate({542, 146}), {242, 500, 542, 146})->setObjectName(QStringLiteral("Image1"));
    captionLabel(this, QStringLiteral("Глубина"), {252, 526, 173, 24});
    captionLabel(this, QStringLiteral("Скорость"), {611, 526, 166, 24});
    pDepthValue = addPanel(this, "pDepthValue", {252, 553, 173, 64}, kDepthObject);
    pDepthUnit = addPanel(this, "pDepthUnit", {252, 618, 173, 24}, kDepthObject);
    pSpeedValue = addPanel(this, "pSpeedValue", {611, 553, 166, 64}, kSpeedObject);
    pSpeedUnit = addPanel(this, "pSpeedUnit", {611, 618, 166, 24}, kSpeedObject);
    for (qel::TQelPanel* p : {pDepthValue, pSpeedValue})
        blackField(p, qel::foValue);
    for (qel::TQelPanel* p : {pDepthUnit, pSpeedUnit})
        blackField(p, qel::foUnit);

    auto* arrows = new QWidget(this);
    arrows->setGeometry(435, 553, 161, 89);
    arrows->setAutoFillBackground(true);
    QPalette black = arrows->palette();
    black.setColor(QPalette::Window, Qt::black);
    arrows->setPalette(black);
    // Both arrows share one centred rectangle, at (161 - 44) / 2 = 58 and (89 - 64) / 2 = 12, so
    // at most one may be visible at a time.
    const QRect arrowAt((161 - kArrowSize.width()) / 2, (89 - kArrowSize.height()) / 2, kArrowSize.width(),
                        kArrowSize.height());
    imUp = picture(arrows, makeArrowImage(kArrowSize, ArrowDirection::Up, 0x80FF00), arrowAt);
    imDown = picture(arrows, makeArrowImage(kArrowSize, ArrowDirection::Down, 0x0080FF), arrowAt);
    imUp->hide();
    imDown->hide();

    QelPanel1 = addPanel(this, "QelPanel1", {435, 490, 161, 54}, 0);
    QelPanel1->SetAlpha(0);
    imReset = picture(QelPanel1, makeZeroButtonImage(ZeroButton::Look::Normal),
                      {1, 3, kZeroButtonSize.width(), kZeroButtonSize.height()});
    // With touch refused, Qt turns a touch into mouse events, and those are what the event filter
    // waits for.
    imReset->setAttribute(Qt::WA_AcceptTouchEvents, false);
    imReset->installEventFilter(this);

    // Needs the complete panel list, so it follows the last addPanel. The saved ids are in place
    // before the panels are given the manager.
    LoadMainView();
    for (qel::TQelPanel* p : m_panels)
        p->SetManager(manager());
}

// The panels are child widgets, which the base class deletes after this body, so their ids can
// still be read here. The form data must outlive the page for the same reason.
TfrmMainView::~TfrmMainView() { SaveMainView(); }

qel::TQelManager* TfrmMainView::manager() const { return m_form.qelManager(); }

// Makes a panel owned by its Qt parent and enters it in m_panels. A panel made any other way would
// be neither refreshed nor saved. The object name is the key its binding is saved under, so it has
// to be unique.
qel::TQelPanel* TfrmMainView::addPanel(QWidget* parent, const char* name, QRect at, std::uint32_t id)
{
    auto* p = new qel::TQelPanel(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(at);
    p->SetQelObjId(id);
    m_panels.push_back(p);
    return p;
}

// Stacks three fields that fill the box exactly: the name strip of 48 at the top, the unit at the
// bottom, and the value in what is left. A unit height of 24 leaves the value 150 - 48 - 24 = 78
// pixels, one of 34 leaves 68.
void TfrmMainView::makeBox(const char* name, int left, int top, int radius, int unitHeight,
                           const char* const (&children)[3])
{
    qel::TQelPanel* box = addPanel(this, name, {left, top, kBoxWidth, kBoxHeight}, 0);
    box->SetAlpha(0);
    box->SetArcs({qel::DrawArc::TopLeft, qel::DrawArc::TopRight});
    box->SetRadius(radius);
    box->SetPenColor(0x808080);
    box->SetPenWidth(0);
    boxes.push_back(box);
    // The boxes answer a touch on themselves, all but Pan3.
    if (std::string_view(name) != "Pan3")
        connect(box, &qel::TQelControl::OnMouseUp, this, [this](qel::TQelControl* s) { Pan1MouseUp(s); });

    qel::TQelPanel* nameStrip = addPanel(box, children[0], {0, 0, kBoxWidth, kNameHeight}, kBoxDefaultObject);
    nameStrip->SetColorStart(0x404040);
    nameStrip->SetColorEnd(0x000000);
    nameStrip->SetAlpha(255);
    nameStrip->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    nameStrip->SetArcs({qel::DrawArc::TopLeft, qel::DrawArc::TopRight});
    nameStrip->SetRadius(20);
    nameStrip->SetFont(arial(12, 0xDFDFDF));
    nameStrip->SetTextAlign(qel::taMidCenter);
    nameStrip->SetMouseEvent(true);
    nameStrip->SetQelObjProp(qel::foName);
    qel::TQelPanel* unit = addPanel(box, children[1], {0, kBoxHeight - unitHeight, kBoxWidth, unitHeight}, 0);
    blackField(unit, qel::foUnit);
    qel::TQelPanel* value =
        addPanel(box, children[2], {0, kNameHeight, kBoxWidth, kBoxHeight - kNameHeight - unitHeight}, 0);
    blackField(value, qel::foValue);
    // The parts of Pan3 are connected as well, so its parameter can still be changed by touching
    // one of them.
    for (qel::TQelPanel* child : {nameStrip, unit, value})
        connect(child, &qel::TQelControl::OnMouseUp, this, [this](qel::TQelControl* s) { Pan1MouseUp(s); });
}

// Searches by object name and gives null when no panel has it.
qel::TQelPanel* TfrmMainView::panel(const QString& name) const
{
    for (qel::TQelPanel* p : m_panels)
        if (p->objectName() == name)
            return p;
    return nullptr;
}

void TfrmMainView::refreshPage()
{
    qel::TQelManager* model = manager();
    // Without a model the page keeps what it last showed.
    if (!model)
        return;
    QelGauge1->UpdateControlData();
    for (qel::TQelPanel* p : m_panels)
        p->UpdateControlData();

    const SpeedArrow arrow = speedArrow(model->GetObj(kSpeedObject));
    // The two tests exclude each other, and a result that is neither up nor down hides both
    // arrows.
    imUp->setVisible(arrow == SpeedArrow::Up);
    imDown->setVisible(arrow == SpeedArrow::Down);

    // Whether zeroing is allowed depends on the depth object and can change between refreshes, so
    // the button's look is brought up to date right after.
    m_zero.refresh(zeroAllowed(model->GetObj(kDepthObject)));
    showZeroLook();
}

// Called on each refresh, so it makes a new picture just when the look differs from the one on
// show.
void TfrmMainView::showZeroLook()
{
    if (m_zero.look() == m_shownLook)
        return;
    m_shownLook = m_zero.look();
    imReset->setPixmap(QPixmap::fromImage(makeZeroButtonImage(m_shownLook)));
}

// Lets the user pick a selectable parameter for the touched panel from a modal list. The names are
// collected in the order of params, so the chosen row is also the index of the parameter.
void TfrmMainView::Pan1MouseUp(qel::TQelControl* sender)
{
    auto* touched = qobject_cast<qel::TQelPanel*>(sender);
    qel::TQelManager* model = manager();
    if (!touched || !model)
        return;
    // Chosen by place in the list, not by name: two parameters may share one.
    const std::vector<qel::TQelParam*> params = model->GetExtraParams(qel::epSelectable);
    std::vector<std::string> names;
    for (const qel::TQelParam* p : params)
        names.push_back(p->Name);
    {
        TfrmList list(nullptr);
        const QPoint origin = window()->geometry().topLeft();
        list.setGeometry(origin.x() + QelGauge1->x(), origin.y() + 56, QelGauge1->width(), QelGauge1->height());
        list.InitList(QStringLiteral("Выбор параметра для отображения"), names, 0);
        // Goes on just for an accepted dialog with a row inside the list; with nothing selected or
        // no parameters at all the bindings stay as they were.
        if (list.ShowModal() == 1 && list.m_ItemIndex >= 0 && list.m_ItemIndex < static_cast<int>(params.size())) {
            const auto id = static_cast<std::uint32_t>(params[static_cast<std::size_t>(list.m_ItemIndex)]->Id);
            touched->SetQelObjId(id);
            // A touch on any part of a box rebinds the whole box.
            if (qobject_cast<qel::TQelPanel*>(touched->parentWidget()))
                for (qel::TQelPanel* p : m_panels)
                    if (p->parentWidget() == touched->parentWidget())
                        p->SetQelObjId(id);
        }
    }
    SaveMainView();
}

// Turns mouse presses and releases on the button's picture into the two handlers. Returning true
// ends the event here, so it does not travel on to the panel under the picture.
bool TfrmMainView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == imReset && e->type() == QEvent::MouseButtonPress) {
        imResetMouseDown();
        return true;
    }
    if (watched == imReset && e->type() == QEvent::MouseButtonRelease) {
        imResetMouseUp();
        return true;
    }
    return MonitorPage::eventFilter(watched, e);
}

void TfrmMainView::imResetMouseDown()
{
    m_zero.press();
    showZeroLook();
}

void TfrmMainView::imResetMouseUp()
{
    // A release that m_zero does not accept ends here, without a question to the user.
    if (!m_zero.release())
        return;
    // The look after the release is set before the dialog opens, because ShowModal returns only
    // when the question has been answered.
    showZeroLook();
    TfrmMsg box(window());
    const QPoint origin = window()->geometry().topLeft();
    box.setGeometry(origin.x() + kGaugeLeft, origin.y() + 52, 542, 482);
    box.ShowMessage(QStringLiteral("Установка параметров"),
                    QStringLiteral("Установить нулевые значения для нагрузки и глубины?"), 3, 0);
    // The command is queued just for answer 1; the manager is asked for again after the dialog.
    if (box.ShowModal() == 1 && manager())
        queueZeroCommand(*manager());
}

// Pairs each panel's name with its present id, in the order of m_panels.
PanelBindings TfrmMainView::bindings() const
{
    PanelBindings b;
    for (const qel::TQelPanel* p : m_panels)
        b.emplace_back(p->objectName().toStdString(), p->QelObjId());
    return b;
}

void TfrmMainView::LoadMainView()
{
    const qel::TQelManager* model = manager();
    // The objects are kept in order of id, so the last one has the highest. No model or an empty
    // one gives 0, which counts as not whole.
    const std::uint32_t lastId = model && !model->Objects().empty() ? model->Objects().rbegin()->first : 0;
    // Against a model that is missing or cut short the choices are kept as they are, not named
    // nor written back as none: the model's fault is told already, and the next start may mend it.
    const bool whole = lastId > 0 && !model->ParamsCutShort();
    qel::IniNotices notices;
    std::vector<std::string> refused;
    // The present bindings go in as the starting values, and what comes back must match them in
    // number and order, as it is applied by index below. For a model that is not whole the limit
    // is 2147483647 in place of its last id.
    const PanelBindings loaded =
        loadMainView(m_form.monitorFiles().settingsFile, bindings(),
                     whole ? lastId : std::uint32_t(std::numeric_limits<std::int32_t>::max()), &notices, &refused);
    tellNotices(notices);
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i]->SetQelObjId(loaded[i].second);
    // A box shows one parameter or none: never one's name over another's value.
    for (const std::string& name : refused) {
        const auto panel = std::find_if(m_panels.begin(), m_panels.end(),
                                        [&](const qel::TQelPanel* p) { return p->objectName().toStdString() == name; });
        // The depth and speed readouts have the page as parent and not a panel, so they are passed
        // over and clear no neighbours. If QelPanel8 is refused, Pan4 and its three parts all go
        // to 0.
        QWidget* box = panel == m_panels.end() ? nullptr : (*panel)->parentWidget();
        if (!qobject_cast<qel::TQelPanel*>(box))
            continue;
        for (qel::TQelPanel* p : m_panels)
            if (p == box || p->parentWidget() == box)
                p->SetQelObjId(0);
    }
}

// Writes to the same settings file that LoadMainView reads, with the bindings as they stand at the
// call.
void TfrmMainView::SaveMainView() { saveMainView(m_form.monitorFiles().settingsFile, bindings()); }

} // namespace monitor
