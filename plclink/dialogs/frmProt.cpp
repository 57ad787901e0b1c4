/*
 * Holds two dialogs whose closing is tied to a running operation. frmProt edits three file names:
 * it loads them on opening, lets a file dialog replace one, and asks a rules function before it
 * closes, with a separate function each for OK, Cancel and the close box. frmBoot is a notice with
 * one button. It clears the shared cancel request when built and sets it again when the user ends
 * it, which is how it signals a loop running elsewhere.
 */
#include "plclink/dialogs/frmProt.h"

#include "plclink/dialogs/DialogWidgets.h"
#include "plclink/dialogs/rules/BootCommand.h"
#include "plclink/dialogs/rules/LoaderFiles.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/window/FileDialog.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

frmProt::frmProt(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmProt");
    setWindowTitle("Bootstrap Protocol Handler");
    const LoaderFileTexts texts = OpenLoaderFiles();
    auto* rows = new QGridLayout;
    for (int row = 1; row <= 3; ++row) {
        // A reference to the array slot, so the assignment below fills the member. Rows count from
        // 1 in names and captions, slots from 0.
        QLineEdit*& text = m_fileTexts[static_cast<std::size_t>(row - 1)];
        text = new QLineEdit(q(texts[static_cast<std::size_t>(row - 1)]));
        text->setObjectName(QString("FileText%1").arg(row));
        text->setMinimumWidth(260);
        auto* browse = new QPushButton("...");
        browse->setObjectName(QString("BrowseButton%1").arg(row));
        rows->addWidget(new QLabel(QString("Program %1").arg(row)), row - 1, 0);
        rows->addWidget(text, row - 1, 1);
        rows->addWidget(browse, row - 1, 2);
        connect(browse, &QPushButton::clicked, this, [this, row] { BrowseLoaderFile(row); });
    }
    auto* ok = named(new QPushButton("OK"), "OKButton");
    auto* cancel = named(new QPushButton("Cancel"), "CancelButton");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    // accept and reject are virtual overrides, so Enter and Esc pass the same checks as the
    // buttons.
    connect(ok, &QPushButton::clicked, this, &frmProt::accept);
    connect(cancel, &QPushButton::clicked, this, &frmProt::reject);
}

void frmProt::BrowseLoaderFile(int row)
{
    // at() throws for a row outside 1 to 3 instead of reading past the array.
    QLineEdit* text = m_fileTexts.at(static_cast<std::size_t>(row - 1));
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt separates filters in one string with ";;", while setNameFilters wants them as a list.
    dialog.setNameFilters(q(ToolkitFilter(kLoaderFileFilter)).split(";;"));
    dialog.setOption(QFileDialog::ReadOnly);
    if (!text->text().isEmpty())
        dialog.selectFile(text->text());
    // Leaving the file dialog without a choice keeps the row's text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    text->setText(q(ChosenLoaderFileText(dialog.selectedFiles().front().toStdString())));
}

void frmProt::accept()
{
    LoaderFileTexts texts;
    for (std::size_t row = 0; row < texts.size(); ++row)
        texts[row] = m_fileTexts[row]->text().toStdString();
    // On false the dialog stays open with the typed texts intact.
    if (ConfirmLoaderFiles(texts))
        QDialog::accept();
}

void frmProt::reject()
{
    if (CancelLoaderFiles())
        QDialog::reject();
}

// The base closeEvent would call reject() and so CancelLoaderFiles; this override replaces it to
// give the close box its own check.
void frmProt::closeEvent(QCloseEvent* event)
{
    if (!CloseLoaderFiles()) {
        event->ignore();
        return;
    }
    // Calls done directly, because reject() would run the Cancel check on top of the one just
    // passed.
    QDialog::done(QDialog::Rejected);
    event->accept();
}

frmBoot::frmBoot(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("frmBoot");
    setWindowTitle("BootCmd");
    auto* text = new QLabel(kSwitchPowerText);
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPointSize(12);
    font.setBold(true);
    text->setFont(font);
    m_ok = named(new QPushButton("OK"), "BootCmdOKButton");
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Esc arrives here too, through click() in keyPressEvent.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        close();
        ProgramCancelRequest().request();
    });
    // A request left from an earlier operation would otherwise end the repetition after its first
    // command.
    ProgramCancelRequest().clear();
}

void frmBoot::keyPressEvent(QKeyEvent* event)
{
    // Esc ends the repetition like OK; the close box only closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        m_ok->click();
    else
        QDialog::keyPressEvent(event);
}

} // namespace plclink
