#include "apps/iptv_player/services/iptv_download_manager.h"

#include "apps/iptv_player/services/hls_fetch.h"
#include "core/log.h"
#include "core/url_redaction.h"
#include "core/utils/detached_task.h"
#include "core/utils/iptv_proxy_request.h"
#include "core/utils/signal_wake.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QCoro/QCoroTimer>

namespace {

const QString kTag = QStringLiteral("[IPTV Download Manager] ");
constexpr int kRequestTimeoutMs = 15000;
constexpr double kLastChunkProgress = 0.999;
// Enough of a body's start to tell a playlist ("#EXTM3U" after a byte-order mark or blanks).
constexpr qint64 kPlaylistSniffBytes = 16;

void logLine(const QString &text) { Log::console(kTag + text); }

// MPEG-TS packets are 188 bytes, each opened by the sync byte 0x47.
bool startsLikeMpegTs(const QByteArray &bytes)
{
    constexpr qsizetype kPacket = 188;
    if (bytes.isEmpty() || bytes.at(0) != 0x47)
        return false;
    return bytes.size() <= kPacket || bytes.at(kPacket) == 0x47;
}

} // namespace

IptvDownloadManager::IptvDownloadManager()
{
    m_publishTimer.setSingleShot(true);
    connect(&m_publishTimer, &QTimer::timeout, this, &IptvDownloadManager::publish);
}

IptvDownloadManager &IptvDownloadManager::instance()
{
    static IptvDownloadManager *manager = new IptvDownloadManager();
    return *manager;
}

// ---- names and folders --------------------------------------------------------------

QString IptvDownloadManager::safeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool asciiAlnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (asciiAlnum || u == '_' || u == '-' || c.isSpace())
            out.append(u == ' ' ? QChar('_') : c);
    }
    return out;
}

QString IptvDownloadManager::extensionFor(const QString &streamUrl)
{
    if (streamUrl.contains(QLatin1String(".mkv")))
        return QStringLiteral("mkv");
    if (streamUrl.contains(QLatin1String(".ts")))
        return QStringLiteral("ts");
    return QStringLiteral("mp4");
}

QString IptvDownloadManager::fileNameFor(const IptvChannelModel &title, qint64 startMs, bool hls)
{
    const QString extension = hls ? QStringLiteral("ts") : extensionFor(title.streamUrl);
    return safeName(title.name) + QLatin1Char('_') + QString::number(startMs) + QLatin1Char('.') + extension;
}

