/*
 * Keeps QML views in step with a channel list while disturbing them as little as possible.
 * setChannels compares the incoming list with the held one and either reports runs of changed rows
 * or resets the model. Views then read single fields through data, and get hands out a whole entry
 * as a map, both from the held list.
 */
#include "apps/iptv_player/providers/iptv_channel_list_model.h"

IptvChannelListModel::IptvChannelListModel(QObject *parent) : QAbstractListModel(parent) {}

void IptvChannelListModel::setChannels(const IptvChannelList &channels)
{
    if (channels.size() == m_channels.size() && channels.sharesEntriesWith(m_channels)) {
        // The same entries: tell the views about changed rows only, in runs.
        const QList<qsizetype> candidates = channels.rowsThatMayDifferFrom(m_channels);
        // Kept before the assignment, because the loop below compares both versions row by row.
        const IptvChannelList old = m_channels;
        m_channels = channels;
        qsizetype runStart = -1, runEnd = -1;
        // Reports the open run, if there is one. Changed rows 3, 4 and 7 give two signals: 3 to 4,
        // then 7.
        auto flush = [&] {
            if (runStart >= 0)
                emit dataChanged(index(int(runStart)), index(int(runEnd)));
            runStart = -1;
        };
        for (const qsizetype i : candidates) {
            // A candidate may still be equal; skipping it leaves a gap that ends the run at the
            // next changed row.
            if (old.at(i) == channels.at(i))
                continue;
            if (runStart >= 0 && i != runEnd + 1)
                flush();
            if (runStart < 0)
                runStart = i;
            runEnd = i;
        }
        // The last run has no later row to close it.
        flush();
        return;
    }
    beginResetModel();
    m_channels = channels;
    endResetModel();
    emit countChanged();
}

int IptvChannelListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows themselves have no children.
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant IptvChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_channels.size())
        return {};
    const int row = index.row();
    // An absent value becomes an invalid QVariant, which QML sees as undefined.
    auto opt = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    // Single fields where the list has them, without making the whole entry.
    switch (role) {
    case NameRole:
        return m_channels.nameAt(row);
    case StreamUrlRole:
        return m_channels.streamUrlAt(row);
    case TypeRole:
        return m_channels.typeAt(row);
    case IsFavoriteRole:
        return m_channels.isFavoriteAt(row);
    case LogoUrlRole:
        return opt(m_channels.at(row).logoUrl);
    case CategoryRole:
        return opt(m_channels.at(row).category);
    case TvgIdRole:
        return opt(m_channels.at(row).tvgId);
    case TvgNameRole:
        return opt(m_channels.at(row).tvgName);
    default:
        return {};
    }
}

QHash<int, QByteArray> IptvChannelListModel::roleNames() const
{
    QHash<int, QByteArray> names = sharedRoleNames();
    names.insert(TvgIdRole, "tvgId");
    names.insert(TvgNameRole, "tvgName");
    return names;
}

QVariantMap IptvChannelListModel::get(int row) const
{
    if (row < 0 || row >= m_channels.size())
        return {};
    return toMap(m_channels[row]);
}

QVariantMap IptvChannelListModel::toMap(const IptvChannelModel &c)
{
    return c.toJson().toVariantMap();
}
