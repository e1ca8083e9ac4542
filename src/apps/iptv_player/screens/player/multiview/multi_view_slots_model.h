#pragma once
// The slots the multi-view grid shows, one row per shown slot. A row keeps its identity (and
// so its view and its player) while its slot shows the same playable address; a new channel
// in a slot, or emptying it, makes the row anew, and hiding a slot (two-screen layout) removes
// its row. Sound and name changes happen in place.
#include <QAbstractListModel>
#include <QString>
#include <QVector>

class MultiViewSlotsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        SlotIndexRole = Qt::UserRole + 1,
        IsFilledRole,
        ChannelNameRole,
        PlayerUrlRole, // empty when the slot has no player (empty, or an address the player refuses)
        PlayerKeyRole, // "multiview_slot_<i>_<address>" for a filled slot, else empty
        IsActiveRole,
    };

    struct Row
    {
        int slotIndex = 0;
        bool filled = false;
        QString channelName;
        QString playerUrl;
        QString playerKey;
        bool active = false;

        // What decides whether the row's view (and player) stays.
        QString identity() const { return filled ? playerKey : QStringLiteral("empty_%1").arg(slotIndex); }
        bool operator==(const Row &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QVector<Row> &rows);
    const QVector<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    // How many rows were made anew since the model was created (tests read it).
    int remadeCount() const { return m_remade; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QVector<Row> m_rows;
    int m_remade = 0;
};
