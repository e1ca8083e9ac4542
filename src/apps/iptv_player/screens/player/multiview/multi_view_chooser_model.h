#pragma once
// The rows of the multi-view channel chooser: the entries of the list as it was when the
// chooser opened (a shared index, never a copy) whose lower-cased name holds the filter.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QAbstractListModel>
#include <memory>

class MultiViewChooserModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        CategoryRole, // empty when the entry has none
    };

    explicit MultiViewChooserModel(QObject *parent = nullptr);

    // The candidates (null: none); the filter starts empty.
    void setSnapshot(std::shared_ptr<const PlayerScreenChannelIndex> index);
    const std::shared_ptr<const PlayerScreenChannelIndex> &snapshot() const { return m_index; }
    // Keeps the entries whose lower-cased name contains `filter` lower-cased (all when empty).
    void setFilter(const QString &filter);
    QString filter() const { return m_filter; }

    int count() const { return int(m_rows->size()); }
    IptvChannelModel at(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void show(RowList rows);

    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    RowList m_rows;
    QString m_filter;
};
