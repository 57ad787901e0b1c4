/*
 * Puts two buttons in the page's bottom row and answers their clicks. Ending the program is passed
 * straight to the main form without a question. Saving goes through a modal message box first, and
 * only a confirmed box leads to a command in the model's queue.
 */
#include "monitor/pages/engineering/Formsystem.h"

#include "monitor/core/link/ControllerCommand.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"

namespace monitor {

namespace {

constexpr int kButtonWidth = 338;
constexpr int kButtonHeight = 56;
// The row's top edge: 602 - 56 - 20 = 526, so the buttons end at 582.
constexpr int kButtonsTop = 602 - kButtonHeight - 20;

qel::TQelPanel* makeButton(QWidget* parent, int left, const QString& text)
{
    qel::TQelPanel* b = makePageButton(parent, {left, kButtonsTop, kButtonWidth, kButtonHeight}, text);
    b->SetColorStart(0xB68000);
    return b;
}

} // namespace

TfrmSystem::TfrmSystem(Form form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, kColor);
    QelPanel3 = makeButton(this, 1024 - kButtonWidth - 20, QStringLiteral("Завершить работу программы"));
    QelPanel9 = makeButton(this, 20, QStringLiteral("Сохранить текущие установки       как заводские"));
    connect(QelPanel3, &qel::TQelControl::OnMouseUp, this, &TfrmSystem::QelPanel3MouseUp);
    connect(QelPanel9, &qel::TQelControl::OnMouseUp, this, &TfrmSystem::QelPanel9MouseUp);
}

void TfrmSystem::QelPanel3MouseUp() { m_form.get<FormComputer>().EndProgram(); }

void TfrmSystem::QelPanel9MouseUp()
{
    QWidget* form = window();
    TfrmMsg box(form);
    box.ShowMessage(QStringLiteral("Сохранение установок"),
                    QStringLiteral("Будет выполнена запись новых установок. Продолжить?"), 2, 0);
    // Subtracting the box's own centre from the form's centre on screen gives the top left corner
    // at which both centres coincide.
    box.move(form->mapToGlobal(form->rect().center()) - box.rect().center());
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    // Any result but 1 drops the request, and so does a main form that has no model to queue the
    // command in.
    if (box.ShowModal() == 1 && model)
        queueControllerCommand(*model, ControllerCommand::SaveAsFactorySettings);
}

} // namespace monitor
