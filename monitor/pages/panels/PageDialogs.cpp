/*
 * Places the touch dialogs and builds small widgets that several pages share. Dialog positions
 * come from the geometry of the page's top-level window, so a dialog follows that window wherever
 * it stands. The dialogs run modally: a call that opens one returns only after the operator has
 * closed it, and the dialog object ends with the call or stays the caller's.
 */
#include "monitor/pages/panels/PageDialogs.h"

#include "monitor/dialogs/Forminput.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>
#include <QPalette>

namespace monitor {

// The left edge is the window's left plus half the spare width: a 400-pixel dialog on a 1024-pixel
// page lands 312 pixels in.
int showInputOverPage(TfrmInput& dialog, const QWidget& page)
{
    const QPoint origin = page.window()->geometry().topLeft();
    dialog.move(origin.x() + (page.width() - dialog.width()) / 2, origin.y() + 130);
    return dialog.ShowModal();
}

int showListOverPage(TfrmList& list, const QWidget& page, int top, int height)
{
    const QRect main = page.window()->geometry();
    list.setGeometry(main.left() + 8, main.top() + top, main.width() - 16, height);
    return list.ShowModal();
}

void showNoticeOverMainForm(QWidget& page, const QString& caption, const QString& text)
{
    QWidget* over = page.window();
    TfrmMsg box(over);
    box.ShowMessage(caption, text, 0, 0);
    // A widget's own rect starts at 0,0, so its centre is also the distance from its corner to its
    // middle; subtracting it turns the window's centre into the box's top left.
    box.move(over->mapToGlobal(over->rect().center()) - box.rect().center());
    box.ShowModal();
}

void editBoundParameter(const qel::TQelPanel& panel, qel::TQelManager* model, const QWidget& page)
{
    // A null model and an id the model does not know both end here, before a dialog is built.
    const qel::TQelObj* obj = model ? model->GetObj(panel.QelObjId()) : nullptr;
    if (!obj)
        return;
    TfrmInput dialog(nullptr, model);
    dialog.SetObject(obj);
    showInputOverPage(dialog, page);
}

qel::TQelPanel* makeBackToEngineeringButton(QWidget* page, FormPages& pages)
{
    qel::TQelPanel* back = makePageButton(page, {694, 580, 320, 64}, QStringLiteral("Назад в инженерные настройки"));
    // page is the context object, so the connection ends with it; pages is held by reference and
    // must live as long as the button can be pressed.
    QObject::connect(back, &qel::TQelControl::OnMouseUp, page,
                     [&pages] { pages.ShowPage(QStringLiteral("Инженерные настройки")); });
    return back;
}

qel::TQelPanel* makeBoundPanel(QWidget* parent, const QRect& place, qel::TQelManager* manager, std::uint32_t id,
                               qel::TQelObjProp prop, bool pressable)
{
    qel::TQelPanel* p = makePageButton(parent, place);
    if (!pressable) {
        // Plain text on the page colour.
        p->SetAlpha(0);
        p->SetPenWidth(0);
        p->SetMouseEvent(false);
    }
    p->SetManager(manager);
    p->SetQelObjId(id);
    p->SetQelObjProp(prop);
    return p;
}

QLabel* makePageLabel(QWidget* parent, const QRect& place, const QString& text, int pixels)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    label->setFont(font);
    // The label's own palette is copied and set back, so the colour roles not named here stay as
    // they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorFromTColor(0xFFFFFF));
    label->setPalette(palette);
    return label;
}

} // namespace monitor
