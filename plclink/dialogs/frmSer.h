// "RS232" and "USB": the serial port of the link and, for RS232, its format.
#pragma once
#include "plclink/dialogs/rules/SerialPortChoice.h"

#include <QDialog>

#include <vector>

class QComboBox;

namespace plclink {

class frmSer final : public QDialog {
public:
    explicit frmSer(QWidget* owner = nullptr);

private:
    SerialFormat chosenFormat() const;
    std::optional<int> chosenPort() const;

    std::vector<PortEntry> m_ports;
    QComboBox* m_combo1;
    QComboBox* m_combo2;
    QComboBox* m_combo3;
    QComboBox* m_combo4;
    QComboBox* m_combo5;
};

class frmUSB final : public QDialog {
public:
    explicit frmUSB(QWidget* owner = nullptr);

private:
    QComboBox* m_combo1;
};

} // namespace plclink
