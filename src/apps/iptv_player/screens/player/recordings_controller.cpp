/*
 * Keeps three lists (archived recordings, scheduled recordings and downloads) and lets the user
 * filter, play and delete their entries. Signals from the recorder, scheduler, download manager,
 * preferences and a folder watcher trigger refreshes. Each refresh replaces an unfiltered copy of
 * its data, from which applyFilter rebuilds all three models. The recordings folder is read on a
 * worker thread, one listing at a time, and the result is taken over on this object's thread.
 * Deletions and cancellations wait in a single pending confirmation. subscribeToDownloads makes
 * the outside connections and dispose cuts them.
 */
#include "apps/iptv_player/screens/player/recordings_controller.h"

#include "apps/iptv_player/screens/live_guide_summary.h"
#include "apps/iptv_player/screens/player/player_screen_shell.h"
#include "apps/iptv_player/screens/player/vod/recording_file_text.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"
#include "apps/iptv_player/screens/player/vod/vod_progress.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "apps/iptv_player/services/iptv_recording_scheduler.h"
#include "core/preferences.h"
#include "core/utils/detached_task.h"
#include "core/preference_keys.h"
#include "core/utils/iptv_local_proxy.h"

#include "core/log.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QPointer>

namespace {
// The same key under which the settings dialog saves the chosen folder.
const QString kCustomRecordingsPathKey = PreferenceKeys::customRecordingsPath;
}

RecordingsController::RecordingsController(PlayerScreenShell &shell, QObject *parent) : QObject(parent), m_shell(shell)
{
    // These names are the keys of the row maps built further down. Playing and deleting read
    // "path" or "id" back from the model, so a renamed key must change in both places.
    m_archived = new StoredItemsModel({"name", "path", "dateText", "sizeText", "isRecording"}, this);
    m_scheduled = new StoredItemsModel({"id", "programTitle", "channelName", "timeText", "isLive"}, this);
    m_downloads = new StoredItemsModel({"name", "path", "logoUrl", "sizeText"}, this);
    m_whileRecording.setInterval(1000);
    connect(&m_whileRecording, &QTimer::timeout, this, &RecordingsController::refreshWhileRecording);
    // The finished signal is handled on this object's thread, so the rows need no lock.
    connect(&m_listingWatcher, &QFutureWatcher<Listing>::finished, this, &RecordingsController::onFolderListed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &RecordingsController::refreshArchived);
}

// A listing already under way is not cancelled. Its end still reaches onFolderListed, which drops
// the result once the shell is disposed; clearing m_listAgain leaves no follow-up pending.
void RecordingsController::dispose()
{
    QObject::disconnect(_downloadProgressSubscription);
    disconnect(&IptvRecorder::instance(), nullptr, this, nullptr);
    disconnect(&Preferences::instance(), nullptr, this, nullptr);
    disconnect(&IptvRecordingScheduler::instance(), nullptr, this, nullptr);
    m_whileRecording.stop();
    m_listAgain = false;
}

// ---------------------------------------------------------------- downloads

void RecordingsController::subscribeToDownloads()
{
    // Every call adds new connections, so a second call without dispose in between would run each
    // handler twice.
    _downloadProgressSubscription = connect(&IptvDownloadManager::instance(), &IptvDownloadManager::progressStream, this,
                                            &RecordingsController::onDownloadProgress);
    // The archived list follows the recorder and the chosen folder.
    connect(&IptvRecorder::instance(), &IptvRecorder::recordingChanged, this, [this] {
        // While a recording runs, a tick each second lets the list follow the growing file.
        if (IptvRecorder::instance().isRecording())
            m_whileRecording.start();
        else
            m_whileRecording.stop();
        refreshArchived();
        // The scheduled rows need this too, because their live mark depends on what the recorder
        // is doing.
        refreshScheduled();
    });
    // The scheduled list follows the scheduler (a schedule added, started, ended or removed).
    connect(&IptvRecordingScheduler::instance(), &IptvRecordingScheduler::changed, this, &RecordingsController::refreshScheduled);
    connect(&Preferences::instance(), &Preferences::changed, this, [this](const QString &key) {
        if (key == kCustomRecordingsPathKey)
            refreshArchived();
    });
    // Sets the starting point for onDownloadProgress: downloads that had finished before
    // subscribing are noted now, so the first event does not take them for newly ended ones.
    m_runningDownloads = 0;
    const IptvDownloadManager::ProgressTable table = IptvDownloadManager::instance().progress();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() >= 1.0)
            m_finishedDownloads.insert(it.key());
        else
            ++m_runningDownloads;
    }
}

