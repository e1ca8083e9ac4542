/*
 * Serves a list of text maps to item views, translating role numbers to map keys through the role
 * names given at construction.
 */
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"

StoredItemsModel::StoredItemsModel(QList<QByteArray> roles, QObject *parent) : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void StoredItemsModel::setItems(QList<QVariantMap> items)
{
    // An unchanged list causes no reset, so attached views keep their state.
    if (items == m_items)
        return;
    const int before = count();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    // Sent after the reset, so listeners already see the new rows.
    if (count() != before)
        emit countChanged();
}

int StoredItemsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant StoredItemsModel::data(const QModelIndex &index, int role) const
{
    // Undoes the numbering of roleNames(): the first role is Qt::UserRole + 1, which gives 0 here.
    const int r = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= count() || r < 0 || r >= m_roles.size())
        return {};
    return m_items.at(index.row()).value(QString::fromLatin1(m_roles.at(r)));
}

QHash<int, QByteArray> StoredItemsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}
