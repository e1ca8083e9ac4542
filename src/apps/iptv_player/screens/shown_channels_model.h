#pragma once
// The items the channel list shows: a view over rows of a shared list of entries. Its
// rows change only when what it shows changes (mode, category, search, a new list), and
// then in place; the playing entry changes the two rows concerned and nothing else.
#include "apps/iptv_player/providers/iptv_channel_roles.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QAbstractListModel>
#include <memory>

class ShownChannelsModel : public QAbstractListModel, public IptvChannelRoles
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IsPlayingRole = LastSharedRole + 1,
        NumberRole,
    };

    explicit ShownChannelsModel(QObject *parent = nullptr);

    // Shows `rows` of the index's list; nothing happens when both are the ones shown.
    void setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, RowList rows);
    void setPlayingUrl(const QString &streamUrl);
    // The first row showing the playing entry; -1 when none does.
    int playingRow() const;

    int count() const { return m_rows ? int(m_rows->size()) : 0; }
    IptvChannelModel at(int row) const;
    QList<IptvChannelModel> items() const;
    RowList rows() const { return m_rows; }
    const std::shared_ptr<const PlayerScreenChannelIndex> &channelIndex() const { return m_index; }
    // How many times the rows were replaced (tests and benchmarks check it stays put).
    int replaceCount() const { return m_replacements; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    void emitPlayingRows(const QString &streamUrl);

    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    RowList m_rows;
    QString m_playingUrl;
    int m_replacements = 0;
};
