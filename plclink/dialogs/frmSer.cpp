/*
 * Offers the serial ports in two dialogs, one of them with the line format as well. Both are
 * assembled from the same helpers, which fill a list, preselect the current value and put it in a
 * captioned frame. Selections travel as optionals, where nullopt means that nothing is selected.
 * On OK the dialogs read their lists again and hand the result to a confirm function before
 * closing.
 */
#include "plclink/dialogs/frmSer.h"

#include "platform/comm/CommControl.h"
#include "plclink/dialogs/DialogWidgets.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/context/SerialPorts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

namespace {

// Has no close button; frmUSB adds that hint itself, frmSer goes without.
constexpr Qt::WindowFlags kFixedDialog = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;

// The member function pointer picks which control to ask, so both dialogs share the null check.
// Without serial ports the answer is 0.
int commPort(platform::CommControl& (SerialPorts::*control)())
{
    SerialPorts* ports = ProgramSerialPorts();
    return ports ? (ports->*control)().CommPort() : 0;
}

// none: what the list says while it has no port to offer.
QComboBox* portList(const std::vector<PortEntry>& entries, int current, const char* none)
{
    auto* list = named(new QComboBox, "Combo1");
    list->setPlaceholderText(none);
    for (const PortEntry& entry : entries)
        list->addItem(q(entry.text));
    // An optional index: if no entry matches the current port, nothing is selected here.
    if (const auto selected = PreselectedPort(entries, current))
        list->setCurrentIndex(static_cast<int>(*selected));
    return list;
}

// The port number is recovered from the visible text, so the entries need not be kept; -1 means no
// selection.
std::optional<int> portOf(const QComboBox* list)
{
    if (list->currentIndex() < 0)
        return std::nullopt;
    return PortOfEntryText(list->currentText().toStdString());
}

template <std::size_t N>
QComboBox* formatList(const char* name, const char* const (&entries)[N], const std::optional<std::size_t>& selected)
{
    auto* list = named(new QComboBox, name);
    for (const char* entry : entries)
        list->addItem(entry);
    // addItem has already selected the first entry, so -1 must be set explicitly; otherwise an
    // unrecognised setting would look like the first choice.
    list->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
    return list;
}

// Undoes formatList: index 3 comes back as 3, and -1 as nullopt rather than a huge unsigned
// number.
std::optional<std::size_t> choice(const QComboBox* list)
{
    return list->currentIndex() < 0 ? std::nullopt : std::optional<std::size_t>(list->currentIndex());
}

QGroupBox* frameWith(const char* caption, QWidget* content, QWidget* extra = nullptr)
{
    auto* frame = new QGroupBox(caption);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(content);
    if (extra)
        layout->addWidget(extra);
    return frame;
}

// OK (also Enter) and Cancel (also Esc) below the frames.
QDialogButtonBox* okCancel(QDialog* dialog, QVBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox;
    named(buttons->addButton("OK", QDialogButtonBox::AcceptRole), "OKButton")->setDefault(true);
    named(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), "CancelButton");
    // Only Cancel is wired here. The caller connects accepted on the returned box, because each
    // dialog confirms something different.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return buttons;
}

} // namespace

frmSer::frmSer(QWidget* owner) : QDialog(owner, kFixedDialog), m_ports(Rs232PortEntries())
{
    setObjectName("frmSer");
    setWindowTitle("RS232");
    SerialPorts* ports = ProgramSerialPorts();
    // Without serial ports an empty string is parsed in place of the control's settings.
    const SerialFormat format = SerialFormatOfSettings(ports ? ports->MSComm1().Settings() : std::string());
    m_combo1 = portList(m_ports, commPort(&SerialPorts::MSComm1), "No COM port found");
    m_combo2 = formatList("Combo2", kSerialRates, format.rate);
    m_combo3 = formatList("Combo3", kDataBits, format.dataBits);
    m_combo4 = formatList("Combo4", kParities, format.parity);
    m_combo5 = formatList("Combo5", kStopBits, format.stopBits);
    auto* setPlc = named(new QPushButton("Set PLC"), "SetButton");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameWith("&COM-Port", m_combo1));
    layout->addWidget(frameWith("&Bits per Second", m_combo2, setPlc));
    auto* row = new QHBoxLayout;
    row->addWidget(frameWith("&Data Bits", m_combo3));
    row->addWidget(frameWith("&Parity", m_combo4));
    row->addWidget(frameWith("&Stop Bits", m_combo5));
    layout->addLayout(row);
    QDialogButtonBox* buttons = okCancel(this, layout);

    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Either part may be unset: the port when no entry is selected, and each format field on
        // its own.
        ConfirmRs232Port(chosenPort(), chosenFormat());
        accept();
    });
    connect(setPlc, &QPushButton::clicked, this, [this] {
        // Sends the format without the port. On false the dialog stays open, so another rate can
        // be tried.
        if (SetRs232PlcRate(chosenFormat()))
            accept();
    });
}

SerialFormat frmSer::chosenFormat() const
{
    // Positional: rate, data bits, parity, stop bits. choice() returns the same type for all four,
    // so the compiler would not catch a swap.
    return {choice(m_combo2), choice(m_combo3), choice(m_combo4), choice(m_combo5)};
}

std::optional<int> frmSer::chosenPort() const { return portOf(m_combo1); }

frmUSB::frmUSB(QWidget* owner) : QDialog(owner, kFixedDialog | Qt::WindowCloseButtonHint)
{
    setObjectName("frmUSB");
    setWindowTitle("USB");
    m_combo1 = portList(UsbPortEntries(), commPort(&SerialPorts::MSComm2), "No USB device found");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameWith("&COM-Port", m_combo1));
    QDialogButtonBox* buttons = okCancel(this, layout);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The port list itself was a temporary in the constructor; the selected text is enough to
        // get the number.
        ConfirmUsbPort(portOf(m_combo1));
        accept();
    });
}

} // namespace plclink
