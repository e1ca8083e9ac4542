/*
 * Turns the current rows into the wanted list step by step, so that views of unchanged slots
 * survive. Surplus rows leave at the end, rows whose identity differs are replaced, others are
 * updated in place, and missing rows are appended. Wanted row i is compared with present row i, so
 * slots have to keep their order between calls.
 */
#include "apps/iptv_player/screens/player/multiview/multi_view_slots_model.h"

void MultiViewSlotsModel::setRows(const QVector<Row> &next)
{
    const int before = count();
    const int after = int(next.size());
    if (after < before) {
        // The last row is inclusive: going from 4 slots to 2 removes rows 2 to 3.
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows.resize(after);
        endRemoveRows();
    }
    const int kept = std::min(before, after);
    for (int i = 0; i < kept; ++i) {
        const Row &row = next.at(i);
        if (m_rows.at(i).identity() != row.identity()) {
            // Another channel (or none): the old view and its player go, a new one comes.
            beginRemoveRows(QModelIndex(), i, i);
            // A removal and an insertion, not dataChanged, because that signal would let a view
            // keep its delegate.
            m_rows.removeAt(i);
            endRemoveRows();
            beginInsertRows(QModelIndex(), i, i);
            m_rows.insert(i, row);
            endInsertRows();
            ++m_remade;
        } else if (m_rows.at(i) != row) {
            m_rows[i] = row;
            emit dataChanged(index(i), index(i));
        }
    }
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int i = before; i < after; ++i)
            m_rows.append(next.at(i));
        endInsertRows();
    }
    // Replaced rows leave the number as it was, so only a different length is announced.
    if (after != before)
        emit countChanged();
}

int MultiViewSlotsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MultiViewSlotsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case SlotIndexRole:
        return row.slotIndex;
    case IsFilledRole:
        return row.filled;
    case ChannelNameRole:
        return row.channelName;
    case PlayerUrlRole:
        return row.playerUrl;
    case PlayerKeyRole:
        return row.playerKey;
    case IsActiveRole:
        return row.active;
    default:
        return {};
    }
}

QHash<int, QByteArray> MultiViewSlotsModel::roleNames() const
{
    return {{SlotIndexRole, "slotIndex"}, {IsFilledRole, "isFilled"},   {ChannelNameRole, "channelName"},
            {PlayerUrlRole, "playerUrl"}, {PlayerKeyRole, "playerKey"}, {IsActiveRole, "isActive"}};
}