QString IptvDownloadManager::downloadsFolder() const
{
    const QString folder = !m_folderOverride.isEmpty()
                               ? m_folderOverride
                               : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                     + QStringLiteral("/iptv_downloads");
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

QString IptvDownloadManager::metadataPath() const
{
    const QString folder = downloadsFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + metadataFileName();
}

// ---- progress -----------------------------------------------------------------------

bool IptvDownloadManager::isDownloading(const QString &streamUrl) const
{
    const auto it = _progress.constFind(streamUrl);
    return it != _progress.cend() && *it < 1.0;
}

void IptvDownloadManager::publish()
{
    m_publishTimer.stop();
    m_sinceLastPublish.start();
    emit progressStream(_progress);
}

void IptvDownloadManager::publishThrottled()
{
    if (!m_sinceLastPublish.isValid() || m_sinceLastPublish.elapsed() >= kProgressIntervalMs) {
        publish();
        return;
    }
    if (!m_publishTimer.isActive())
        m_publishTimer.start(int(qMax<qint64>(1, kProgressIntervalMs - m_sinceLastPublish.elapsed())));
}

void IptvDownloadManager::removeProgress(const QString &url)
{
    _progress.remove(url);
    publish();
}

bool IptvDownloadManager::ownsUrl(quint64 id, const QString &url) const
{
    return m_currentByUrl.value(url, 0) == id;
}

std::unique_ptr<IptvDownloadManager::Download> IptvDownloadManager::takeClient(quint64 id)
{
    auto it = _clients.find(id);
    if (it == _clients.end())
        return nullptr;
    std::unique_ptr<Download> d = std::move(it->second);
    _clients.erase(it);
    if (ownsUrl(id, d->title.streamUrl))
        m_currentByUrl.remove(d->title.streamUrl);
    return d;
}

// ---- start, copy, cancel ----------------------------------------------------------------

IptvDownloadManager::Download *IptvDownloadManager::running(quint64 id)
{
    const auto it = _clients.find(id);
    return it == _clients.end() ? nullptr : it->second.get();
}

QCoro::Task<bool> IptvDownloadManager::startDownload(IptvChannelModel title)
{
    const QString url = title.streamUrl;
    if (isDownloading(url))
        co_return false;

    const QString folder = downloadsFolder();
    if (folder.isEmpty()) {
        logLine(QStringLiteral("Error starting download: Cannot create the downloads folder"));
        co_return false;
    }
    const qint64 startMs = m_now ? m_now() : QDateTime::currentMSecsSinceEpoch();
    auto download = std::make_unique<Download>();
    const quint64 id = ++m_nextId;
    download->id = id;
    download->title = title;
    download->startMs = startMs;
    download->path = folder + QLatin1Char('/') + fileNameFor(title, startMs);
    download->partPath = download->path + QStringLiteral(".part");
    _clients[id] = std::move(download);
    m_currentByUrl.insert(url, id);
    _progress.insert(url, 0.0);
    publish();

    RedirectFollower::Options options;
    options.headersDeadlineMs = kRequestTimeoutMs;
    options.onRedirect = [](int number, int limit, const QUrl &next) {
        logLine(QStringLiteral("Redirecting (%1/%2) to: %3")
                    .arg(number)
                    .arg(limit)
                    .arg(UrlRedaction::redactUrl(next.toString())));
    };
    QPointer<IptvDownloadManager> self(this);
    RedirectFollower::Result result = co_await RedirectFollower::open(QUrl(url), options);
    if (!self)
        co_return false;

    if (!running(id))
        co_return false; // cancelled while connecting; the cancel already cleared its entry

    if (!result.ok()) {
        // A redirect chain that never ends counts as no answer.
        failStart(id, result.errorString == RedirectFollower::tooManyRedirectsError() ? QString() : result.errorString);
        co_return false;
    }
    if (result.status() != 200) {
        failStart(id, {});
        co_return false;
    }

    // A playlist is never saved as the title: it goes the HLS way, whatever its address says.
    const QByteArray contentType = result.reply->rawHeader("content-type");
    bool hls = HlsFetch::isHlsAnswer(QUrl(url), contentType) || HlsFetch::isHlsAnswer(result.reply->url(), contentType);
    if (!hls) {
        hls = co_await bodyIsPlaylist(result.reply.get());
        if (!self)
            co_return false;
        if (!running(id))
            co_return false;
    }
    if (hls)
        co_return co_await startHls(id, std::move(result.reply));

    Download *d = running(id);
    bool lengthOk = false;
    const qint64 length = result.reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthOk);
    d->expected = lengthOk && length > 0 ? length : 0;
    d->file.setFileName(d->partPath);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failStart(id, d->file.errorString());
        co_return false;
    }
    d->copying = true;
    d->reply = std::move(result.reply);
    QNetworkReply *reply = d->reply.get();
    connect(reply, &QNetworkReply::readyRead, this, [this, id] { onBodyData(id); });
    connect(reply, &QNetworkReply::finished, this, [this, id] { onBodyEnd(id); });
    // Bytes (or the whole body) may already be waiting.
    QMetaObject::invokeMethod(this, [this, id] {
        onBodyData(id);
        auto it = _clients.find(id);
        if (it != _clients.end() && it->second->reply && it->second->reply->isFinished())
            onBodyEnd(id);
    }, Qt::QueuedConnection);
    co_return true;
}

