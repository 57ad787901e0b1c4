// A table of a qel_msg_map for the window: row i is the map's i-th entry in ascending key order,
// taken from a copy made at each refresh, which tells the view only the rows and cells that changed.
#pragma once

#include "server/QelMsgMap.h"

#include <QAbstractTableModel>

#include <utility>
#include <vector>

namespace server {

class QelMsgListModel : public QAbstractTableModel {
public:
    QelMsgListModel(const qel_msg_map& source, QObject* parent = nullptr);

    // Takes the map's current entries; the rows are drawn from them.
    void refresh();

    static constexpr int kColumns = 5;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell text of a key and value: server, service, device, parameter in decimal, value as %.8X.
    static QString cellText(std::uint32_t key, std::uint32_t value, int column);

private:
    using Row = std::pair<std::uint32_t, std::uint32_t>;

    const qel_msg_map& m_source;
    std::vector<Row> m_rows;
};

} // namespace server
