#include "apps/iptv_player/screens/player/multiview/multi_view_chooser_model.h"

MultiViewChooserModel::MultiViewChooserModel(QObject *parent)
    : QAbstractListModel(parent), m_rows(PlayerScreenChannelIndex::emptyRows())
{
}

void MultiViewChooserModel::setSnapshot(std::shared_ptr<const PlayerScreenChannelIndex> index)
{
    m_index = std::move(index);
    m_filter.clear();
    m_seen.clear();
    m_lastLower.clear();
    show(m_index ? m_index->allView().all : PlayerScreenChannelIndex::emptyRows());
}

void MultiViewChooserModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (!m_index)
        return;
    show(rowsFor(filter.toLower()));
}

RowList MultiViewChooserModel::rowsFor(const QString &lowerFilter)
{
    const RowList &all = m_index->allView().all;
    if (lowerFilter.isEmpty())
        return all;
    if (const auto it = m_seen.constFind(lowerFilter); it != m_seen.cend()) {
        m_lastLower = lowerFilter;
        return it.value();
    }
    // A name holding the new text holds any part of it: only the last rows need a look.
    const RowList &from = !m_lastLower.isEmpty() && lowerFilter.contains(m_lastLower) ? m_seen.value(m_lastLower, all) : all;
    RowList rows = std::make_shared<const QVector<int>>(m_index->filter(*from, lowerFilter));
    if (m_seen.size() >= kSeenFilters)
        m_seen.clear();
    m_seen.insert(lowerFilter, rows);
    m_lastLower = lowerFilter;
    return rows;
}

void MultiViewChooserModel::show(RowList rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

IptvChannelModel MultiViewChooserModel::at(int row) const
{
    return m_index->channels().at(m_rows->at(row));
}

int MultiViewChooserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MultiViewChooserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const IptvChannelModel entry = at(index.row());
    switch (role) {
    case NameRole:
        return entry.name;
    case CategoryRole:
        return entry.category.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> MultiViewChooserModel::roleNames() const
{
    return {{NameRole, "name"}, {CategoryRole, "category"}};
}
