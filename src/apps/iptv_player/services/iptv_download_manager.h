#pragma once
// Downloads on-demand titles to disk for offline viewing, several at a time, and keeps
// "downloads_metadata.json" listing the finished ones.
//
// Each running download has its own token: a cancel followed by a new start of the same
// address never lets the old transfer touch the new one's progress. Every way a download
// ends (done, failed, cancelled) removes its client. Only http and https are fetched, for
// the start address and every redirect hop. A body that ends before its Content-Length is
// a failure (the partial file is removed, nothing is listed). The metadata file is only
// ever rewritten whole through QSaveFile, and one that cannot be read is moved aside
// instead of being overwritten.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "core/net/redirect_follower.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QCoro/QCoroTask>
#include <functional>
#include <map>
#include <memory>

class IptvDownloadManager : public QObject
{
    Q_OBJECT
public:
    using ProgressTable = QMap<QString, double>; // stream URL → 0.0 … 1.0

    static IptvDownloadManager &instance();

    ProgressTable progress() const { return _progress; }
    bool isDownloading(const QString &streamUrl) const;

    // True once the transfer has started (it goes on in the background); false when the
    // address is already downloading or the start failed.
    QCoro::Task<bool> startDownload(IptvChannelModel title);
    void cancelDownload(const QString &streamUrl);
    void deleteDownload(const QString &path);
    QList<IptvChannelModel> getDownloadedChannels() const;

    // "iptv_downloads" in the documents folder unless set; created when missing. Empty on failure.
    QString downloadsFolder() const;
    void setDownloadsFolder(const QString &folder) { m_folderOverride = folder; }
    // Milliseconds since the epoch, for file names.
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

    // The file a title downloads to, started at `startMs`.
    static QString fileNameFor(const IptvChannelModel &title, qint64 startMs);
    static QString safeName(const QString &name);
    static QString extensionFor(const QString &streamUrl);
    static QString metadataFileName() { return QStringLiteral("downloads_metadata.json"); }

    // Chunk progress is published at most this often (state changes are published at once).
    static constexpr int kProgressIntervalMs = 100;

signals:
    // The progress stream: every event carries the whole table.
    void progressStream(const IptvDownloadManager::ProgressTable &progress);

private:
    struct Download
    {
        quint64 id = 0;
        IptvChannelModel title;
        QString path;     // final name
        QString partPath; // written while the body arrives, renamed at the end
        RedirectFollower::ReplyPtr reply;
        QFile file;
        qint64 expected = 0;
        qint64 received = 0;
    };

    IptvDownloadManager();
    void onBodyData(quint64 id);
    void onBodyEnd(quint64 id);
    void failCopy(quint64 id, const QString &error);
    std::unique_ptr<Download> takeClient(quint64 id);
    bool ownsUrl(quint64 id, const QString &url) const;
    void removeProgress(const QString &url);
    void publish();
    void publishThrottled();
    void _saveMetadata(const IptvChannelModel &title, const QString &filePath);
    // Reads the metadata file; false with the reason when it exists but cannot be used.
    bool readMetadata(QList<IptvChannelModel> *entries, QString *error) const;
    bool writeMetadata(const QList<IptvChannelModel> &entries, QString *error);
    bool moveUnreadableMetadataAside(QString *error);
    QString metadataPath() const;

    ProgressTable _progress;
    std::map<quint64, std::unique_ptr<Download>> _clients; // by download token
    QHash<QString, quint64> m_currentByUrl;                // stream URL → its running download
    quint64 m_nextId = 0;
    QString m_folderOverride;
    std::function<qint64()> m_now;
    QElapsedTimer m_sinceLastPublish;
    QTimer m_publishTimer;
};

