#pragma once
// A list of channel entries for QML views. Replacing the list by one with the same entries
// updates only the rows that changed (a favourite toggled keeps the view where it is) and
// resets the model otherwise.
#include "apps/iptv_player/models/iptv_channel_list.h"
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/providers/iptv_channel_roles.h"

#include <QAbstractListModel>
#include <QList>

class IptvChannelListModel : public QAbstractListModel, public IptvChannelRoles
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        TvgIdRole = LastSharedRole + 1,
        TvgNameRole,
    };

    explicit IptvChannelListModel(QObject *parent = nullptr);

    void setChannels(const IptvChannelList &channels);
    const IptvChannelList &channels() const { return m_channels; }

    int count() const { return int(m_channels.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry at a row as a map of the record's JSON keys (empty when out of range).
    Q_INVOKABLE QVariantMap get(int row) const;
    static QVariantMap toMap(const IptvChannelModel &channel);

signals:
    void countChanged();

private:
    IptvChannelList m_channels;
};