void RecordingsController::onDownloadProgress()
{
    if (m_shell.isDisposed())
        return;
    // The list is read again only when a download ends (it reaches 1.0, or leaves the table
    // when it fails or is cancelled); every event still refreshes the percentages shown.
    const IptvDownloadManager::ProgressTable table = IptvDownloadManager::instance().progress();
    QSet<QString> finished;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() >= 1.0)
            finished.insert(it.key());
    }
    // Counted before the next statement, since subtract() there shrinks the set in place. With
    // three entries and one at 1.0, two are running.
    const int running = int(table.size() - finished.size());
    // Two tests, because either alone misses a case. A failed download leaves the table and only
    // lowers the count; if one finishes just as another starts, the count stays at 2 but a new
    // finished key appears.
    const bool ended = running < m_runningDownloads || !finished.subtract(m_finishedDownloads).isEmpty();
    m_runningDownloads = running;
    // Goes through the table again because the local set may have lost its known keys above.
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() >= 1.0)
            m_finishedDownloads.insert(it.key());
    }
    // The reload ends in a rebuild of its own, so the direct rebuild is needed only in the other
    // case.
    if (ended)
        runDetached(_loadDownloadedChannels());
    else
        m_shell.rebuild();
}

QCoro::Task<void> RecordingsController::_loadDownloadedChannels()
{
    QList<IptvChannelModel> downloads = IptvDownloadManager::instance().getDownloadedChannels();
    if (m_shell.isDisposed())
        co_return;
    // The list is replaced as a whole, so references into it do not survive a reload.
    _downloadedChannels = std::move(downloads);
    applyFilter();
    m_shell.rebuild();
}

// For a download, streamUrl holds the path of the local file, which also identifies the row. The
// row is built anew on every applyFilter, so the size text is asked for again each time.
QVariantMap RecordingsController::downloadRow(const IptvChannelModel &download)
{
    return {{QStringLiteral("name"), download.name},
            {QStringLiteral("path"), download.streamUrl},
            {QStringLiteral("logoUrl"), download.logoUrlText()},
            {QStringLiteral("sizeText"), RecordingFileText::fileSizeText(download.streamUrl)}};
}

void RecordingsController::playDownload(int row)
{
    if (row < 0 || row >= m_downloads->count() || m_shell.isDisposed())
        return;
    // The row counts within the filtered model, not within _downloadedChannels. With a filter on,
    // row 0 may be the fifth download, so the path is used to find the entry.
    const QString path = m_downloads->get(row).value(QStringLiteral("path")).toString();
    for (const IptvChannelModel &d : std::as_const(_downloadedChannels)) {
        if (d.streamUrl == path) {
            // The task takes the channel by value and so keeps no reference into the list.
            runDetached(playDownloadTask(d));
            return;
        }
    }
}

QCoro::Task<void> RecordingsController::playDownloadTask(IptvChannelModel download)
{
    // The proxy serves the file; its start stops whatever it served, and a cast relayed through
    // it ends (the casting controller follows the proxy's aboutToStart).
    IptvLocalProxy &proxy = IptvLocalProxy::_instance();
    proxy.start(QString());
    IptvChannelModel item;
    item.name = download.name;
    item.streamUrl = proxy.fileUrl(download.streamUrl);
    item.category = download.category;
    item.type = download.type;
    // The player keeps a download's resume point under its file path, however it plays it.
    m_shell.startChannel(item, {.freshTracks = true,
                                .startSeconds = VodProgress::storedSeconds(Preferences::instance(), download.streamUrl),
                                .openVodPlayer = true});
    co_return;
}

