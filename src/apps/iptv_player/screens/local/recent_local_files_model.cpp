/*
 * Exposes the history list to a view as a flat, read-only model. setEntries swaps the whole list
 * inside a model reset, and the other methods answer from that same list by row and role.
 */
#include "apps/iptv_player/screens/local/recent_local_files_model.h"

void RecentLocalFilesModel::setEntries(const QList<RecentLocalFile> &entries)
{
    if (entries == m_entries)
        return;
    // Compared before the assignment below, after which both sizes would be equal.
    const bool countChanges = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int RecentLocalFilesModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RecentLocalFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const RecentLocalFile &e = m_entries[index.row()];
    switch (role) {
    case PathRole: return e.path;
    case NameRole: return e.name;
    case TypeRole: return e.type;
    case TimestampRole: return e.timestamp;
    default: return {};
    }
}

QHash<int, QByteArray> RecentLocalFilesModel::roleNames() const
{
    return {{PathRole, "path"}, {NameRole, "name"}, {TypeRole, "type"}, {TimestampRole, "timestamp"}};
}
