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
//
// An HLS title (a playlist address or content type, or a body that starts as a playlist) is
// downloaded whole: the first variant's segments in order into one ".ts" file, progress by
// segments. What cannot become one playable file is refused before the start answers: a live
// playlist (no end tag), encrypted segments, initialisation sections, byte ranges, segments
// that are not MPEG-TS. A playlist's text is never saved as a title.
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

    // The file a title downloads to, started at `startMs`; an HLS title's is always ".ts".
    static QString fileNameFor(const IptvChannelModel &title, qint64 startMs, bool hls = false);
    static QString safeName(const QString &name);
    static QString extensionFor(const QString &streamUrl);
    static QString metadataFileName() { return QStringLiteral("downloads_metadata.json"); }

    // Chunk progress is published at most this often (state changes are published at once).
    static constexpr int kProgressIntervalMs = 100;
    // An HLS segment that fails (no answer, a cut body, a server error) is tried this many times.
    static constexpr int kSegmentAttempts = 3;
    static constexpr int kSegmentRetryDelayMs = 1000;

signals:
    // The progress stream: every event carries the whole table.
    void progressStream(const IptvDownloadManager::ProgressTable &progress);

private:
    struct Download
    {
        quint64 id = 0;
        IptvChannelModel title;
        qint64 startMs = 0;
        QString path;     // final name
        QString partPath; // written while the body arrives, renamed at the end
        RedirectFollower::ReplyPtr reply;
        QFile file;
        qint64 expected = 0;
        qint64 received = 0;
        bool copying = false;      // the file is open: a cancel removes it
        QList<QUrl> segments;      // HLS: the media playlist's segments, in order
        int nextSegment = 0;       // HLS: the first segment not yet written
        // HLS: the segment or playlist being fetched is dropped when this goes (cancel, failure).
        std::unique_ptr<QObject> requestScope = std::make_unique<QObject>();
    };
    enum class SegmentCopy { Written, Failed, Gone };

    IptvDownloadManager();
    Download *running(quint64 id);
    // Whether the first bytes of a plain answer's body are a playlist's (waits for them).
    QCoro::Task<bool> bodyIsPlaylist(QNetworkReply *reply);
    // Reads the playlist (a master's variant too), refuses what cannot be downloaded, opens the
    // file and writes the first segment; true once the rest copies in the background.
    QCoro::Task<bool> startHls(quint64 id, RedirectFollower::ReplyPtr answer);
    QCoro::Task<void> copyHlsSegments(quint64 id);
    QCoro::Task<SegmentCopy> copySegment(quint64 id, QString *error);
    void onBodyData(quint64 id);
    void onBodyEnd(quint64 id);
    // Closes, renames and lists the finished file.
    void finishDownload(quint64 id);
    void failStart(quint64 id, const QString &error);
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

