/*
 * Shows the program's version beside those of the configuration file and the controller, and
 * compares the last two. The constructor fills in what is known without the controller;
 * refreshPage waits until the controller's version is valid, then does the comparison. The flag
 * that the comparison is done lives in the main form's link concern, not in this page.
 */
#include "monitor/pages/engineering/Formabout.h"

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/engineering/VersionCheck.h"
#include "monitor/pages/panels/PageDialogs.h"
#include "qel/model/Qelmanager.h"

#include <QLabel>

namespace monitor {

namespace {

constexpr int kRowHeight = 40;
constexpr int kLabelPixels = 16;

QString versionLabel(const qel::stc_device_version& version) { return QString::fromStdString(versionText(version)); }

} // namespace

TfrmAbout::TfrmAbout(Form form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);
    const QString left[] = {QStringLiteral("Программа:"), QStringLiteral("Версия"), QStringLiteral("Производитель:"),
                            QStringLiteral("Версия файла конфигурации:"), QStringLiteral("Версия файла контроллера:")};
    QLabel* right[5] = {};
    // Row 3, for example, starts at 160 + 3 * 40 = 280. The indices of right follow the order of
    // left, so a row inserted here shifts the assignments below.
    for (int row = 0; row < 5; ++row) {
        const int top = 160 + row * kRowHeight;
        makePageLabel(this, {200, top, 300, kRowHeight}, left[row], kLabelPixels);
        right[row] = makePageLabel(this, {520, top, 400, kRowHeight}, {}, kLabelPixels);
    }
    right[0]->setText(QStringLiteral("Jom Монитор"));
    right[2]->setText(QStringLiteral("Qelvard"));
    lblVer = right[1];
    lblINI = right[3];
    lblGOX = right[4];
    lblVer->setText(QStringLiteral("3.9.1"));
    // The model may be absent; the label then stays empty.
    if (const qel::TQelManager* model = m_form.get<FormData>().qelManager())
        lblINI->setText(versionLabel(model->DeviceVersion));
}

void TfrmAbout::refreshPage()
{
    const qel::TQelManager* model = m_form.get<FormData>().qelManager();
    if (m_form.get<FormLink>().versionChecked() || !model)
        return;
    const qel::TQelParam* reported = model->GetObj(kControllerVersionObject);
    // Returning before the flag is set leaves the check open, so a later refresh tries again.
    if (!reported || !reported->Valid)
        return;
    // Set before a notice can open, so that a refresh arriving meanwhile does not start a second
    // warning.
    m_form.get<FormLink>().SetVersionChecked();
    ControllerVersion = reported->Value;
    switch (compareVersions(ControllerVersion, model->DeviceVersion)) {
    case VersionVerdict::Undefined:
        warn(QStringLiteral("Неопределенная версия программного обеспечения.Возможна некорректная работа установки!"));
        break;
    case VersionVerdict::Mismatch:
        warn(QStringLiteral(
            "Несовпадение версий файлов конфигурации и контроллера.Возможна некорректная работа установки!"));
        break;
    case VersionVerdict::Match: break;
    }
    lblINI->setText(versionLabel(model->DeviceVersion));
    // The raw value is unpacked into the same structure as the file's version, so both labels are
    // formatted alike.
    lblGOX->setText(versionLabel(versionFromValue(ControllerVersion)));
}

void TfrmAbout::warn(const QString& text) { showNoticeOverMainForm(*this, QStringLiteral("О программе"), text); }

} // namespace monitor
