/*
 * Shows a key-to-value map as a table of five columns, drawn from a private copy of its entries.
 * refresh() takes a new copy and announces the difference; rowCount and data then answer from that
 * copy, so a change in the map stays unseen until the next refresh. The map is held by reference
 * and must outlive the model.
 */
#include "server/QelMsgListModel.h"

#include <algorithm>
#include <utility>

namespace server {

QelMsgListModel::QelMsgListModel(const qel_msg_map& source, QObject* parent)
    : QAbstractTableModel(parent), m_source(source)
{
}

void QelMsgListModel::refresh()
{
    // Rows are told apart by their number, as in a virtual list: the rows that come or go are
    // announced at the end and only changed cells are redrawn, so the view keeps its selection
    // and scroll position.
    std::vector<Row> rows(m_source.begin(), m_source.end());
    // With 3 rows before and 5 after, rows 3 and 4 are announced as inserted; with 5 before and 3
    // after, the same two as removed.
    const int before = static_cast<int>(m_rows.size());
    const int after = static_cast<int>(rows.size());
    std::vector<Row> old;
    // Qt expects the row count to change between the begin and end calls, so the swap runs there;
    // the old rows are kept for the comparison below.
    const auto take = [&] { old = std::exchange(m_rows, std::move(rows)); };
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        take();
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        take();
        endRemoveRows();
    } else {
        take();
    }
    // A key inserted in the middle shifts the rows after it, so these differ in key and are
    // redrawn whole.
    for (int row = 0; row < std::min(before, after); ++row) {
        const auto& [oldKey, oldValue] = old[static_cast<std::size_t>(row)];
        const auto& [key, value] = m_rows[static_cast<std::size_t>(row)];
        if (oldKey != key)
            emit dataChanged(index(row, 0), index(row, kColumns - 1));
        else if (oldValue != value)
            emit dataChanged(index(row, kColumns - 1), index(row, kColumns - 1));
    }
}

int QelMsgListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int QelMsgListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QString QelMsgListModel::cellText(std::uint32_t key, std::uint32_t value, int column)
{
    // Key 0x00051234 gives 4, 3, 18 and 5 in the first four columns; value 255 gives 000000FF.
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
    return section >= 0 && section < kColumns ? QString::fromUtf8(kNames[section]) : QVariant();
}

} // namespace server