QCoro::Task<bool> IptvDownloadManager::bodyIsPlaylist(QNetworkReply *reply)
{
    SignalWake wake(reply, &QNetworkReply::readyRead);
    connect(reply, &QNetworkReply::finished, &wake, [&wake] { wake.notify(); });
    QElapsedTimer waited;
    waited.start();
    // A body that sends nothing for this long is copied as it is; its first bytes are looked at again then.
    while (reply->bytesAvailable() < kPlaylistSniffBytes && !reply->isFinished() && waited.elapsed() < kRequestTimeoutMs)
        co_await wake.next(std::chrono::milliseconds(qMax<qint64>(1, kRequestTimeoutMs - waited.elapsed())));
    co_return HlsFetch::startsLikePlaylist(reply->peek(kPlaylistSniffBytes));
}

QCoro::Task<bool> IptvDownloadManager::startHls(quint64 id, RedirectFollower::ReplyPtr answer)
{
    QPointer<IptvDownloadManager> self(this);
    QByteArray text;
    QString error;
    const bool read = co_await HlsFetch::readWholeBody(answer.get(), &text, &error, HlsFetch::kMaxPlaylistBytes);
    if (!self || !running(id))
        co_return false;
    if (!read) {
        failStart(id, QStringLiteral("Cannot read the HLS playlist: ") + error);
        co_return false;
    }
    HlsPlaylist playlist = readHlsPlaylist(text, answer->url());
    answer.reset();

    for (int depth = 0; playlist.isMaster(); ++depth) {
        if (depth >= HlsFetch::kMaxMasterDepth) {
            failStart(id, QStringLiteral("Too many nested HLS master playlists"));
            co_return false;
        }
        logLine(QStringLiteral("Resolving master playlist variant URL: ") + UrlRedaction::redactUrl(playlist.variantUrl.toString()));
        HttpRequestOptions options;
        options.headers = HttpClient::mediaHeaders();
        options.headersDeadlineMs = kRequestTimeoutMs;
        options.inactivityMs = kRequestTimeoutMs;
        options.maxBodyBytes = HlsFetch::kMaxPlaylistBytes;
        options.abortWhenGone = running(id)->requestScope.get();
        const HttpResponse variant = co_await HttpClient::fetch(playlist.variantUrl, std::move(options));
        if (!self || !running(id))
            co_return false;
        if (!variant.completed() || variant.status != 200) {
            failStart(id, QStringLiteral("Cannot read the HLS variant playlist: ")
                              + (variant.completed() ? QStringLiteral("status %1").arg(variant.status)
                                                     : UrlRedaction::redactText(variant.errorString)));
            co_return false;
        }
        playlist = readHlsPlaylist(variant.body, variant.finalUrl);
    }

    if (!playlist.endList) {
        failStart(id, QStringLiteral("Live HLS streams (no #EXT-X-ENDLIST) cannot be downloaded"));
        co_return false;
    }
    if (const QString unsupported = HlsFetch::unsupportedReason(playlist); !unsupported.isEmpty()) {
        failStart(id, unsupported + QStringLiteral(" cannot be downloaded"));
        co_return false;
    }
    if (playlist.segments.isEmpty()) {
        failStart(id, QStringLiteral("The HLS playlist lists no segments"));
        co_return false;
    }

    Download *d = running(id);
    d->path = QFileInfo(d->path).absolutePath() + QLatin1Char('/') + fileNameFor(d->title, d->startMs, true);
    d->partPath = d->path + QStringLiteral(".part");
    d->segments = playlist.segments;
    d->file.setFileName(d->partPath);
    if (!d->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failStart(id, d->file.errorString());
        co_return false;
    }
    d->copying = true;
    logLine(QStringLiteral("HLS title: %1 segments into ").arg(d->segments.size()) + d->path);

    // The first segment before the answer: a title whose segments cannot be saved is refused.
    const SegmentCopy first = co_await copySegment(id, &error);
    if (!self || first == SegmentCopy::Gone || !running(id))
        co_return false;
    if (first == SegmentCopy::Failed) {
        failStart(id, error);
        co_return false;
    }
    runDetached(copyHlsSegments(id));
    co_return true;
}

