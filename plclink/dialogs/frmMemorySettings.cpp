/*
 * Shows the base and size texts of the memory areas as a grid of frames and passes edits back
 * through m_form. The constructor loads the form, builds two boxes per frame and calls showForm,
 * the path from form to widgets; readBoxes is the way back. Reading settings refreshes the widgets
 * from the form, while applying collects the widgets first. The check box bypasses the form and
 * writes a global. Closing depends on gBusy, which is shared with the running operation.
 */
#include "plclink/dialogs/frmMemorySettings.h"

#include "plclink/dialogs/DialogWidgets.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

namespace {

// Frames fill a column downwards before the next one starts: index 7 lands in row 7 % 6 = 1 of
// column 7 / 6 = 1.
constexpr int kFramesPerColumn = 6;

QLineEdit* box(std::size_t number)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString("Text%1").arg(number));
    return edit;
}

} // namespace

frmMemorySettings::frmMemorySettings(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_disableReading(named(new QCheckBox("Disable Reading"), "DisableReading"))
{
    setObjectName("frmMemorySettings");
    setWindowTitle("Memory Settings");
    m_form = OpenMemorySettings();

    auto* grid = new QGridLayout;
    const auto& frames = MemoryFrames();
    for (std::size_t i = 0; i < kMemoryFrameCount; ++i) {
        auto* frame = new QGroupBox(frames[i].caption);
        auto* rows = new QGridLayout(frame);
        // Names run in pairs, base odd and size even: frame 2 gets Text5 and Text6.
        m_base[i] = box(2 * i + 1);
        m_size[i] = box(2 * i + 2);
        rows->addWidget(new QLabel("Base"), 0, 0);
        rows->addWidget(m_base[i], 0, 1);
        rows->addWidget(new QLabel("Size"), 1, 0);
        rows->addWidget(m_size[i], 1, 1);
        // The hidden boxes keep their row, so the frames line up.
        const bool sizeHidden = !frames[i].sizeShown || i == mfMemoryRetain;
        // Each tuple holds a box, whether to hide it, and its row in the frame, which is also
        // where its label sits.
        for (auto [edit, hidden, row] :
             {std::tuple{m_base[i], !frames[i].baseShown, 0}, std::tuple{m_size[i], sizeHidden, 1}}) {
            if (!hidden)
                continue;
            QSizePolicy keep = edit->sizePolicy();
            // Without this the layout would give the hidden box no space and the row would
            // collapse.
            keep.setRetainSizeWhenHidden(true);
            edit->setSizePolicy(keep);
            edit->hide();
            rows->itemAtPosition(row, 0)->widget()->hide();
        }
        // Disabling the group box also disables the edits inside it.
        frame->setEnabled(!m_form.disabled[i]);
        const int column = static_cast<int>(i) / kFramesPerColumn;
        grid->addWidget(frame, static_cast<int>(i) % kFramesPerColumn, column);
    }

    auto* plc = new QGroupBox("PLC");
    auto* plcRow = new QVBoxLayout(plc);
    auto* read = named(new QPushButton("Read Settings"), "ReadButton");
    plcRow->addWidget(read);
    plcRow->addWidget(m_disableReading);
    auto* applyFrame = new QGroupBox;
    auto* applyRow = new QVBoxLayout(applyFrame);
    auto* apply = named(new QPushButton("Apply Changes"), "ApplyButton");
    applyRow->addWidget(apply);
    auto* note = new QLabel("When reading the PLC, these values may be overwritten !");
    note->setWordWrap(true);
    applyRow->addWidget(note);
    auto* close = named(new QPushButton("Close"), "CloseButton");
    grid->addWidget(plc, 0, 2, 2, 1);
    grid->addWidget(applyFrame, 2, 2, 2, 1);
    grid->addWidget(close, 5, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    showForm();

    connect(read, &QPushButton::clicked, this, [this] {
        // Text typed but not applied is replaced after a successful read; on false the boxes keep
        // what they show.
        if (ReadMemorySettings(m_form))
            showForm();
    });
    // Takes effect at the click, without waiting for Apply Changes.
    connect(m_disableReading, &QCheckBox::clicked, this, [](bool ticked) { gDisableMapReading = ticked; });
    connect(apply, &QPushButton::clicked, this, [this] {
        // Must come before the apply call, which would otherwise work on the texts last loaded
        // into the form. Hidden boxes are collected too, so their values pass through unchanged.
        readBoxes();
        ApplyMemorySettings(m_form);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void frmMemorySettings::showForm()
{
    for (std::size_t i = 0; i < kMemoryFrameCount; ++i) {
        m_base[i]->setText(q(m_form.boxes[i].base));
        m_size[i]->setText(q(m_form.boxes[i].size));
    }
    m_disableReading->setChecked(m_form.disableReading);
}

void frmMemorySettings::readBoxes()
{
    for (std::size_t i = 0; i < kMemoryFrameCount; ++i) {
        m_form.boxes[i].base = m_base[i]->text().toStdString();
        m_form.boxes[i].size = m_size[i]->text().toStdString();
    }
}

// accept() and reject() both end here, so this one override covers the Close button, Esc and the
// close box.
void frmMemorySettings::done(int result)
{
    if (gBusy) {
        ProgramCancelRequest().request();
        return;
    }
    // A request made by an earlier refused close would otherwise stay set after the dialog is
    // gone.
    ProgramCancelRequest().clear();
    QDialog::done(result);
}

} // namespace plclink
