#include "server/QelMsgListModel.h"

namespace server {

QelMsgListModel::QelMsgListModel(const qel_msg_map& source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
}

void QelMsgListModel::refresh()
{
    beginResetModel();
    m_rows.assign(m_source.begin(), m_source.end());
    endResetModel();
}

int QelMsgListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QelMsgListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QString QelMsgListModel::cellText(std::uint32_t key, std::uint32_t value, int column)
{
    switch (column) {
    case 0: return QString::number(key & 0xF);
    case 1: return QString::number((key >> 4) & 0xF);
    case 2: return QString::number((key >> 8) & 0xFF);
    case 3: return QString::number(key >> 16);
    case 4: return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
    default: return {};
    }
}

QVariant QelMsgListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const auto& [key, value] = m_rows[static_cast<std::size_t>(index.row())];
    return cellText(key, value, index.column());
}

QVariant QelMsgListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const kNames[] = {"Сервер", "Сервис", "Устройство", "Параметр", "Данные"};
    return section >= 0 && section < 5 ? QString::fromUtf8(kNames[section]) : QVariant();
}

} // namespace server