QCoro::Task<void> IptvDownloadManager::copyHlsSegments(quint64 id)
{
    QPointer<IptvDownloadManager> self(this);
    for (;;) {
        Download *d = running(id);
        if (!d)
            co_return;
        if (d->nextSegment >= d->segments.size()) {
            finishDownload(id);
            co_return;
        }
        QString error;
        const SegmentCopy copied = co_await copySegment(id, &error);
        if (!self || copied == SegmentCopy::Gone)
            co_return;
        if (copied == SegmentCopy::Failed) {
            failCopy(id, error);
            co_return;
        }
    }
}

QCoro::Task<IptvDownloadManager::SegmentCopy> IptvDownloadManager::copySegment(quint64 id, QString *error)
{
    QPointer<IptvDownloadManager> self(this);
    Download *d = running(id);
    if (!d)
        co_return SegmentCopy::Gone;
    const int index = d->nextSegment;
    const QUrl segment = d->segments.at(index);
    HttpResponse answer;
    for (int attempt = 1;; ++attempt) {
        answer = co_await HlsFetch::fetchSegment(segment, {kRequestTimeoutMs, kRequestTimeoutMs}, d->requestScope.get());
        if (!self || !(d = running(id)))
            co_return SegmentCopy::Gone;
        if (answer.completed() && answer.status == 200)
            break;
        // Only what may pass is tried again: no answer, a cut body, a server's own error.
        const bool passing = (!answer.completed() && !answer.tooLarge) || answer.status >= 500;
        *error = QStringLiteral("Segment %1 of %2 failed (%3): ")
                     .arg(index + 1)
                     .arg(d->segments.size())
                     .arg(answer.completed() ? QStringLiteral("status %1").arg(answer.status)
                                             : UrlRedaction::redactText(answer.errorString))
                 + UrlRedaction::redactUrl(segment.toString());
        if (!passing || attempt >= kSegmentAttempts)
            co_return SegmentCopy::Failed;
        logLine(*error + QStringLiteral(", trying again"));
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(kSegmentRetryDelayMs);
        co_await pause;
        if (!self || !(d = running(id)))
            co_return SegmentCopy::Gone;
    }
    if (index == 0 && !startsLikeMpegTs(answer.body)) {
        *error = QStringLiteral("The HLS segments are not MPEG-TS");
        co_return SegmentCopy::Failed;
    }
    if (d->file.write(answer.body) != answer.body.size()) {
        *error = d->file.errorString();
        co_return SegmentCopy::Failed;
    }
    d->received += answer.body.size();
    d->nextSegment = index + 1;
    if (ownsUrl(id, d->title.streamUrl)) {
        // 1.0 means finished and listed: the last segment written is not that yet.
        _progress[d->title.streamUrl] = qBound(0.0, double(d->nextSegment) / double(d->segments.size()), kLastChunkProgress);
        publishThrottled();
    }
    co_return SegmentCopy::Written;
}

void IptvDownloadManager::onBodyData(quint64 id)
{
    auto it = _clients.find(id);
    if (it == _clients.end() || !it->second->reply)
        return;
    Download *d = it->second.get();
    while (d->reply->bytesAvailable() > 0) {
        if (d->received == 0 && d->reply->bytesAvailable() < kPlaylistSniffBytes && !d->reply->isFinished())
            return; // the body's start is looked at whole
        const QByteArray chunk = d->reply->read(256 * 1024);
        if (d->received == 0 && HlsFetch::startsLikePlaylist(chunk)) {
            failCopy(id, QStringLiteral("The answer is an HLS playlist, not a media file"));
            return;
        }
        if (d->file.write(chunk) != chunk.size()) {
            failCopy(id, d->file.errorString());
            return;
        }
        d->received += chunk.size();
    }
    if (d->expected >= 1 && ownsUrl(id, d->title.streamUrl)) {
        // 1.0 means finished and listed; the last bytes are not that yet (the file is still
        // to be closed, renamed and listed), so chunk progress stops just below it.
        _progress[d->title.streamUrl] = qBound(0.0, double(d->received) / double(d->expected), kLastChunkProgress);
        publishThrottled();
    }
}

