/*
 * Shows the controller's system data as three framed groups, built from one reading.
 * FillSystemData fetches the fields, turns each group into a frame and lays the frames out around
 * the Close button made by the constructor. Its result tells the loading hook whether there is
 * anything worth showing.
 */
#include "plclink/diag/windows/frmShowSystemData.h"

#include "plclink/diag/controller/SystemData.h"
#include "plclink/diag/windows/ControllerWindows.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/window/CloseRule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

frmShowSystemData::frmShowSystemData(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("System Data");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    CloseButton = new QPushButton("Close", this);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

// Meant to run once per window: it installs the dialog's top-level layout, and a widget takes only
// one. The frames are built even when no block was read; the return value alone reports that.
bool frmShowSystemData::FillSystemData()
{
    plclink::LinkContext link = plclink::StartLink();
    const plclink::SystemDataFields fields = plclink::FillSystemData(link);
    const auto frame = [this](const char* caption, const std::vector<plclink::SystemDataField>& rows) {
        plclink::diag::FieldFrame box(this, caption);
        for (const auto& [name, text] : rows)
            box.add(name, name, text);
        return box.box();
    };
    auto* columns = new QHBoxLayout;
    columns->addWidget(frame(" Basics ", fields.basics), 0, Qt::AlignTop);
    columns->addWidget(frame(" CAN ", fields.can), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(frame(" RS232 ", fields.rs232));
    right->addStretch();
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(CloseButton, 0, Qt::AlignHCenter);
    // Ties the dialog's size to its layout, so the window fits however many fields the frames
    // hold.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return fields.anyBlockRead;
}

void frmShowSystemData::closeEvent(QCloseEvent* event) { plclink::app::CloseUnlessBusy(event); }

namespace plclink::diag {

void ShowSystemDataWindow(QWidget* owner)
{
    ShowLoadedWindow<frmShowSystemData, &frmShowSystemData::FillSystemData>(owner);
}

} // namespace plclink::diag
