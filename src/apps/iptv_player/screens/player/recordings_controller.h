#pragma once
// Home of the recordings and downloads workspace: its tabs, the archived recordings of the
// recordings folder, the scheduled ones, the offline downloads with the listener on the
// download manager, and playing or deleting them behind a confirmation.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/scheduled_recording.h"
#include "apps/iptv_player/screens/player/vod/stored_items_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QList>
#include <QSet>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <optional>

class PlayerScreenShell;

class RecordingsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int recordingsTab READ recordingsTab WRITE setRecordingsTab NOTIFY tabsChanged)
    Q_PROPERTY(int pvrSubTab READ pvrSubTab WRITE setPvrSubTab NOTIFY tabsChanged)
    Q_PROPERTY(bool isListingRecordings READ isListingRecordings NOTIFY listsChanged)
    Q_PROPERTY(StoredItemsModel *archived READ archivedModel CONSTANT)
    Q_PROPERTY(StoredItemsModel *scheduled READ scheduledModel CONSTANT)
    Q_PROPERTY(StoredItemsModel *downloads READ downloadsModel CONSTANT)
    // The confirmation in progress: its title, text and the two actions (empty when none).
    Q_PROPERTY(QVariantMap confirmation READ confirmation NOTIFY confirmationChanged)

public:
    explicit RecordingsController(PlayerScreenShell &shell, QObject *parent = nullptr);
    // The screen goes: the progress listener ends.
    void dispose();

    // The screen's start: the download list follows the manager's progress stream.
    void subscribeToDownloads();
    // Reads the finished downloads again; the screen rebuilds with them.
    QCoro::Task<void> _loadDownloadedChannels();
    const QList<IptvChannelModel> &downloadedChannels() const { return _downloadedChannels; }

    int recordingsTab() const { return _recordingsTab; }
    void setRecordingsTab(int tab);
    int pvrSubTab() const { return _pvrSubTab; }
    void setPvrSubTab(int tab);
    bool isListingRecordings() const { return m_listing && !m_listedOnce; }

    // The lists, filtered by the screen's search text.
    void setFilter(const QString &query);
    // Lists the recordings folder again (entering the tab, a recording starting or ending, a
    // delete, a new folder, a change in it, and each second while a recording writes there).
    Q_INVOKABLE void refreshArchived();
    void refreshScheduled();

    // Row actions.
    Q_INVOKABLE void playRecording(int row);
    Q_INVOKABLE void askDeleteRecording(int row);
    Q_INVOKABLE void askCancelSchedule(int row);
    Q_INVOKABLE void playDownload(int row);
    Q_INVOKABLE void askDeleteDownload(int row);
    Q_INVOKABLE void answerConfirmation(bool confirmed);

    // One listing of the recordings folder, made on a worker.
    struct Listing
    {
        QList<QVariantMap> rows; // recordingRow of each file, in the folder's order
        QString error;
    };

    // Texts shared with the views.
    static bool isScheduleLive(const ScheduledRecording &s, bool recorderRecording, const QString &recorderChannel);
    static QVariantMap recordingRow(const QString &path);
    static QVariantMap downloadRow(const IptvChannelModel &download);

    StoredItemsModel *archivedModel() const { return m_archived; }
    StoredItemsModel *scheduledModel() const { return m_scheduled; }
    StoredItemsModel *downloadsModel() const { return m_downloads; }
    QVariantMap confirmation() const { return m_confirmation; }

    void publish();

signals:
    void tabsChanged();
    void listsChanged();
    void confirmationChanged();

private:
    QCoro::Task<void> playDownloadTask(IptvChannelModel download);
    void onDownloadProgress();
    void applyFilter();
    void watchRecordingsFolder(const QString &folder);
    void onFolderListed();
    void refreshWhileRecording();
    void ask(const QString &title, const QString &text, const QString &cancel, const QString &confirm,
             std::function<void()> onConfirmed);

    PlayerScreenShell &m_shell;
    int _recordingsTab = 0;
    int _pvrSubTab = 0;
    QList<IptvChannelModel> _downloadedChannels;
    QMetaObject::Connection _downloadProgressSubscription;
    int m_runningDownloads = 0;           // entries of the progress table below 1.0
    QSet<QString> m_finishedDownloads;    // entries seen at 1.0

    QString m_lowerFilter;
    QList<QVariantMap> m_recordingRows;
    QFutureWatcher<Listing> m_listingWatcher;
    bool m_listing = false;
    bool m_listAgain = false;
    bool m_listedOnce = false;
    QFileSystemWatcher m_watcher;
    QTimer m_whileRecording;
    QList<ScheduledRecording> m_schedules;

    StoredItemsModel *m_archived = nullptr;
    StoredItemsModel *m_scheduled = nullptr;
    StoredItemsModel *m_downloads = nullptr;

    QVariantMap m_confirmation;
    std::function<void()> m_onConfirmed;
    int m_publishedTab = -1;
    int m_publishedSubTab = -1;
};