void IptvDownloadManager::onBodyEnd(quint64 id)
{
    auto it = _clients.find(id);
    if (it == _clients.end() || !it->second->reply)
        return;
    onBodyData(id);
    it = _clients.find(id);
    if (it == _clients.end())
        return;
    Download *d = it->second.get();
    const QNetworkReply::NetworkError error = d->reply->error();
    if (error != QNetworkReply::NoError) {
        failCopy(id, d->reply->errorString());
        return;
    }
    if (d->expected > 0 && d->received < d->expected) {
        failCopy(id, QStringLiteral("Connection closed before the whole body arrived (%1 of %2 bytes)")
                         .arg(d->received)
                         .arg(d->expected));
        return;
    }
    finishDownload(id);
}

void IptvDownloadManager::finishDownload(quint64 id)
{
    Download *d = running(id);
    if (!d)
        return;
    if (!d->file.flush()) {
        failCopy(id, d->file.errorString());
        return;
    }
    d->file.close();
    QFile::remove(d->path);
    if (!QFile::rename(d->partPath, d->path)) {
        failCopy(id, QStringLiteral("Cannot rename %1 to %2").arg(d->partPath, d->path));
        return;
    }
    std::unique_ptr<Download> done = takeClient(id);
    // Listed before 1.0 is published, so a listener that refreshes the list on 1.0 finds it.
    _saveMetadata(done->title, done->path);
    _progress[done->title.streamUrl] = 1.0;
    publish();
    logLine(QStringLiteral("Download complete: ") + done->path);
}

void IptvDownloadManager::failStart(quint64 id, const QString &error)
{
    if (!error.isEmpty())
        logLine(QStringLiteral("Error starting download: ") + UrlRedaction::redactText(error));
    const auto it = _clients.find(id);
    if (it == _clients.end())
        return;
    const QString url = it->second->title.streamUrl;
    const bool owned = ownsUrl(id, url);
    std::unique_ptr<Download> d = takeClient(id);
    if (d->file.isOpen()) {
        d->file.close();
        QFile::remove(d->partPath);
    }
    if (owned)
        removeProgress(url);
}

void IptvDownloadManager::failCopy(quint64 id, const QString &error)
{
    const bool owned = _clients.count(id) && ownsUrl(id, _clients[id]->title.streamUrl);
    std::unique_ptr<Download> d = takeClient(id);
    if (!d)
        return;
    logLine(QStringLiteral("Stream write error: ") + UrlRedaction::redactText(error));
    if (d->reply) {
        d->reply->disconnect(this);
        d->reply.reset(); // aborts a transfer that still runs
    }
    d->file.close();
    if (QFile::exists(d->partPath))
        QFile::remove(d->partPath);
    // A newer download of the same address keeps its own entry.
    if (owned)
        removeProgress(d->title.streamUrl);
}

void IptvDownloadManager::cancelDownload(const QString &streamUrl)
{
    const auto current = m_currentByUrl.constFind(streamUrl);
    if (current != m_currentByUrl.cend()) {
        const quint64 id = *current;
        auto it = _clients.find(id);
        if (it != _clients.end() && it->second->copying) {
            failCopy(id, QStringLiteral("Download cancelled"));
        } else {
            takeClient(id); // still connecting: its start sees the missing client and gives up
        }
    }
    _progress.remove(streamUrl);
    publish();
}

// ---- metadata ---------------------------------------------------------------------------

