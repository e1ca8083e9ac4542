#include "apps/iptv_player/screens/shown_channels_model.h"

#include "apps/iptv_player/providers/iptv_channel_list_model.h"

ShownChannelsModel::ShownChannelsModel(QObject *parent)
    : QAbstractListModel(parent), m_rows(PlayerScreenChannelIndex::emptyRows())
{
}

void ShownChannelsModel::setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList rows)
{
    if (!rows)
        rows = PlayerScreenChannelIndex::emptyRows();
    if (rows == m_rows && (index == m_index || rows->isEmpty()))
        return;
    // Rows that exist before and after are changed in place and only the tail is inserted
    // or removed: the view keeps its row items and rebinds them instead of making new ones.
    const int before = count();
    const int after = int(rows->size());
    ++m_replacements;
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_index = std::move(index);
        m_rows = std::move(rows);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_index = std::move(index);
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_index = std::move(index);
        m_rows = std::move(rows);
    }
    const int common = std::min(before, after);
    if (common > 0)
        emit dataChanged(this->index(0), this->index(common - 1));
    if (after != before)
        emit countChanged();
}

IptvChannelModel ShownChannelsModel::at(int row) const
{
    return m_index->channels().at(m_rows->at(row));
}

QList<IptvChannelModel> ShownChannelsModel::items() const
{
    QList<IptvChannelModel> out;
    out.reserve(count());
    for (int i = 0; i < count(); ++i)
        out.append(at(i));
    return out;
}

void ShownChannelsModel::setPlayingUrl(const QString &streamUrl)
{
    if (streamUrl == m_playingUrl)
        return;
    const QString previous = m_playingUrl;
    m_playingUrl = streamUrl;
    emitPlayingRows(previous);
    emitPlayingRows(streamUrl);
}

int ShownChannelsModel::playingRow() const
{
    if (m_playingUrl.isEmpty() || !m_index)
        return -1;
    const IptvChannelList &channels = m_index->channels();
    for (int i = 0; i < count(); ++i)
        if (channels.streamUrlAt(m_rows->at(i)) == m_playingUrl)
            return i;
    return -1;
}

void ShownChannelsModel::emitPlayingRows(const QString &streamUrl)
{
    if (streamUrl.isEmpty() || !m_index)
        return;
    const IptvChannelList &channels = m_index->channels();
    for (int i = 0; i < count(); ++i) {
        if (channels.streamUrlAt(m_rows->at(i)) == streamUrl) {
            const QModelIndex idx = index(i);
            emit dataChanged(idx, idx, {IsPlayingRole});
        }
    }
}

int ShownChannelsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ShownChannelsModel::data(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || idx.row() < 0 || idx.row() >= count())
        return {};
    // Single fields: a view asks for each role of each shown row.
    const IptvChannelList &channels = m_index->channels();
    const qsizetype row = m_rows->at(idx.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return channels.nameAt(row);
    case StreamUrlRole: return channels.streamUrlAt(row);
    case LogoUrlRole: return channels.at(row).logoUrlText();
    case CategoryRole: return channels.at(row).categoryText();
    case TypeRole: return channels.typeAt(row);
    case IsFavoriteRole: return channels.isFavoriteAt(row);
    case IsPlayingRole: return !m_playingUrl.isEmpty() && channels.streamUrlAt(row) == m_playingUrl;
    case NumberRole: return idx.row() + 1;
    default: return {};
    }
}

QHash<int, QByteArray> ShownChannelsModel::roleNames() const
{
    QHash<int, QByteArray> names = sharedRoleNames();
    names.insert(IsPlayingRole, "isPlaying");
    names.insert(NumberRole, "number");
    return names;
}

QVariantMap ShownChannelsModel::get(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return IptvChannelListModel::toMap(at(row));
}
