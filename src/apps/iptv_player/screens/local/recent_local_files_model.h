#pragma once
// The local media history as the browser lists it: one row per entry, newest first.
// Rows carry the entry's texts; the view picks the icon and colour from "type".
#include "apps/iptv_player/screens/local/recent_local_file.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class RecentLocalFilesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The local media browser owns its history.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, TypeRole, TimestampRole };

    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_entries.size()); }
    const QList<RecentLocalFile> &entries() const { return m_entries; }
    void setEntries(const QList<RecentLocalFile> &entries);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<RecentLocalFile> m_entries;
};
