/*
 * Lists a folder on a worker thread and shows the result as a flat list model. open(), goUp() and
 * setKind() lead to startListing(), which empties the rows, raises m_generation and starts
 * listInBackground(). That coroutine runs the static list() on copies of its arguments, then fills
 * the rows back in the model, provided the generation is still its own. m_folder first holds the
 * requested path and takes the real one once the listing arrives.
 */
#include "core/platform/folder_entries_model.h"

#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>
#include <algorithm>
#include <numeric>

namespace {

// A name as it sorts: lower case without accents ("Álbum" beside "album", not after "zoo").
QString sortKey(const QString &name)
{
    // Form D splits an accented letter into its base and a mark, so "ñ" becomes "n" plus a tilde
    // and the loop drops the tilde.
    const QString decomposed = name.toLower().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!c.isMark())
            key.append(c);
    return key;
}

// Runs of digits compare by their value, the rest character by character.
int naturalCompare(const QString &a, const QString &b)
{
    // "episodio 2" and "episodio 10" match up to the digits; there the runs have lengths 1 and 2,
    // so the first sorts earlier. No run is turned into a number, so a long one cannot overflow.
    // "a01" and "a1" compare as equal, which leaves the caller to break the tie.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, a longer run is a larger number; equal lengths compare as text.
            QStringView da = QStringView(a).mid(i, ei - i), db = QStringView(b).mid(j, ej - j);
            // One digit is kept, so "00" shrinks to "0" and equals "0" instead of becoming empty.
            while (da.size() > 1 && da.front() == QLatin1Char('0'))
                da = da.mid(1);
            while (db.size() > 1 && db.front() == QLatin1Char('0'))
                db = db.mid(1);
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // One text has run out: the one with less left sorts first, "album" before "album 2".
    return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

} // namespace

FolderEntriesModel::Listing FolderEntriesModel::list(const QString &folder, FilePicker::Kind kind)
{
    Listing out;
    const QFileInfo info(folder);
    out.folder = info.canonicalFilePath();
    if (out.folder.isEmpty()) // gone, or a link that leads nowhere
        out.folder = QDir::cleanPath(info.absoluteFilePath());
    // Read permission on a folder gives only the names; reaching the entries behind them takes
    // execute permission as well. The caller still gets the path, with readable left false.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return out;
    out.readable = true;

    QStringList extensions = FilePicker::extensions(kind);
    // Without Hidden the dot-names stay out; without System so do links that lead nowhere
    // (a link to itself included), sockets and devices. isDir() and isFile() follow a link.
    QDirIterator it(out.folder, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        if (entry.isDir())
            out.entries.append({entry.fileName(), entry.filePath(), true});
        else if (kind != FilePicker::Folder && entry.isFile() && extensions.contains(entry.suffix().toLower()))
            out.entries.append({entry.fileName(), entry.filePath(), false});
    }

    // Folders first; names as people sort them ("Episodio 2" before "Episodio 10").
    QList<QString> keys;
    keys.reserve(out.entries.size());
    for (const Entry &e : std::as_const(out.entries))
        keys.append(sortKey(e.name));
    // Indices are sorted instead of entries, so keys[a] and out.entries[a] keep belonging together
    // during the sort.
    QList<int> order(out.entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (out.entries[a].isFolder != out.entries[b].isFolder)
            return out.entries[a].isFolder;
        const int byKey = naturalCompare(keys[a], keys[b]);
        // Names with equal keys, such as "Album" and "album", fall back to the raw name, so their
        // order does not depend on the order the disk returns.
        return byKey != 0 ? byKey < 0 : out.entries[a].name < out.entries[b].name;
    });
    QList<Entry> sorted;
    sorted.reserve(order.size());
    for (int i : std::as_const(order))
        sorted.append(std::move(out.entries[i]));
    out.entries = std::move(sorted);
    return out;
}

FolderEntriesModel::FolderEntriesModel(QObject *parent) : QAbstractListModel(parent) {}

void FolderEntriesModel::setKind(FilePicker::Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit kindChanged();
    if (!m_folder.isEmpty())
        startListing(m_folder, {});
}

bool FolderEntriesModel::canGoUp() const { return !m_folder.isEmpty() && !QDir(m_folder).isRoot(); }

void FolderEntriesModel::open(const QString &folder)
{
    // QDir::filePath keeps an absolute path as it is.
    startListing(QDir::cleanPath(QDir::home().filePath(folder)), {});
}

bool FolderEntriesModel::goUp()
{
    if (!canGoUp())
        return false;
    // From "/home/ana/Videos" this lists "/home/ana" and passes the old path along, so that the
    // row of "Videos" can be found.
    startListing(QFileInfo(m_folder).absolutePath(), m_folder);
    return true;
}

void FolderEntriesModel::startListing(QString folder, QString cameFrom)
{
    // A listing still under way holds a smaller number and is dropped when it arrives.
    const quint64 generation = ++m_generation;
    beginResetModel();
    m_entries.clear();
    endResetModel();
    m_loading = true;
    m_unreadable = false;
    m_cameFromRow = -1;
    if (folder != m_folder) {
        m_folder = folder;
        emit folderChanged();
    }
    emit listingChanged();
    runDetached(listInBackground(generation, std::move(folder), m_kind, std::move(cameFrom)));
}

QCoro::Task<void> FolderEntriesModel::listInBackground(quint64 generation, QString folder, FilePicker::Kind kind,
                                                       QString cameFrom)
{
    // The model may be destroyed while the worker runs. The pointer has to be tested before
    // m_generation, which is itself a member of the model.
    QPointer<FolderEntriesModel> self(this);
    Listing listing = co_await QtConcurrent::run(&FolderEntriesModel::list, folder, kind);
    if (!self || generation != m_generation)
        co_return; // another folder was asked for meanwhile
    beginResetModel();
    m_entries = std::move(listing.entries);
    endResetModel();
    m_loading = false;
    m_unreadable = !listing.readable;
    // Empty unless goUp() started the listing, and then the search below is skipped.
    const QString leftName = QFileInfo(cameFrom).fileName();
    m_cameFromRow = -1;
    for (int i = 0; i < m_entries.size() && !leftName.isEmpty(); ++i) {
        if (m_entries[i].isFolder && m_entries[i].name == leftName) {
            m_cameFromRow = i;
            break;
        }
    }
    // Differs when the requested path went through a link; goUp() then climbs from the real
    // location.
    if (listing.folder != m_folder) {
        m_folder = listing.folder;
        emit folderChanged();
    }
    // Emitted last, so that views reading the count, the loading state and the row to focus see
    // values of the same listing.
    emit listingChanged();
}

int FolderEntriesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant FolderEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Entry &e = m_entries[index.row()];
    switch (role) {
    case NameRole: return e.name;
    case PathRole: return e.path;
    case IsFolderRole: return e.isFolder;
    default: return {};
    }
}

QHash<int, QByteArray> FolderEntriesModel::roleNames() const
{
    return {{NameRole, "name"}, {PathRole, "path"}, {IsFolderRole, "isFolder"}};
}
