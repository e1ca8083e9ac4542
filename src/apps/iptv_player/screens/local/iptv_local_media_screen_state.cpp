/*
 * Keeps the list of opened local files and folders in step across memory, the view's model and the
 * stored preferences, and leads each pick or history row to a viewer. The pick methods start
 * detached coroutines that wait for the picker; a file is then recorded and its viewer pushed,
 * while a folder is scanned first and recorded only when it holds pictures. A history row goes
 * through _openFile too, where a slideshow entry has its folder scanned again. The object may be
 * destroyed during a wait, so each coroutine checks a QPointer before it touches members.
 */
#include "apps/iptv_player/screens/local/iptv_local_media_screen_state.h"

#include "apps/iptv_player/providers/stored_lists.h"
#include "apps/iptv_player/screens/local/local_folder_scanner.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/preference_keys.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/detached_task.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

IptvLocalMediaScreenState::IptvLocalMediaScreenState(QObject *parent) : QObject(parent)
{
    _loadRecentFiles();
}

void IptvLocalMediaScreenState::setLoading(bool loading)
{
    // An unchanged value raises no signal, so callers may set the flag without knowing its state.
    if (_isLoading == loading)
        return;
    _isLoading = loading;
    emit isLoadingChanged();
}

// Has to run after each change of _recentFiles, because nothing else here passes the list on to
// the model.
void IptvLocalMediaScreenState::showHistory() { m_model.setEntries(_recentFiles); }

void IptvLocalMediaScreenState::showRedNotice(const QString &text)
{
    SnackBarService::instance()->show(text, SnackBarService::kRed, 4000);
}

void IptvLocalMediaScreenState::_loadRecentFiles()
{
    Preferences &store = Preferences::instance();
    const QString key = PreferenceKeys::recentLocalFiles;
    // Kept beside its decoded form, because the backup below needs the value as it was stored.
    const QJsonValue raw = store.rawValue(key);
    const RecentLocalFiles::Decoded decoded = RecentLocalFiles::decode(raw);
    for (const QString &error : decoded.errors)
        Log::console(QStringLiteral("Error loading recent files: ") + error);
    if (decoded.damaged()) {
        // The next recording writes a new list over the stored one: keep what could not be read.
        const QString backupKey = StoredLists::keepBackup(store, key, raw);
        if (!backupKey.isEmpty())
            Log::dev(QStringLiteral("Kept the stored value of \"%1\" under \"%2\".").arg(key, backupKey));
    }
    // Errors do not stop the loading: the entries that decoding returned are shown even when the
    // stored value was damaged.
    _recentFiles = decoded.entries;
    showHistory();
    setLoading(false);
}

void IptvLocalMediaScreenState::_saveRecentFile(const QString &path, const QString &name, const QString &type)
{
    const RecentLocalFile entry{path, name, type, m_clock().toString(Qt::ISODateWithMs)};
    _recentFiles = RecentLocalFiles::withOpened(_recentFiles, entry);
    showHistory();
    // A failed write is only logged; the entry stays in the list in memory and on screen.
    if (!Preferences::instance().setString(PreferenceKeys::recentLocalFiles, RecentLocalFiles::encode(_recentFiles)))
        Log::console(QStringLiteral("Error saving recent file: the preferences file cannot be written"));
}

void IptvLocalMediaScreenState::_clearRecentFiles()
{
    // The stored list goes first. If that fails, the history stays in memory and on screen, so the
    // view does not look cleared while the old list is still stored.
    if (!Preferences::instance().remove(PreferenceKeys::recentLocalFiles)) {
        Log::console(QStringLiteral("Error clearing recent files: the preferences file cannot be written"));
        return;
    }
    _recentFiles.clear();
    showHistory();
}

QCoro::Task<> IptvLocalMediaScreenState::_pickFile(FilePicker::Kind kind, QString type)
{
    // Taken before the wait: afterwards this object may be gone, and only the QPointer can tell.
    QPointer<IptvLocalMediaScreenState> self(this);
    const FilePicker::Answer picked = co_await FilePicker::instance()->pick(kind);
    if (!picked.error.isEmpty()) {
        Log::console(QStringLiteral("Error picking file: ") + picked.error);
        if (self)
            showRedNotice(kPickerFailure + picked.error);
        co_return;
    }
    if (picked.cancelled() || !self)
        co_return;
    _openFile(picked.path, QFileInfo(picked.path).fileName(), type);
}

