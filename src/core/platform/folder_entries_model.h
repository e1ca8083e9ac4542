#pragma once
// The entries of one folder as the app's own picker lists them: sub-folders first, then the
// files of the kind being picked (none when a folder is picked), each group by name as people
// sort (case and digits aside). Hidden entries, links that lead nowhere and files of other
// kinds are left out. A folder is listed on a worker, so a folder of many thousands of entries
// never stalls the window; a listing that is no longer wanted is dropped when it arrives.
// Folders are shown by their real path, so a link back to a parent leads there instead of
// into an ever longer path.
#include "core/platform/file_picker.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class FolderEntriesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FilePicker::Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY listingChanged)
    // The folder could not be read (no permission, gone): it shows no entries.
    Q_PROPERTY(bool isUnreadable READ isUnreadable NOTIFY listingChanged)
    Q_PROPERTY(int count READ count NOTIFY listingChanged)
    // After going up: the row of the folder just left (-1 when none), for focus to land on.
    Q_PROPERTY(int cameFromRow READ cameFromRow NOTIFY listingChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, PathRole, IsFolderRole };

    struct Entry
    {
        QString name;
        QString path;
        bool isFolder = false;
        bool operator==(const Entry &) const = default;
    };
    struct Listing
    {
        QString folder; // the real path of the folder listed
        bool readable = false;
        QList<Entry> entries;
    };
    // One folder's listing (any thread): what the model shows for it.
    static Listing list(const QString &folder, FilePicker::Kind kind);

    explicit FolderEntriesModel(QObject *parent = nullptr);

    FilePicker::Kind kind() const { return m_kind; }
    void setKind(FilePicker::Kind kind);
    QString folder() const { return m_folder; }
    bool canGoUp() const;
    bool isLoading() const { return m_loading; }
    bool isUnreadable() const { return m_unreadable; }
    int count() const { return int(m_entries.size()); }
    int cameFromRow() const { return m_cameFromRow; }
    const QList<Entry> &entries() const { return m_entries; }

    // Lists `folder` (a relative or empty path is taken from the user's home folder).
    Q_INVOKABLE void open(const QString &folder);
    // Lists the parent folder; false at the top of the file system.
    Q_INVOKABLE bool goUp();
    Q_INVOKABLE QString pathAt(int row) const { return m_entries.value(row).path; }
    Q_INVOKABLE bool isFolderAt(int row) const { return m_entries.value(row).isFolder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void kindChanged();
    void folderChanged();
    void listingChanged();

private:
    void startListing(QString folder, QString cameFrom); // by value: callers pass m_folder
    QCoro::Task<void> listInBackground(quint64 generation, QString folder, FilePicker::Kind kind, QString cameFrom);

    FilePicker::Kind m_kind = FilePicker::Video;
    QString m_folder;
    bool m_loading = false;
    bool m_unreadable = false;
    int m_cameFromRow = -1;
    quint64 m_generation = 0;
    QList<Entry> m_entries;
};
