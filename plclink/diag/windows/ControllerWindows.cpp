/*
 * Builds group boxes of captioned read-only fields and reads a field's text back. The object name
 * given to a field in add is the key by which FieldText finds it later.
 */
#include "plclink/diag/windows/ControllerWindows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace plclink::diag {

FieldFrame::FieldFrame(QWidget* parent, const std::string& caption)
    : m_box(new QGroupBox(QString::fromStdString(caption), parent)), m_rows(new QGridLayout(m_box))
{
}

QLineEdit* FieldFrame::add(const std::string& caption, const std::string& name, const std::string& text)
{
    // An empty QGridLayout already reports one row, so the first field goes to row 1 and the next
    // to row 2.
    const int row = m_rows->rowCount();
    auto* label = new QLabel(QString::fromStdString(caption), m_box);
    auto* field = new QLineEdit(QString::fromStdString(text), m_box);
    field->setObjectName(QString::fromStdString(name));
    field->setReadOnly(true);
    field->setAlignment(Qt::AlignCenter);
    field->setMinimumWidth(150);
    m_rows->addWidget(label, row, 0);
    m_rows->addWidget(field, row, 1);
    return field;
}

QString FieldText(const QWidget& window, const QString& name)
{
    const auto* field = window.findChild<QLineEdit*>(name);
    return field ? field->text() : QString();
}

} // namespace plclink::diag
