/*
 * Runs the CAN settings window and passes messages from the VCI wrapper into the receive ring.
 * Load() fills m_form from the shared state, and the buttons read the controls back into it before
 * calling the rule functions that do the work. A close goes through done(), where those functions
 * may refuse it and keep the window open. Reception is independent of this: the wrapper's event
 * drains its queue whether or not the window is visible. The window is a single, reused object,
 * registered as the link's CAN window until it is destroyed.
 */
#include "plclink/dialogs/frmCan.h"

#include "plclink/dialogs/DialogWidgets.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/window/AppWindow.h"
#include "plclink/window/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using plclink::named;
using plclink::q;

namespace {

// Keeps the order of the table, because the form stores the chosen entry as an index. Taking the
// array by reference lets the compiler supply its length.
template <std::size_t N>
QComboBox* listOf(const char* name, const char* const (&entries)[N])
{
    auto* list = named(new QComboBox, name);
    for (const char* entry : entries)
        list->addItem(entry);
    return list;
}

} // namespace

frmCan::frmCan(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_combo1(listOf("Combo1", plclink::app::kCanBoards)),
      m_combo2(named(new QComboBox, "Combo2")),
      m_combo3(listOf("Combo3", plclink::app::kCanBaudrates)),
      m_combo4(listOf("Combo4", plclink::app::kVciVersions)),
      m_text1(named(new QLineEdit, "Text1")),
      m_text2(named(new QLineEdit, "Text2")),
      m_scanFrom(named(new QLineEdit, "ScanFromBox")),
      m_scanTo(named(new QLineEdit, "ScanToBox")),
      m_label6(named(new QLabel, "Label6"))
{
    setObjectName("frmCan");
    setWindowTitle("CAN");
    m_combo2->setEditable(true);

    auto* baud = new QGroupBox("Baudrate KBit/s");
    auto* baudRow = new QHBoxLayout(baud);
    auto* setBaud = named(new QPushButton("Set PLC"), "SetButton1");
    baudRow->addWidget(m_combo3);
    baudRow->addWidget(setBaud);

    auto* id = new QGroupBox("Download-ID");
    auto* idGrid = new QGridLayout(id);
    auto* setId = named(new QPushButton("Set PLC"), "SetButton2");
    auto* scan = named(new QPushButton("Scan"), "ScanButton");
    idGrid->addWidget(m_combo2, 0, 0, 1, 2);
    idGrid->addWidget(setId, 0, 2);
    idGrid->addWidget(new QLabel("From"), 1, 0);
    idGrid->addWidget(m_scanFrom, 1, 1);
    idGrid->addWidget(scan, 1, 2, 2, 1);
    idGrid->addWidget(new QLabel("To"), 2, 0);
    idGrid->addWidget(m_scanTo, 2, 1);

    auto* address = new QGroupBox("Address");
    auto* addressGrid = new QGridLayout(address);
    addressGrid->addWidget(new QLabel("Interrupt (Hex)"), 0, 0);
    addressGrid->addWidget(m_text1, 0, 1);
    addressGrid->addWidget(new QLabel("Base (Hex)"), 1, 0);
    addressGrid->addWidget(m_text2, 1, 1);

    auto* board = new QGroupBox("CAN Board Type");
    auto* boardColumn = new QVBoxLayout(board);
    boardColumn->addWidget(m_combo1);
    boardColumn->addWidget(m_combo4);

    auto* ok = named(new QPushButton("OK"), "OKButton");
    auto* cancel = named(new QPushButton("Cancel"), "CancelButton");
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_label6, 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* grid = new QGridLayout;
    grid->addWidget(baud, 0, 0);
    grid->addWidget(board, 0, 1);
    grid->addWidget(id, 1, 0);
    grid->addWidget(address, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Handed to the rule functions so that they can redraw the window while they are still
    // working, for example to show the scan's progress text.
    const auto view = [this](const plclink::app::CanSettingsForm& form) { showForm(form); };
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(scan, &QPushButton::clicked, this, [this, view] {
        readForm();
        // A true result means the window is to close once the scan has ended. confirmRequested
        // then decides whether it closes as OK or as Cancel.
        if (plclink::app::RunModuleScan(m_form, m_found, view))
            done(m_form.confirmRequested ? Accepted : Rejected);
    });
    connect(setBaud, &QPushButton::clicked, this, [this] {
        readForm();
        if (plclink::app::SetPlcCanBaudrate(m_form))
            accept();
    });
    connect(setId, &QPushButton::clicked, this, [this, view] {
        readForm();
        plclink::app::SetPlcDownloadId(m_form, view);
    });
}

// Unregisters the window only if it is still the registered one, so destroying another instance
// leaves the current registration alone.
frmCan::~frmCan()
{
    if (plclink::CanWindow() == this)
        plclink::SetCanWindow(nullptr);
}

void frmCan::Load()
{
    // m_found is kept between openings and passed in again, so the form can be built with the
    // modules of an earlier scan.
    m_form = plclink::app::OpenCanSettings(m_found);
    showForm(m_form);
}

void frmCan::showForm(const plclink::app::CanSettingsForm& form)
{
    m_combo3->setCurrentIndex(form.baudEntry);
    m_text1->setText(q(form.interruptText));
    m_text2->setText(q(form.baseText));
    m_combo2->clear();
    for (const int found : form.downloadIds)
        m_combo2->addItem(QString::number(found));
    // The text must be set after the list is filled: adding the first item to an empty combo box
    // selects it and would overwrite the edit field.
    m_combo2->setEditText(q(form.downloadIdText));
    m_scanFrom->setText(q(form.scanFrom));
    m_scanTo->setText(q(form.scanTo));
    m_combo1->setCurrentIndex(form.boardEntry);
    m_combo4->setCurrentIndex(form.vciEntry);
    m_label6->setText(q(form.progressText));
}

// Copies back what the user can edit. The list of found ids and the progress text are output and
// stay as they are in m_form.
void frmCan::readForm()
{
    m_form.baudEntry = m_combo3->currentIndex();
    m_form.interruptText = m_text1->text().toStdString();
    m_form.baseText = m_text2->text().toStdString();
    m_form.boardEntry = m_combo1->currentIndex();
    m_form.vciEntry = m_combo4->currentIndex();
    m_form.downloadIdText = m_combo2->currentText().toStdString();
    m_form.scanFrom = m_scanFrom->text().toStdString();
    m_form.scanTo = m_scanTo->text().toStdString();
}

// Common end of OK, Cancel, Escape and the title bar's close button. If the rule function returns
// false, the window stays open and QDialog::done() is not reached.
void frmCan::done(int result)
{
    const bool confirmed = result == Accepted;
    // While an operation runs the form belongs to it; the close is only requested.
    if (confirmed && !plclink::gBusy)
        readForm();
    if (!(confirmed ? plclink::app::ConfirmCanSettings(m_form) : plclink::app::CloseCanSettings(m_form)))
        return;
    // The rule function may have changed m_form, so the controls are brought into line before the
    // window hides.
    showForm(m_form);
    QDialog::done(result);
}

// Takes ownership, which destroys the previous wrapper; null just removes it. The handler captures
// this window, which owns the wrapper as a member.
void frmCan::setObjVCI(std::unique_ptr<vci::VCIWrapper> wrapper)
{
    m_objVCI = std::move(wrapper);
    if (m_objVCI)
        m_objVCI->setOnVCIRxEvent(
            [this](std::int32_t board, std::int32_t queue) { objVCI_OnVCIRxEvent(board, queue); });
}

// Ignores the board number from the event and reads with the shared board handle instead.
void frmCan::objVCI_OnVCIRxEvent(std::int32_t, std::int32_t queueHandle)
{
    if (!m_objVCI)
        return;
    std::int32_t waiting = 0;
    m_objVCI->ReadQueStatus(plclink::gVciBoardHandle, queueHandle, waiting);
    if (waiting <= 0)
        return;
    // Reads one message at a time until the queue yields none, rather than counting down from
    // waiting, so messages that arrive during the loop are taken as well.
    for (;;) {
        std::int32_t read = 0;
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        std::uint8_t length = 0;
        std::uint8_t unused1 = 0;
        std::uint8_t unused2 = 0;
        std::vector<std::uint8_t> bytes;
        m_objVCI->ReadQueObj(plclink::gVciBoardHandle, queueHandle, 1, read, first, second, length, unused1, unused2,
                             bytes);
        if (read <= 0)
            return;
        plclink::VciRxMessage message;
        message.Value1 = first;
        message.Value2 = second;
        // Limits the length to the 8 bytes of a classic CAN frame. The copy below is also limited
        // by the bytes delivered: length 12 with 12 bytes copies 8, while length 8 with 3 bytes
        // copies 3.
        message.Length = std::min<std::int16_t>(length, 8);
        std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(message.Length)),
                    message.Data.begin());
        plclink::PushVciRxMessage(message);
    }
}

namespace plclink::app {

frmCan& CanSettingsWindow()
{
    // The callback registers the window as the link's CAN window when it is set up.
    return appWindow<frmCan>([](frmCan& window) { SetCanWindow(&window); });
}

// Calling this while the window is already open reloads it, dropping edits not yet confirmed, and
// brings it to the front. The size is adjusted before centring because the position depends on it.
void ShowCanSettings(const QWidget* owner)
{
    frmCan& window = CanSettingsWindow();
    window.Load();
    window.adjustSize();
    CentreOnOwner(window, owner);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace plclink::app