bool IptvDownloadManager::readMetadata(QList<IptvChannelModel> *entries, QString *error) const
{
    entries->clear();
    const QString path = metadataPath();
    if (path.isEmpty()) {
        *error = QStringLiteral("Cannot create the downloads folder");
        return false;
    }
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return false;
    }
    if (!doc.isArray()) {
        *error = QStringLiteral("The metadata is not a JSON array");
        return false;
    }
    for (const QJsonValue &value : doc.array()) {
        QString entryError = QStringLiteral("An entry is not an object");
        const auto entry = value.isObject() ? IptvChannelModel::fromJson(value.toObject(), false, &entryError) : std::nullopt;
        if (!entry) {
            entries->clear();
            *error = entryError;
            return false;
        }
        entries->append(*entry);
    }
    return true;
}

QList<IptvChannelModel> IptvDownloadManager::getDownloadedChannels() const
{
    QList<IptvChannelModel> entries;
    QString error;
    if (!readMetadata(&entries, &error)) {
        logLine(QStringLiteral("Error reading metadata: ") + error);
        return {};
    }
    return entries;
}

bool IptvDownloadManager::writeMetadata(const QList<IptvChannelModel> &entries, QString *error)
{
    QByteArray text = "[";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ',';
        text += entries[i].toJsonText();
    }
    text += ']';
    QSaveFile file(metadataPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool IptvDownloadManager::moveUnreadableMetadataAside(QString *error)
{
    const QString path = metadataPath();
    if (!QFile::exists(path))
        return true;
    QString aside = path + QStringLiteral(".broken");
    if (QFile::exists(aside))
        aside += QLatin1Char('.') + QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QFile::rename(path, aside)) {
        *error = QStringLiteral("Cannot move the unreadable metadata file aside");
        return false;
    }
    logLine(QStringLiteral("Unreadable metadata moved aside to ") + aside);
    return true;
}

// All of this runs on the UI thread without waiting in between: concurrent completions are
// applied one after the other and none can lose another's entry.
void IptvDownloadManager::_saveMetadata(const IptvChannelModel &title, const QString &filePath)
{
    QList<IptvChannelModel> entries;
    QString error;
    if (!readMetadata(&entries, &error)) {
        logLine(QStringLiteral("Error reading metadata: ") + error);
        if (!moveUnreadableMetadataAside(&error)) {
            logLine(QStringLiteral("Error saving metadata: ") + error);
            return;
        }
        entries.clear();
    }
    IptvChannelModel entry;
    entry.name = title.name;
    entry.streamUrl = filePath;
    entry.logoUrl = title.logoUrl;
    entry.category = QStringLiteral("Grabaciones");
    entry.type = title.type;
    entry.isFavorite = false;
    entries.append(entry);
    if (!writeMetadata(entries, &error))
        logLine(QStringLiteral("Error saving metadata: ") + error);
}

void IptvDownloadManager::deleteDownload(const QString &path)
{
    QFileInfo info(path);
    if (info.exists()) {
        const QString folder = downloadsFolder();
        const auto inside = IptvProxyRequest::servableFile(path, {folder});
        if (!inside || QFileInfo(path).fileName() == metadataFileName()) {
            logLine(QStringLiteral("Error deleting download: Not a download of the downloads folder: ") + path);
            return;
        }
        if (!QFile::remove(path)) {
            logLine(QStringLiteral("Error deleting download: Cannot remove ") + path);
            return;
        }
    }
    QList<IptvChannelModel> entries;
    QString error;
    if (!readMetadata(&entries, &error)) {
        logLine(QStringLiteral("Error deleting download: ") + error);
        return;
    }
    entries.removeIf([&](const IptvChannelModel &e) { return e.streamUrl == path; });
    if (!writeMetadata(entries, &error)) {
        logLine(QStringLiteral("Error deleting download: ") + error);
        return;
    }
    logLine(QStringLiteral("Deleted download: ") + path);
}
