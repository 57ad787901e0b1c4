/*
 * Shows the controller's identity data as four frames of captioned text boxes. The tables of
 * FieldRow drive both halves of the work: the constructor builds a box for each row, and
 * showInformation later finds that box by its name and fills it from the matching member of
 * PlcInformation. FillPlcInformation joins reading and showing, and its result tells
 * ShowLoadedWindow how the reading went.
 */
#include "plclink/diag/windows/frmPLCInfo.h"

#include "plclink/diag/windows/ControllerWindows.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/window/CloseRule.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using plclink::PlcInformation;

namespace {

// Ties a caption to the object name of its text box and to the PlcInformation member shown there.
// A new field in an existing frame needs just one more row.
struct FieldRow {
    const char* caption;
    const char* name;
    std::string PlcInformation::*text;
};

using P = PlcInformation;

// The order of the rows is the order in which the fields are added to the frame.
const FieldRow kBoot[] = {{"Firmware", "txt_boot_firmware", &P::txt_boot_firmware},
                          {"Hardware", "txt_boot_hardware", &P::txt_boot_hardware},
                          {"Manufacturer", "txt_boot_vendor", &P::txt_boot_vendor},
                          {"CRC", "txt_boot_crc", &P::txt_boot_crc},
                          {"Serial Number", "txt_boot_serialnr", &P::txt_boot_serialnr}};
const FieldRow kRuntime[] = {{"Firmware", "txt_lzs_firmwarename", &P::txt_lzs_firmwarename},
                             {"Release", "txt_lzs_firmwareversion", &P::txt_lzs_firmwareversion},
                             {"Manufacturer", "txt_lzs_vendor", &P::txt_lzs_vendor},
                             {"Target Id", "txt_lzs_target_id", &P::txt_lzs_target_id},
                             {"CRC", "txt_lzs_crc", &P::txt_lzs_crc},
                             {"Status", "txt_lzs_status", &P::txt_lzs_status}};
const FieldRow kApplication[] = {{"Identity", "txt_appl_userid", &P::txt_appl_userid},
                                 {"CRC", "txt_appl_crc", &P::txt_appl_crc},
                                 {"Status", "txt_appl_status", &P::txt_appl_status},
                                 {"Cycletime", "txt_appl_cycletime", &P::txt_appl_cycletime}};
const FieldRow kCommunication[] = {{"Protocol", "txt_comm_protocol", &P::txt_comm_protocol},
                                   {"PLC Download Id 1", "txt_comm_id", &P::txt_comm_id},
                                   {"Interface", "txt_comm_interface", &P::txt_comm_interface},
                                   {"Baudrate", "txt_comm_baudrate", &P::txt_comm_baudrate}};

// The array is taken by reference, so N follows from the table and the loop covers rows added
// later.
template <std::size_t N>
QGroupBox* frame(QWidget* parent, const char* caption, const FieldRow (&rows)[N])
{
    plclink::diag::FieldFrame fields(parent, caption);
    for (const FieldRow& row : rows)
        fields.add(row.caption, row.name);
    return fields.box();
}

} // namespace

frmPLCInfo::frmPLCInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("PLC Information");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    bootFrame = frame(this, " Bootloader ", kBoot);
    runtimeFrame = frame(this, " Runtime System ", kRuntime);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(bootFrame);
    left->addWidget(frame(this, " Communication ", kCommunication));
    auto* right = new QVBoxLayout;
    right->addWidget(runtimeFrame);
    right->addWidget(frame(this, " Application ", kApplication));
    columns->addLayout(left);
    columns->addLayout(right);
    CloseButton = new QPushButton("Close", this);
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(CloseButton, 0, Qt::AlignHCenter);
    // Ties the window to the size its layout asks for, so it follows the contents and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool frmPLCInfo::FillPlcInformation()
{
    plclink::LinkContext link = plclink::StartLink();
    const PlcInformation info = plclink::FillPlcInformation(link);
    // Done whatever identityRead says, so the boxes hold what was read even when the result is
    // false.
    showInformation(info);
    return info.identityRead;
}

void frmPLCInfo::showInformation(const PlcInformation& info)
{
    // Walks a table from first up to but not including last, and reads the text through the row's
    // member pointer.
    const auto fill = [&](const FieldRow* first, const FieldRow* last) {
        for (const FieldRow* row = first; row != last; ++row) {
            const std::string& text = info.*(row->text);
            // NUL bytes of texts read from memory end the shown text.
            findChild<QLineEdit*>(row->name)->setText(QString::fromLatin1(text.c_str()));
        }
    };
    // Each table framed in the constructor needs its call here, or its boxes stay empty.
    fill(std::begin(kBoot), std::end(kBoot));
    fill(std::begin(kRuntime), std::end(kRuntime));
    fill(std::begin(kApplication), std::end(kApplication));
    fill(std::begin(kCommunication), std::end(kCommunication));
    // A star marks the part that is running: " Bootloader " becomes " Bootloader * ". It is
    // appended to the title as it stands, so a window should be filled once.
    if (info.bootloaderRuns)
        bootFrame->setTitle(bootFrame->title() + "* ");
    if (info.runtimeSystemRuns)
        runtimeFrame->setTitle(runtimeFrame->title() + "* ");
}

void frmPLCInfo::closeEvent(QCloseEvent* event) { plclink::app::CloseUnlessBusy(event); }

namespace plclink::diag {

// The template gets the window type and the method that loads its data, so the reading is part of
// opening the window.
void ShowPlcInformationWindow(QWidget* owner) { ShowLoadedWindow<frmPLCInfo, &frmPLCInfo::FillPlcInformation>(owner); }

} // namespace plclink::diag