// A type not listed falls through to the video player, which is also how "video" gets there.
// _openFile handles slideshows before it asks here.
QUrl IptvLocalMediaScreenState::viewerFor(const QString &type)
{
    if (type == QLatin1String("image"))
        return QmlModules::localImageScreen();
    if (type == QLatin1String("audio"))
        return QmlModules::localAudioScreen();
    if (type == kSlideshowType)
        return QmlModules::localSlideshowScreen();
    return QmlModules::localPlayerScreen();
}

void IptvLocalMediaScreenState::_openFile(const QString &path, const QString &name, const QString &type)
{
    // Opened again, an entry moves to the top with a new time.
    _saveRecentFile(path, name, type);
    if (type == kSlideshowType) {
        QString folderName = name;
        // The history name carries the folder prefix; it is cut out because the slideshow's
        // counterText() puts its own label before the name.
        if (const qsizetype at = folderName.indexOf(RecentLocalFiles::kFolderPrefix); at >= 0)
            folderName.remove(at, RecentLocalFiles::kFolderPrefix.size());
        // The coroutine takes its strings by value, so they outlive the references this method was
        // given.
        runDetached(_rescanAndPlaySlideshow(path, folderName));
        return;
    }
    Navigator::navigatorKey()->push(viewerFor(type), {{QStringLiteral("path"), path}, {QStringLiteral("name"), name}});
}

void IptvLocalMediaScreenState::pushSlideshow(const QStringList &paths, const QString &folderName)
{
    Navigator::navigatorKey()->push(QmlModules::localSlideshowScreen(),
                                    {{QStringLiteral("imagePaths"), paths}, {QStringLiteral("folderName"), folderName}});
}

QCoro::Task<> IptvLocalMediaScreenState::_pickFolderAndPlaySlideshow()
{
    QPointer<IptvLocalMediaScreenState> self(this);
    const FilePicker::Answer picked = co_await FilePicker::instance()->pick(FilePicker::Folder);
    if (!picked.error.isEmpty()) {
        Log::console(QStringLiteral("Error scanning directory: ") + picked.error);
        if (self) {
            setLoading(false);
            showRedNotice(kScanFailure + picked.error);
        }
        co_return;
    }
    if (picked.cancelled() || !self)
        co_return;
    // A trailing "/" would leave the folder without a name.
    const QString folder = QDir::cleanPath(picked.path);
    // Set only once a folder is known, so a cancelled picker brings no loading state.
    setLoading(true);
    // The listing runs on a worker: a folder of thousands of entries never stalls the screen.
    const QStringList paths = co_await LocalFolderScanner::scanInBackground(folder);
    if (!self)
        co_return;
    setLoading(false);
    if (paths.isEmpty()) {
        emit emptyFolderFound(); // nothing is recorded
        co_return;
    }
    // "/pictures/Trip/" was cleaned to "/pictures/Trip"; its last "/" is at 9, so the name starts
    // at 10: "Trip". Without any "/" the index is -1 and the whole text is the name.
    const QString folderName = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    _saveRecentFile(folder, RecentLocalFiles::kFolderPrefix + folderName, kSlideshowType);
    pushSlideshow(paths, folderName);
}

QCoro::Task<> IptvLocalMediaScreenState::_rescanAndPlaySlideshow(QString folderPath, QString folderName)
{
    QPointer<IptvLocalMediaScreenState> self(this);
    const QStringList paths = co_await LocalFolderScanner::scanInBackground(folderPath);
    if (!self)
        co_return;
    if (paths.isEmpty()) {
        // The entry stays on top of the history: opening it recorded it.
        showRedNotice(kFolderEmptied);
        co_return;
    }
    pushSlideshow(paths, folderName);
}

void IptvLocalMediaScreenState::pickVideo() { runDetached(_pickFile(FilePicker::Video, QStringLiteral("video"))); }
void IptvLocalMediaScreenState::pickMusic() { runDetached(_pickFile(FilePicker::Audio, QStringLiteral("audio"))); }
void IptvLocalMediaScreenState::pickPhoto() { runDetached(_pickFile(FilePicker::Image, QStringLiteral("image"))); }
void IptvLocalMediaScreenState::pickPhotoFolder() { runDetached(_pickFolderAndPlaySlideshow()); }

void IptvLocalMediaScreenState::openRecent(int row)
{
    // The row comes from the view, so one outside the list is ignored rather than read.
    if (row < 0 || row >= _recentFiles.size())
        return;
    const RecentLocalFile entry = _recentFiles[row]; // a copy: recording reorders the list
    _openFile(entry.path, entry.name, entry.type);
}
