/*
 * Operates the controller's trace over an address range typed into two boxes, and shows the state
 * it reports in three others. Loading the handler leads into a reset, and a successful reset or
 * start leads into a refresh, so the state boxes are read again after those actions. Each of these
 * steps is an operation of its own and stops the chain if it cannot run.
 */
#include "plclink/diag/windows/frmTrace.h"

#include "plclink/diag/listing/DebugHandlers.h"
#include "plclink/diag/windows/DebugHandlerLoad.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/window/CloseRule.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace plclink;
using plclink::diag::px;

namespace {

constexpr int kLabelWidth = 1500;
constexpr int kBoxWidth = 1500;
constexpr int kHeight = 375;

// A value that could not be read leaves the box as it is, so the preset or the last reading stays
// visible.
void setIfRead(QLineEdit* box, const std::optional<std::string>& value)
{
    if (value)
        box->setText(QString::fromStdString(*value));
}

} // namespace

frmTrace::frmTrace(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Trace");
    setFixedSize(px(7200), px(4800));
    // The helper below captures top by reference and moves it on by 500 per call. The five boxes
    // therefore stand at 200 to 2200, and the text under them is placed from the final 2700.
    int top = 200;
    const auto box = [&](const char* caption, const char* initial, const QColor& colour) {
        auto* label = new QLabel(caption, this);
        label->setGeometry(px(200), px(top), px(kLabelWidth), px(kHeight));
        auto* edit = new QLineEdit(initial, this);
        edit->setGeometry(px(200 + kLabelWidth), px(top), px(kBoxWidth), px(kHeight));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, colour);
        edit->setPalette(palette);
        top += 500;
        return edit;
    };
    Text1 = box("Low Address", "50000", Qt::black);
    Text2 = box("High Address", "100000", Qt::black);
    Text3 = box("Trace Address", "", Qt::red);
    Text4 = box("Trace Count", "", Qt::blue);
    Text5 = box("Before Start", "", Qt::black);
    int buttonTop = 200;
    const auto button = [&](const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setGeometry(px(3700), px(buttonTop), px(1800), px(kHeight));
        buttonTop += 500;
        return b;
    };
    LoadHandlerButton = button("Load Trace Handler");
    ResetTraceButton = button("Reset Trace");
    StartButton = button("Start Trace");
    RefreshButton = button("Refresh");
    Label6 = new QLabel("Start by Application:\r\n\r\np : POINTER TO BYTE := 16#F194;\r\np^ := 16#F9;", this);
    Label6->setGeometry(px(200), px(top + 100), px(6800), px(1200));

    connect(LoadHandlerButton, &QPushButton::clicked, this, [this] { loadHandlerClicked(); });
    connect(ResetTraceButton, &QPushButton::clicked, this, [this] { resetTraceClicked(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { startClicked(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { refreshClicked(); });
}

// Without a connection the window keeps its preset range. With one, either limit is replaced on
// its own if it was read.
void frmTrace::Form_Load()
{
    LinkContext link = StartLink();
    ByteArray response;
    if (!ConnectToController(link, response))
        return;
    const auto [low, high] = ReadTraceRange(link);
    setIfRead(Text1, low);
    setIfRead(Text2, high);
}

// The trigger must be stopped before the handler is loaded; if that operation fails, neither the
// handler nor the range is touched. The new range is put into the boxes before the reset because
// resetTraceClicked reads it from there.
void frmTrace::loadHandlerClicked()
{
    if (!RunOperation(StopTraceTrigger))
        return;
    diag::LoadDebugHandler(this, false);
    Text1->setText("30000");
    Text2->setText("100000");
    resetTraceClicked();
}

void frmTrace::resetTraceClicked()
{
    const std::string low = Text1->text().toStdString();
    const std::string high = Text2->text().toStdString();
    // The refresh waits until RunOperation has returned, since it starts an operation of its own.
    if (RunOperation([&](LinkContext& link) { ResetTrace(link, low, high); }))
        refreshClicked();
}

void frmTrace::startClicked()
{
    const std::string low = Text1->text().toStdString();
    const std::string high = Text2->text().toStdString();
    if (RunOperation([&](LinkContext& link) { StartTrace(link, low, high); }))
        refreshClicked();
}

void frmTrace::refreshClicked()
{
    // The operation lives until the end of the function, and link refers into it, so it must not
    // be released before ReadTraceState has run. If no operation can start, the boxes keep their
    // text.
    std::optional<Operation> operation = StartOperation();
    if (!operation)
        return;
    LinkContext& link = operation->link;
    const TraceState state = ReadTraceState(link);
    setIfRead(Text3, state.address);
    setIfRead(Text4, state.count);
    setIfRead(Text5, state.beforeStart);
}

void frmTrace::closeEvent(QCloseEvent* event) { app::CloseUnlessBusy(event); }