void RecordingsController::askDeleteDownload(int row)
{
    if (row < 0 || row >= m_downloads->count())
        return;
    // The path is captured instead of the row number: the model can be rebuilt while the question
    // is open, and row 2 might then be another file.
    const QString path = m_downloads->get(row).value(QStringLiteral("path")).toString();
    ask(QStringLiteral("Eliminar Descarga"), QStringLiteral("¿Estás seguro de que quieres borrar este video descargado?"),
        QStringLiteral("Cancelar"), QStringLiteral("Borrar"), [this, path] {
            IptvDownloadManager::instance().deleteDownload(path);
            runDetached(_loadDownloadedChannels());
        });
}

// ---------------------------------------------------------------- archived recordings

QVariantMap RecordingsController::recordingRow(const QString &path)
{
    // Called on the worker thread, so it must stay free of members. The "isRecording" key is
    // missing on purpose: applyFilter adds it, as it can change without a new listing.
    return {{QStringLiteral("name"), RecordingFileText::displayName(path)},
            {QStringLiteral("path"), path},
            {QStringLiteral("dateText"), RecordingFileText::dateText(path)},
            {QStringLiteral("sizeText"), RecordingFileText::fileSizeText(path)}};
}

namespace {
// The worker's part: list the folder and measure each file (plain values in and out).
RecordingsController::Listing listFolder(const QString &folder)
{
    RecordingsController::Listing out;
    for (const QString &path : IptvRecorder::listRecordingFiles(folder, &out.error))
        out.rows.append(RecordingsController::recordingRow(path));
    return out;
}
} // namespace

void RecordingsController::refreshArchived()
{
    if (m_shell.isDisposed())
        return;
    // One listing at a time; asks that come meanwhile make one more when it ends.
    if (m_listing) {
        // However many asks arrive during a listing, they add up to one more: three calls set the
        // same flag and lead to a single further run.
        m_listAgain = true;
        return;
    }
    QString error;
    const QString folder = IptvRecorder::instance().recordingsFolder(&error);
    m_listing = true;
    m_listAgain = false;
    emit listsChanged();
    // The watch is set before the worker starts, so a file appearing during the listing leads to
    // another one instead of being missed.
    watchRecordingsFolder(folder);
    m_listingWatcher.setFuture(QtConcurrent::run(listFolder, folder));
}

void RecordingsController::onFolderListed()
{
    // Must be cleared before the refreshArchived call below, which would otherwise only set
    // m_listAgain again and start nothing.
    m_listing = false;
    if (m_shell.isDisposed())
        return;
    Listing listing = m_listingWatcher.result();
    // An error is only logged; the rows that came with it, possibly none, still replace the old
    // ones.
    if (!listing.error.isEmpty())
        Log::console(QStringLiteral("[IPTV Recorder] Error listing recordings: ") + listing.error);
    m_recordingRows = std::move(listing.rows);
    m_listedOnce = true;
    applyFilter();
    // The finished rows are already published here, so the view has them while the next listing
    // runs.
    if (m_listAgain)
        refreshArchived();
}

void RecordingsController::refreshWhileRecording()
{
    // The list grows while it is in sight; elsewhere the next visit lists it anyway.
    if (m_shell.currentMode() == QLatin1String("Grabaciones") && _recordingsTab == 0 && _pvrSubTab == 0)
        refreshArchived();
}

void RecordingsController::watchRecordingsFolder(const QString &folder)
{
    // An empty folder leaves the present watch as it is. If addPath fails, for instance because
    // the folder does not exist yet, the watched list stays empty and the next refresh tries
    // again.
    const QStringList watched = m_watcher.directories();
    if (watched == QStringList{folder} || folder.isEmpty())
        return;
    // Qt prints a warning when removePaths gets an empty list.
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_watcher.addPath(folder);
}

