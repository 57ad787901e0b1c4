/*
 * Lets the user edit the options of a binary file in a modal dialog. The constructor loads m_form
 * from the shared state and shows it; from then on m_form is the model and the controls are its
 * view. A toggle that affects other boxes first saves the typed text into m_form, lets a rule
 * function change it, then redraws. Closing by any route passes through done(), which hands m_form
 * and the two button flags to CloseBinOptions.
 */
#include "plclink/dialogs/frmBinOp.h"

#include "plclink/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

frmBinOp::frmBinOp(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_frame1(named(new QGroupBox("Address"), "Frame1")),
      m_frame2(named(new QGroupBox("Options"), "Frame2")),
      m_text1(named(new QLineEdit, "Text1")),
      m_text2(named(new QLineEdit, "Text2")),
      m_text3(named(new QLineEdit, "Text3")),
      m_text4(named(new QLineEdit, "Text4")),
      m_check1(named(new QCheckBox, "Check1")),
      m_check2(named(new QCheckBox, "Check2")),
      m_check3(named(new QCheckBox, "Check3")),
      m_label4(named(new QLabel("Application Program"), "Label4")),
      m_label5(named(new QLabel("Add Checksum"), "Label5")),
      m_label6(named(new QLabel("Identity"), "Label6"))
{
    setObjectName("frmBinOp");
    setWindowTitle("Binary Options");
    m_text4->setAlignment(Qt::AlignCenter);

    auto* addresses = new QGridLayout(m_frame1);
    addresses->addWidget(named(new QLabel("StartAddress (hex)"), "Label1"), 0, 0);
    addresses->addWidget(m_text1, 0, 1);
    addresses->addWidget(named(new QLabel("EndAddress   (hex)"), "Label2"), 1, 0);
    addresses->addWidget(m_text2, 1, 1);
    addresses->addWidget(named(new QLabel("BankAddress  (hex)"), "Label3"), 2, 0);
    addresses->addWidget(m_text3, 2, 1);
    addresses->addWidget(m_check1, 2, 2);

    auto* options = new QGridLayout(m_frame2);
    options->addWidget(m_check2, 0, 0);
    options->addWidget(m_label4, 0, 1);
    options->addWidget(m_check3, 1, 0);
    options->addWidget(m_label5, 1, 1);
    options->addWidget(m_label6, 2, 0);
    options->addWidget(m_text4, 2, 1);

    auto* ok = named(new QPushButton("OK"), "OKButton");
    auto* cancel = named(new QPushButton("Cancel"), "CancelButton");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frame1);
    layout->addWidget(m_frame2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The form is loaded and shown before the signals are connected, so filling in the controls
    // cannot run the toggle handlers.
    m_form = LoadBinOptionsForm();
    showForm();
    const bool optionsEnabled = m_form.optionsEnabled;
    m_frame2->setEnabled(optionsEnabled);
    for (QLabel* label : {m_label4, m_label5, m_label6})
        label->setEnabled(optionsEnabled);

    // The typed text must be read first: showForm() rewrites the edit boxes from m_form, and
    // anything not yet saved there would be lost.
    connect(m_check1, &QCheckBox::toggled, this, [this](bool checked) {
        readBoxes();
        SetBanking(m_form, checked);
        showForm();
    });
    connect(m_check2, &QCheckBox::toggled, this, [this](bool checked) {
        readBoxes();
        SetApplication(m_form, checked);
        showForm();
    });
    // No redraw follows here, so the text being typed can stay unread until the next toggle or the
    // close.
    connect(m_check3, &QCheckBox::toggled, this, [this](bool checked) { SetAddChecksum(m_form, checked); });
    // The flag has to be set before accept(), which calls done() at once, and done() evaluates it.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_okPressed = true;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        m_cancelPressed = true;
        reject();
    });
}

// setChecked() emits toggled when the state changes. The blockers keep that from re-entering the
// handlers, which would apply the rules again in the middle of a redraw; they end with the
// function.
void frmBinOp::showForm()
{
    const QSignalBlocker blockBanking(m_check1);
    const QSignalBlocker blockApplication(m_check2);
    const QSignalBlocker blockChecksum(m_check3);
    const std::pair<QLineEdit*, const BinOptionsBox*> boxes[] = {
        {m_text1, &m_form.start}, {m_text2, &m_form.end}, {m_text3, &m_form.bank}, {m_text4, &m_form.identity}};
    for (const auto& [edit, box] : boxes) {
        edit->setText(q(box->text));
        edit->setEnabled(box->enabled);
    }
    m_check1->setChecked(m_form.banking);
    m_check2->setChecked(m_form.application);
    m_check3->setChecked(m_form.addChecksum);
}

// Reads just the texts. The check box states are already in m_form, put there by the toggle
// handlers.
void frmBinOp::readBoxes()
{
    m_form.start.text = m_text1->text().toStdString();
    m_form.end.text = m_text2->text().toStdString();
    m_form.bank.text = m_text3->text().toStdString();
    m_form.identity.text = m_text4->text().toStdString();
}

// Escape and the title bar's close button arrive here with both flags false, so CloseBinOptions
// can tell them from a pressed Cancel, which the result code alone cannot.
void frmBinOp::done(int result)
{
    readBoxes();
    CloseBinOptions(m_form, m_okPressed, m_cancelPressed);
    QDialog::done(result);
}

void ShowBinOptionsDialog(QWidget* owner)
{
    frmBinOp dialog(owner);
    // Blocks until the dialog closes. The result code is dropped, as the outcome is stored by
    // done().
    dialog.exec();
}

} // namespace plclink
