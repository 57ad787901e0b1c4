/*
 * Lets the operator switch the injector mode, reset the controller to factory settings and open
 * the engineering pages. A mode switch passes through confirmation, command, settings file and
 * reboot in that order, and stops at the first step that fails to go ahead. The factory reset
 * shares the confirmation and the sending but touches neither the settings file nor the computer.
 * Both send through commandSent, which reports a lost link itself.
 */
#include "monitor/pages/engineering/Formingmenu.h"

#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/engineering/EngineeringMenu.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>

namespace monitor {

namespace {

constexpr int kModeButtonWidth = 200;
constexpr int kModeButtonHeight = 63;
constexpr int kModeButtonsTop = 150;
constexpr int kPageButtonWidth = 300;
constexpr int kPageButtonsTop = 300;

QLabel* makeLabel(QWidget* parent, const QRect& place, const QString& text = {})
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

TfrmIngMenu::TfrmIngMenu(Form form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    makeLabel(this, {20, 20, 300, 30}, QStringLiteral("Режим"));
    lblCurCfg = makeLabel(this, {20, 60, 980, 30});
    lblControllerMode = makeLabel(this, {20, 100, 980, 30});

    const MonitorPaths paths =
        MonitorPaths::fromProgramIni(platform::IniFile(m_form.get<FormData>().monitorFiles().programIni));
    // In the order of modeButtons(); both lists have to change together.
    const std::array<qel::TQelPanel**, 4> modeFields{&sert, &ing10, &ing20, &ing30};
    const auto& modes = modeButtons();
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const ModeButton& mode = modes[i];
        // The lefts are 20, 270, 520 and 770, so the last button ends at 970.
        const int left = 20 + static_cast<int>(i) * (kModeButtonWidth + 50);
        qel::TQelPanel* b = makePageButton(this, {left, kModeButtonsTop, kModeButtonWidth, kModeButtonHeight},
                                           QString::fromUtf8(mode.text));
        b->setObjectName(QString::fromUtf8(mode.name));
        // A head whose model file is absent cannot be chosen, which keeps the settings from being
        // pointed at a file that was not there when the page was built.
        b->setEnabled(modeAvailable(paths, mode));
        // The reference stays valid because modeButtons() returns a static table; a local copy of
        // the entry would dangle by the time of the touch.
        connect(b, &qel::TQelControl::OnMouseUp, this, [this, &mode] { sertMouseUp(mode); });
        *modeFields[i] = b;
    }
    // Read once here, since a mode switch that rewrites this path goes on to a reboot.
    lblCurCfg->setText(
        QString::fromStdString(panelModeText(platform::IniFile(m_form.get<FormData>().monitorFiles().settingsFile))));

    for (std::size_t i = 0; i < pageButtons.size(); ++i) {
        // The lefts are 20, 355 and 690, so the last button ends at 990.
        const int left = 20 + static_cast<int>(i) * (kPageButtonWidth + 35);
        qel::TQelPanel* b = makePageButton(this, {left, kPageButtonsTop, kPageButtonWidth, kModeButtonHeight},
                                           QString::fromUtf8(engineeringPages()[i]));
        connect(b, &qel::TQelControl::OnMouseUp, this, [this, b] { QelPanel3MouseUp(b); });
        pageButtons[i] = b;
    }
    QelPanel2 = makePageButton(this, {20, 480, 450, kModeButtonHeight}, QStringLiteral("Сброс на заводские установки"));
    connect(QelPanel2, &qel::TQelControl::OnMouseUp, this, &TfrmIngMenu::QelPanel2MouseUp);
}

void TfrmIngMenu::refreshPage()
{
    // Unlike the panel's mode, the controller's can change while the page exists, so it is read
    // again at each refresh. Without a model the label keeps its text.
    if (const qel::TQelManager* model = m_form.get<FormData>().qelManager())
        lblControllerMode->setText(QString::fromStdString(controllerModeText(*model)));
}

void TfrmIngMenu::sertMouseUp(const ModeButton& mode)
{
    const QString caption = QStringLiteral("Изменение конфигурации");
    QWidget* form = window();
    TfrmMsg box(form);
    box.setGeometry(form->x() + 242, form->y() + 52, 542, 482);
    box.ShowMessage(caption, QStringLiteral("Изменения вступят в силу после перезагрузки. Продолжить?"), 3, 0);
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    // Any result but 1 counts as a refusal. The model is tested here too, so without one the
    // question is still shown but nothing follows.
    if (box.ShowModal() != 1 || !model)
        return;
    // The panel follows only a controller that got the command, and the restart must not cut
    // the command off on its way.
    queueControllerCommand(*model, mode.command);
    // On failure the settings file keeps its old path and no reboot follows, so the panel stays in
    // its present mode.
    if (!commandSent(caption))
        return;
    const MonitorFiles& files = m_form.get<FormData>().monitorFiles();
    const MonitorPaths paths = MonitorPaths::fromProgramIni(platform::IniFile(files.programIni));
    // Written before the reboot, because the panel's mode text is derived from this entry when the
    // page is next built.
    platform::IniFile(files.settingsFile).writeString("INI", "PATH", modeModelPath(paths, mode));
    m_form.get<FormComputer>().Reboot();
}

void TfrmIngMenu::QelPanel2MouseUp()
{
    const QString caption = QStringLiteral("Сброс установок");
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (showMessage(caption, QStringLiteral("Восстановить заводские установки?"), 3, 0) != 1 || !model)
        return;
    // Queuing alone is not enough: the success message depends on commandSent having pushed the
    // command out.
    queueControllerCommand(*model, ControllerCommand::FactoryReset);
    if (commandSent(caption))
        showMessage(caption, QStringLiteral("Операция завершена."), 1, 1);
}

// The button's text is the key to the page, so a caption from engineeringPages() has to match the
// page's own exactly.
void TfrmIngMenu::QelPanel3MouseUp(const qel::TQelPanel* sender) { m_form.get<FormPages>().ShowPage(sender->Text()); }

bool TfrmIngMenu::commandSent(const QString& caption)
{
    // Expects the command to be queued already; callers go on only when this returns true.
    if (m_form.get<FormLink>().SendCommandNow())
        return true;
    showMessage(caption, QStringLiteral("Нет связи с контроллером: команда не отправлена."), 0, 0);
    return false;
}

int TfrmIngMenu::showMessage(const QString& caption, const QString& text, int style, int seconds)
{
    QWidget* form = window();
    TfrmMsg box(form);
    box.ShowMessage(caption, text, style, seconds);
    // Lines up the two centres in screen coordinates. A window of 1024 by 768 at the origin has
    // its centre at (511, 383), a box of 400 by 200 at (199, 99), so the box goes to (312, 284).
    box.move(form->mapToGlobal(form->rect().center()) - box.rect().center());
    return box.ShowModal();
}

} // namespace monitor