void RecordingsController::playRecording(int row)
{
    if (row < 0 || row >= m_archived->count() || m_shell.isDisposed())
        return;
    const QVariantMap r = m_archived->get(row);
    IptvChannelModel item;
    item.name = r.value(QStringLiteral("name")).toString();
    item.streamUrl = r.value(QStringLiteral("path")).toString();
    item.category = QStringLiteral("Grabaciones");
    item.type = IptvChannelModel::kTypeLive;
    // A recording starts from the beginning; unlike a download, no stored position is looked up.
    m_shell.startChannel(item, {.startSeconds = 0, .openVodPlayer = true});
}

void RecordingsController::askDeleteRecording(int row)
{
    if (row < 0 || row >= m_archived->count())
        return;
    // Held by path for the same reason as in askDeleteDownload: rows can shift before the answer
    // comes.
    const QString path = m_archived->get(row).value(QStringLiteral("path")).toString();
    ask(QStringLiteral("Eliminar Grabación"), QStringLiteral("¿Estás seguro de que quieres borrar esta grabación local?"),
        QStringLiteral("Cancelar"), QStringLiteral("Borrar"), [this, path] {
            IptvRecorder::instance().deleteRecording(path);
            refreshArchived();
        });
}

// ---------------------------------------------------------------- scheduled recordings

bool RecordingsController::isScheduleLive(const ScheduledRecording &s, bool recorderRecording, const QString &recorderChannel)
{
    // The started flag alone is not enough. A started schedule for channel A is not live while the
    // recorder is idle or busy with channel B.
    return s.isRecordingStarted && recorderRecording && recorderChannel == s.channelName;
}

void RecordingsController::refreshScheduled()
{
    if (m_shell.isDisposed())
        return;
    // A copy is kept so that typing in the filter works without asking the scheduler again.
    m_schedules = IptvRecordingScheduler::instance().schedules();
    applyFilter();
}

void RecordingsController::askCancelSchedule(int row)
{
    if (row < 0 || row >= m_scheduled->count())
        return;
    const QString id = m_scheduled->get(row).value(QStringLiteral("id")).toString();
    // Here the confirming button is itself a cancellation, so the button that backs out is
    // labelled "Volver" to keep the two apart.
    ask(QStringLiteral("Cancelar Programación"),
        QStringLiteral("¿Estás seguro de que quieres cancelar esta grabación programada?"), QStringLiteral("Volver"),
        QStringLiteral("Cancelar Grabación"), [this, id] {
            IptvRecordingScheduler::instance().removeSchedule(id);
            refreshScheduled();
        });
}

// ---------------------------------------------------------------- tabs, filter, confirmations

void RecordingsController::setRecordingsTab(int tab)
{
    if (tab == _recordingsTab)
        return;
    _recordingsTab = tab;
    // Only the recordings tab lists again on entry; the downloads are reloaded when one ends or is
    // deleted.
    if (tab == 0)
        refreshArchived();
    m_shell.rebuild();
}

void RecordingsController::setPvrSubTab(int tab)
{
    if (tab == _pvrSubTab)
        return;
    // Both sub-tabs refresh on entry, since refreshWhileRecording skips the archived list while it
    // is out of sight.
    _pvrSubTab = tab;
    if (tab == 0)
        refreshArchived();
    else
        refreshScheduled();
    m_shell.rebuild();
}

void RecordingsController::setFilter(const QString &query)
{
    // Compared in lower case, so changing "News" to "NEWS" rebuilds nothing.
    const QString lower = query.toLower();
    if (lower == m_lowerFilter)
        return;
    m_lowerFilter = lower;
    applyFilter();
}

