/*
 * Builds a dialog of one check box per file option plus a one-character separator box. The widgets
 * mirror m_form: a click goes to ClickFileOption, which works on the form, and showForm then
 * copies the state of all boxes back to the widgets. The separator moves the other way, from
 * widget to form, when OK is pressed. ConfirmFileOptions receives the finished form after that.
 */
#include "plclink/dialogs/frmFiOp.h"

#include "plclink/dialogs/DialogWidgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

namespace {

const char* const kCheckNames[kFileOptionCount] = {"ProgCheck",      "MemRetainCheck",   "VarRetainCheck",
                                                   "FileFlashCheck", "UserFlashCheck",   "DataFlashCheck",
                                                   "EepromCheck",    "PlcParameterCheck"};

} // namespace

frmFiOp::frmFiOp(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_text1(named(new QLineEdit, "Text1"))
{
    setObjectName("frmFiOp");
    setWindowTitle("File Options");
    m_form = OpenFileOptions();

    auto* areas = new QGroupBox;
    auto* column = new QVBoxLayout(areas);
    for (std::size_t option = 0; option < kFileOptionCount; ++option) {
        m_checks[option] = named(new QCheckBox(FileOptionCaption(option)), kCheckNames[option]);
        column->addWidget(m_checks[option]);
        // The index is captured by value because the loop variable is gone when the click arrives.
        connect(m_checks[option], &QCheckBox::clicked, this, [this, option] {
            ClickFileOption(m_form, option);
            showForm();
        });
    }
    auto* csv = new QGroupBox;
    auto* csvRow = new QHBoxLayout(csv);
    csvRow->addWidget(new QLabel("CSV"));
    m_text1->setMaxLength(1);
    m_text1->setAlignment(Qt::AlignCenter);
    QFont bold = m_text1->font();
    bold.setBold(true);
    m_text1->setFont(bold);
    m_text1->setFixedWidth(m_text1->fontMetrics().horizontalAdvance("MM") + 12);
    csvRow->addWidget(m_text1);
    csvRow->addStretch();
    auto* ok = named(new QPushButton("OK"), "CloseButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(areas);
    layout->addWidget(csv);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_text1->setText(q(m_form.separator));
    showForm();

    connect(ok, &QPushButton::clicked, this, [this] {
        // The separator must be read before the confirm call. An empty box yields an empty string,
        // since the length limit of 1 sets no minimum.
        m_form.separator = m_text1->text().toStdString();
        ConfirmFileOptions(m_form);
        accept();
    });
}

void frmFiOp::showForm()
{
    for (std::size_t option = 0; option < kFileOptionCount; ++option) {
        const FileOptionBox& box = m_form.boxes[option];
        // setChecked does not emit clicked, so this refresh cannot run ClickFileOption again; the
        // blocker also silences the toggle signals.
        const QSignalBlocker quiet(m_checks[option]);
        m_checks[option]->setChecked(box.checked);
        m_checks[option]->setEnabled(box.enabled);
        m_checks[option]->setVisible(box.visible);
    }
}

} // namespace plclink
