#pragma once
// The rows of one list of the recordings workspace (recordings, schedules, downloads), each a
// small map of texts; rows are replaced only when their content changes.
#include <QAbstractListModel>
#include <QVariantMap>

class StoredItemsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit StoredItemsModel(QList<QByteArray> roles, QObject *parent = nullptr);

    void setItems(QList<QVariantMap> items);
    const QList<QVariantMap> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    Q_INVOKABLE QVariantMap get(int row) const { return m_items.value(row); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<QByteArray> m_roles;
    QList<QVariantMap> m_items;
};
