#include "apps/iptv_player/providers/iptv_channel_list_model.h"

IptvChannelListModel::IptvChannelListModel(QObject *parent) : QAbstractListModel(parent) {}

void IptvChannelListModel::setChannels(const QList<IptvChannelModel> &channels)
{
    if (channels.constData() == m_channels.constData() && channels.size() == m_channels.size())
        return; // the same shared list
    if (channels.size() == m_channels.size()) {
        // Same length: tell the views about changed rows only, in runs.
        const QList<IptvChannelModel> old = m_channels;
        m_channels = channels;
        qsizetype runStart = -1;
        for (qsizetype i = 0; i <= channels.size(); ++i) {
            const bool differs = i < channels.size() && !(old[i] == channels[i]);
            if (differs && runStart < 0)
                runStart = i;
            if (!differs && runStart >= 0) {
                emit dataChanged(index(int(runStart)), index(int(i - 1)));
                runStart = -1;
            }
        }
        return;
    }
    beginResetModel();
    m_channels = channels;
    endResetModel();
    emit countChanged();
}

int IptvChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_channels.size());
}

QVariant IptvChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_channels.size())
        return {};
    const IptvChannelModel &c = m_channels[index.row()];
    auto opt = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    switch (role) {
    case NameRole:
        return c.name;
    case StreamUrlRole:
        return c.streamUrl;
    case LogoUrlRole:
        return opt(c.logoUrl);
    case CategoryRole:
        return opt(c.category);
    case TypeRole:
        return c.type;
    case IsFavoriteRole:
        return c.isFavorite;
    case TvgIdRole:
        return opt(c.tvgId);
    case TvgNameRole:
        return opt(c.tvgName);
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