// Works from the unfiltered copies, so clearing the filter brings every row back without reading
// the folder again. An empty filter keeps everything.
void RecordingsController::applyFilter()
{
    const auto keep = [this](const QString &text) { return m_lowerFilter.isEmpty() || text.toLower().contains(m_lowerFilter); };
    const IptvRecorder &recorder = IptvRecorder::instance();
    QList<QVariantMap> archived;
    // Each row is copied because a key is added to it; the stored rows stay as the worker
    // delivered them.
    for (QVariantMap row : std::as_const(m_recordingRows)) {
        if (!keep(row.value(QStringLiteral("name")).toString()))
            continue;
        // The file the recorder is still writing is marked (deleting it stops the recording).
        row.insert(QStringLiteral("isRecording"), recorder.isWritingTo(row.value(QStringLiteral("path")).toString()));
        archived.append(std::move(row));
    }
    m_archived->setItems(std::move(archived));

    QList<QVariantMap> scheduled;
    for (const ScheduledRecording &s : std::as_const(m_schedules)) {
        // A schedule stays when either its channel or its programme title matches.
        if (!keep(s.channelName) && !keep(s.programTitle))
            continue;
        scheduled.append({{QStringLiteral("id"), s.id},
                          {QStringLiteral("programTitle"), s.programTitle},
                          {QStringLiteral("channelName"), s.channelName},
                          {QStringLiteral("timeText"), s.channelName + QStringLiteral("  •  ") + RecordingFileText::dayText(s.startTime)
                                                           + QStringLiteral("  •  ") + LiveGuideSummary::formatTime(s.startTime)
                                                           + QStringLiteral(" - ") + LiveGuideSummary::formatTime(s.endTime)},
                          {QStringLiteral("isLive"), isScheduleLive(s, recorder.isRecording(), recorder.currentChannelName())}});
    }
    m_scheduled->setItems(std::move(scheduled));

    QList<QVariantMap> downloads;
    for (const IptvChannelModel &d : std::as_const(_downloadedChannels)) {
        if (keep(d.name))
            downloads.append(downloadRow(d));
    }
    m_downloads->setItems(std::move(downloads));
    // Sent once, after all three models are filled, so a listener never sees new rows in one list
    // beside old ones in another.
    emit listsChanged();
}

// There is room for one question only: a new one replaces a pending question together with its
// action.
void RecordingsController::ask(const QString &title, const QString &text, const QString &cancel, const QString &confirm,
                               std::function<void()> onConfirmed)
{
    m_confirmation = {{QStringLiteral("title"), title},
                      {QStringLiteral("text"), text},
                      {QStringLiteral("cancel"), cancel},
                      {QStringLiteral("confirm"), confirm}};
    m_onConfirmed = std::move(onConfirmed);
    emit confirmationChanged();
}

void RecordingsController::answerConfirmation(bool confirmed)
{
    // An empty map means that no question is open, so a second answer to the same dialog is
    // ignored.
    if (m_confirmation.isEmpty())
        return;
    m_confirmation.clear();
    // The action is moved out before the signal and the call, so it can run once at most, and a
    // new question asked from either place is not overwritten.
    const auto action = std::exchange(m_onConfirmed, nullptr);
    emit confirmationChanged();
    // Any answer but the confirming one, closing the dialog too, does nothing.
    if (confirmed && action && !m_shell.isDisposed())
        action();
}

// The tab setters emit no signal of their own; the change is announced here, by comparison with
// the values last published.
void RecordingsController::publish()
{
    // exchange stores the new value and returns the old one: with 0 published and tab 1 chosen it
    // compares 0 with 1 and reports a move, and the next call finds 1 on both sides. Both
    // comparisons have their own statement so that the || below cannot skip the second update.
    const bool tabMoved = std::exchange(m_publishedTab, _recordingsTab) != _recordingsTab;
    const bool subTabMoved = std::exchange(m_publishedSubTab, _pvrSubTab) != _pvrSubTab;
    if (tabMoved || subTabMoved)
        emit tabsChanged();
}

