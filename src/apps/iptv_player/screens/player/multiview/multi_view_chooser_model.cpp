/*
 * Presents a filtered view of a shared channel index as list rows. A row holds only a position in
 * the index, so a new filter swaps a list of integers and copies no channel. setSnapshot and
 * setFilter both end in show, which resets the model; setSnapshot has to come first for a filter
 * to have anything to work on.
 */
#include "apps/iptv_player/screens/player/multiview/multi_view_chooser_model.h"

MultiViewChooserModel::MultiViewChooserModel(QObject *parent)
    : QAbstractListModel(parent), m_rows(PlayerScreenChannelIndex::emptyRows())
{
}

void MultiViewChooserModel::setSnapshot(std::shared_ptr<const PlayerScreenChannelIndex> index)
{
    m_index = std::move(index);
    m_filter.clear();
    show(m_index ? m_index->allView().all : PlayerScreenChannelIndex::emptyRows());
}

void MultiViewChooserModel::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (!m_index)
        return;
    const RowList &all = m_index->allView().all;
    // Filtering starts from the full view each time, so shortening the text brings names back.
    show(filter.isEmpty() ? all : std::make_shared<const QVector<int>>(m_index->filter(*all, filter.toLower())));
}

void MultiViewChooserModel::show(RowList rows)
{
    const int before = count();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    // Replacing 12 rows by 12 others resets the views but leaves the count alone.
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
