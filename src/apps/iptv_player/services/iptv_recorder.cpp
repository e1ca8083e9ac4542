/*
 * Records one channel at a time into a ".ts" file, either by copying a continuous body as it
 * arrives or by polling an HLS playlist and appending its new segments. A start first probes the
 * address, then creates a Session that owns the file, the requests and the timer of that
 * recording. Callbacks hold the Session weakly and running polls hold it strongly; both test its
 * active flag after a wait before they write. Both paths write through _append(), and a failed
 * write, the end of the stream or a user's stop all end in _cleanup(). Listing and deleting work
 * on the files in the recordings folder.
 */
#include "apps/iptv_player/services/iptv_recorder.h"

#include "apps/iptv_player/services/hls_fetch.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/net/network_reply_abort.h"
#include "core/preferences.h"
#include "core/url_redaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <utility>

namespace {

const QString kTag = QStringLiteral("[IPTV Recorder] ");
const QString kHlsTag = QStringLiteral("[IPTV Recorder HLS] ");

void log(const QString &line)
{
    Log::console(line);
}

QString redacted(const QUrl &url)
{
    return UrlRedaction::redactUrl(url.toString());
}

} // namespace

// Everything one recording owns. Polls and body readers hold it, so a poll that
// ends after the recording stopped sees `active` false and writes nothing.
struct IptvRecorder::Session
{
    QString channelName;
    QString filePath;
    // Open from the start until _cleanup() closes it; both recording paths append to it.
    QFile _fileSink;
    // Set for a continuous stream only. An HLS recording leaves it null, which the body handlers
    // test for.
    RedirectFollower::ReplyPtr _bodySubscription;
    std::unique_ptr<QTimer> _hlsTimer;
    // Full encoded addresses of segments already written, or skipped on purpose by the first pass.
    // Successive polls of a live playlist list many of the same segments, and this set keeps them
    // from being written twice.
    QSet<QString> _downloadedSegments;
    // Segments a poll is fetching now; a later poll leaves them (and what follows) to it.
    QSet<QString> inFlightSegments;
    // The recording's requests on their way: cancelled when it stops, so that a new recording
    // right after does not share the source (many allow one connection at a time) with them.
    QList<QPointer<QNetworkReply>> requests;
    // The same for the segments' fetches: they are dropped when this goes.
    std::unique_ptr<QObject> requestScope = std::make_unique<QObject>();
    // Counts only writes that succeeded in full; zero tells _refuseHls() that the file can be
    // removed.
    qint64 bytesWritten = 0;
    // Goes from true to false once, in _cleanup(), and is never set again: a new recording gets a
    // new Session.
    bool active = true;
};

IptvRecorder::IptvRecorder(IptvRecorderSettings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
}

// Calls _cleanup() rather than stopRecording(), so the file is closed and requests are cancelled
// without emitting a signal from an object being destroyed.
IptvRecorder::~IptvRecorder()
{
    if (_session)
        _cleanup();
}

// Allocated once and never deleted, so no destructor runs during static teardown, when Qt objects
// it relies on may already be gone.
IptvRecorder &IptvRecorder::instance()
{
    static IptvRecorder *recorder = new IptvRecorder();
    return *recorder;
}

qint64 IptvRecorder::nowMs() const
{
    return m_settings.nowMs ? m_settings.nowMs() : QDateTime::currentMSecsSinceEpoch();
}

// The user's folder wins over the documents folder, and a preference of blanks counts as unset.
// The path is returned even if it could not be created, so a caller that needs the folder must
// look at the error.
QString IptvRecorder::recordingsFolder(QString *error) const
{
    QString folder = Preferences::instance().getString(PreferenceKeys::customRecordingsPath).value_or(QString()).trimmed();
    if (folder.isEmpty()) {
        const QString documents = m_settings.documentsDir.isEmpty()
                                      ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                      : m_settings.documentsDir;
        folder = documents + QStringLiteral("/iptv_recordings");
    }
    if (!QDir().mkpath(folder) && error)
        *error = QStringLiteral("Cannot create the recordings folder ") + folder;
    return folder;
}

// Keeps ASCII letters, digits, "_", "-" and whitespace, then turns spaces into "_". "La 1 HD!"
// started at 1700 gives "La_1_HD_1700.ts". A name with no kept character still yields a usable
// one, "_1700.ts", and path separators cannot get through.
QString IptvRecorder::recordingFileName(const QString &channelName, qint64 startMs)
{
    QString safe;
    for (const QChar c : channelName) {
        const ushort u = c.unicode();
        const bool asciiAlnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (asciiAlnum || c == QLatin1Char('_') || c == QLatin1Char('-') || c.isSpace())
            safe += c;
    }
    safe.replace(QLatin1Char(' '), QLatin1Char('_'));
    return safe + QLatin1Char('_') + QString::number(startMs) + QStringLiteral(".ts");
}

// Opens an address and returns once the headers of the final hop are in or the attempt failed.
// With an owner, the requests are noted in its list so that _cleanup() can abort them; the probe
// has no owner because no Session exists yet.
QCoro::Task<RedirectFollower::Result> IptvRecorder::_sendWithRedirects(QUrl url, int headersTimeoutMs, int inactivityMs,
                                                                     std::weak_ptr<Session> owner)
{
    RedirectFollower::Options options;
    if (!owner.expired()) {
        // A weak pointer, so a pending request does not by itself keep a stopped recording's
        // Session alive.
        options.onRequest = [owner](QNetworkReply *reply) {
            if (auto session = owner.lock()) {
                // Replies already deleted have turned into null pointers; dropping them here keeps
                // the list from growing with each poll.
                session->requests.removeAll(nullptr);
                session->requests << reply;
            }
        };
    }
    options.headersDeadlineMs = headersTimeoutMs;
    options.transferTimeoutMs = inactivityMs;
    options.onRedirect = [](int number, int limit, const QUrl &next) {
        log(kTag + QStringLiteral("Redirecting (%1/%2) to: ").arg(number).arg(limit) + redacted(next));
    };
    co_return co_await RedirectFollower::open(std::move(url), std::move(options));
}

// Probes the address, refuses what cannot be recorded, opens the file and only then switches the
// state to recording. Answers true once the file is open and the copying has been set going; a
// later failure shows through recordingChanged().
QCoro::Task<bool> IptvRecorder::startRecording(QString channelName, QString streamUrl)
{
    // The recording flag is set only once the probe answers: a start during a probe is refused too.
    if (_recordingActive || _probing)
        co_return false;
    _probing = true;
    QPointer<IptvRecorder> self(this);
    const QUrl url(streamUrl);
    log(kTag + QStringLiteral("Testing connection to ") + UrlRedaction::redactUrl(streamUrl));

    // Refusals have to clear _probing, or later starts would be turned away. The lambda writes to
    // members, so after a wait it may be called only once `self` has been checked.
    auto fail = [&](const QString &error) {
        log(kTag + QStringLiteral("Error starting recording: ") + error);
        _probing = false;
        return false;
    };

    RedirectFollower::Result probe = co_await _sendWithRedirects(url, m_settings.probeHeadersTimeoutMs);
    if (!self)
        co_return false;
    if (!probe.ok())
        co_return fail(UrlRedaction::redactText(probe.errorString));
    if (probe.status() != 200) {
        log(kTag + QStringLiteral("Connection test failed with status: ") + QString::number(probe.status()));
        _probing = false;
        co_return false;
    }

    const bool isHls = HlsFetch::isHlsAnswer(url, probe.reply->rawHeader("content-type"));
    if (isHls) {
        // A media playlist we cannot turn into a playable file is refused before any file exists.
        QByteArray body;
        QString readError;
        QTimer limit;
        QPointer<QNetworkReply> reply(probe.reply.get());
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        // Puts a limit on the time for the whole playlist body, since a slow trickle of bytes
        // could otherwise hold the probe open. With the reply as context, the connection
        // disappears together with it.
        QObject::connect(&limit, &QTimer::timeout, reply, [reply] { abortReply(reply); });
        limit.start(m_settings.probeHeadersTimeoutMs);
        const bool read = co_await HlsFetch::readWholeBody(probe.reply.get(), &body, &readError, HlsFetch::kMaxPlaylistBytes);
        if (!self)
            co_return false;
        // A body that could not be read refuses nothing here, because the polls fetch the playlist
        // again.
        if (read) {
            const HlsPlaylist playlist = readHlsPlaylist(body, probe.reply->url());
            // A master playlist only points to variants, so there is nothing to judge yet; the
            // first poll resolves the variant and applies the same check there.
            const QString unsupported = playlist.isMaster() ? QString() : HlsFetch::unsupportedReason(playlist);
            if (!unsupported.isEmpty())
                co_return fail(unsupported + QStringLiteral(" cannot be recorded"));
        }
    }

    QString folderError;
    const QString folder = recordingsFolder(&folderError);
    if (!folderError.isEmpty())
        co_return fail(folderError);
    // From here on, the file and later requests belong to the Session; a failed open below just
    // lets it go, with no recorder state to undo.
    auto session = std::make_shared<Session>();
    session->channelName = channelName;
    session->filePath = folder + QLatin1Char('/') + recordingFileName(channelName, nowMs());
    session->_fileSink.setFileName(session->filePath);
    // Unbuffered: a failed write (disk full) shows at once and ends the recording.
    if (!session->_fileSink.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        co_return fail(session->_fileSink.errorString() + QStringLiteral(": ") + session->filePath);

    _probing = false;
    // The session and the flag must be set before either path starts: stopRecording() does nothing
    // without the flag, and _append() stops the recording only for the current session.
    _session = session;
    _recordingActive = true;
    _currentChannelName = channelName;
    _isHls = isHls;

    if (isHls) {
        log(kTag + QStringLiteral("HLS stream detected. Starting segment download scheduler."));
        // Releases the probe's connection before the first poll asks for the playlist again, so
        // the two do not overlap at the source.
        probe.reply.reset();
        _startHlsRecording(session, url);
    } else {
        log(kTag + QStringLiteral("Continuous stream detected. Writing direct bytes."));
        // The probe's reply becomes the recording itself: the address is not requested twice, and
        // the bytes already received are kept.
        session->_bodySubscription = std::move(probe.reply);
        _startDirectRecording(session);
    }
    if (session->active)
        log(kTag + QStringLiteral("Started recording channel ") + channelName + QStringLiteral(" into ") + session->filePath);
    emit recordingChanged();
    co_return true;
}

void IptvRecorder::_startDirectRecording(const std::shared_ptr<Session> &session)
{
    QNetworkReply *reply = session->_bodySubscription.get();
    // The Session owns the reply, and the reply's connections own these lambdas. A strong pointer
    // in them would form a cycle that keeps the Session alive.
    std::weak_ptr<Session> weak = session;
    connect(reply, &QNetworkReply::readyRead, this, [this, weak] {
        if (auto s = weak.lock())
            _onBodyReadable(s);
    });
    connect(reply, &QNetworkReply::finished, this, [this, weak] {
        if (auto s = weak.lock())
            _onBodyFinished(s);
    });
    // Bytes that came with the headers, and a body that already ended, are handled once the start has answered.
    QTimer::singleShot(0, this, [this, weak] {
        auto s = weak.lock();
        if (!s || !s->active || !s->_bodySubscription)
            return;
        _onBodyReadable(s);
        if (s->active && s->_bodySubscription && s->_bodySubscription->isFinished())
            _onBodyFinished(s);
    });
}

void IptvRecorder::_onBodyReadable(const std::shared_ptr<Session> &session)
{
    if (!session->active || !session->_bodySubscription)
        return;
    const QByteArray chunk = session->_bodySubscription->readAll();
    if (!chunk.isEmpty())
        _append(session, chunk);
}

void IptvRecorder::_onBodyFinished(const std::shared_ptr<Session> &session)
{
    if (!session->active || !session->_bodySubscription)
        return;
    // Takes the bytes still buffered before ending. That last write can itself fail and stop the
    // recording, hence the second look at the active flag.
    _onBodyReadable(session);
    if (!session->active)
        return;
    QNetworkReply *reply = session->_bodySubscription.get();
    if (reply->error() == QNetworkReply::NoError)
        log(kTag + QStringLiteral("Stream completed."));
    else
        log(kTag + QStringLiteral("Stream error: ") + UrlRedaction::redactText(reply->errorString()));
    // A stream error ends the recording just like a normal end: the file keeps what was written so
    // far.
    stopRecording();
}

// Writes one block to the file. On false the current recording has already been stopped and its
// file closed, so the caller must not go on using the session's resources.
bool IptvRecorder::_append(const std::shared_ptr<Session> &session, const QByteArray &bytes)
{
    const qint64 written = session->_fileSink.write(bytes);
    // A short write counts as a failure just like -1, since a gap inside the block would damage
    // the stream.
    if (written == bytes.size()) {
        session->bytesWritten += written;
        return true;
    }
    log(kTag + QStringLiteral("Error writing recording file: ") + session->_fileSink.errorString()
        + QStringLiteral(". Stopping recording."));
    if (session == _session)
        stopRecording();
    return false;
}

// Waits for the whole first pass before it creates the timer, so the first periodic poll cannot
// run beside it.
QCoro::Task<void> IptvRecorder::_startHlsRecording(std::shared_ptr<Session> session, QUrl url)
{
    QPointer<IptvRecorder> self(this);
    co_await _downloadHlsSegments(session, url, true);
    if (!self || !session->active)
        co_return;
    session->_hlsTimer = std::make_unique<QTimer>();
    std::weak_ptr<Session> weak = session;
    connect(session->_hlsTimer.get(), &QTimer::timeout, this, [this, weak, url] {
        auto s = weak.lock();
        if (!s)
            return;
        if (!s->active) {
            s->_hlsTimer->stop();
            return;
        }
        // Not awaited: a poll slower than the interval overlaps with the next one. The in-flight
        // set is what keeps two such polls from fetching the same segment.
        _downloadHlsSegments(s, url, false);
    });
    session->_hlsTimer->start(m_settings.hlsPollIntervalMs);
}

// Ends a recording whose playlist turned out not to be recordable, which can also happen after
// segments were written; in that case the file is kept. Stopping comes before the removal so that
// the file is closed first.
void IptvRecorder::_refuseHls(const std::shared_ptr<Session> &session, const QString &why)
{
    log(kHlsTag + why + QStringLiteral(". Stopping recording."));
    const QString path = session->filePath;
    const bool empty = session->bytesWritten == 0;
    if (session == _session)
        stopRecording();
    // Nothing playable was written: leave no empty file behind.
    if (empty)
        QFile::remove(path);
}

// One poll: fetches the playlist, follows a master to its variant and appends the segments not
// seen before. A playlist that cannot be fetched or read only ends this poll; the timer brings the
// next one. The Session is held by value, so it stays valid across the waits even after a stop.
QCoro::Task<void> IptvRecorder::_downloadHlsSegments(std::shared_ptr<Session> session, QUrl url, bool firstPass, int depth)
{
    QPointer<IptvRecorder> self(this);
    RedirectFollower::Result index = co_await _sendWithRedirects(url, m_settings.playlistHeadersTimeoutMs,
                                                                 m_settings.bodyInactivityTimeoutMs, session);
    if (!self || !session->active)
        co_return;
    if (!index.ok()) {
        log(kHlsTag + QStringLiteral("Error in HLS download loop: ") + UrlRedaction::redactText(index.errorString));
        co_return;
    }
    if (index.status() != 200) {
        log(kHlsTag + QStringLiteral("Failed to fetch M3U8 index: ") + QString::number(index.status()));
        co_return;
    }
    QByteArray text;
    QString readError;
    const bool read = co_await HlsFetch::readWholeBody(index.reply.get(), &text, &readError, HlsFetch::kMaxPlaylistBytes);
    if (!self || !session->active)
        co_return;
    if (!read) {
        log(kHlsTag + QStringLiteral("Error in HLS download loop: ") + readError);
        co_return;
    }
    // Uses the address that finally answered, not the one asked for, and must run before the reply
    // is released on the next line.
    const HlsPlaylist playlist = readHlsPlaylist(text, index.reply->url());
    index.reply.reset();

    if (playlist.isMaster()) {
        // Bounds the recursion, which a master playlist pointing back to itself would otherwise
        // continue without end.
        if (depth >= HlsFetch::kMaxMasterDepth) {
            log(kHlsTag + QStringLiteral("Error in HLS download loop: too many nested master playlists"));
            co_return;
        }
        log(kHlsTag + QStringLiteral("Resolving master playlist variant URL: ") + redacted(playlist.variantUrl));
        // The depth grows by one per master while firstPass is passed on unchanged, so the skip to
        // the newest segment applies in the variant's list.
        co_await _downloadHlsSegments(session, playlist.variantUrl, firstPass, depth + 1);
        co_return;
    }
    if (const QString unsupported = HlsFetch::unsupportedReason(playlist); !unsupported.isEmpty()) {
        _refuseHls(session, unsupported + QStringLiteral(" cannot be recorded"));
        co_return;
    }

    bool leftToEarlierPoll = false;
    for (int i = 0; i < playlist.segments.size(); ++i) {
        if (!self || !session->active)
            co_return;
        const QUrl segment = playlist.segments[i];
        // The complete address is the identity of a segment: the same path with a different query
        // counts as a new one.
        const QString key = segment.toString(QUrl::FullyEncoded);
        if (session->_downloadedSegments.contains(key))
            continue;
        if (session->inFlightSegments.contains(key)) {
            // An earlier poll is still fetching it; it and the segments after it wait, so bytes stay in order.
            leftToEarlierPoll = true;
            break;
        }
        // The first pass begins at the end of the list. With five segments, 0 to 3 are marked as
        // done without a download and only 4 is fetched; a list of one is fetched directly.
        if (firstPass && i < playlist.segments.size() - 1) {
            session->_downloadedSegments.insert(key);
            continue;
        }
        log(kHlsTag + QStringLiteral("Downloading segment: ") + redacted(segment));
        // Has to be marked before the wait, because another poll may run while this one is
        // suspended.
        session->inFlightSegments.insert(key);
        const HttpResponse answer = co_await HlsFetch::fetchSegment(
            segment, {m_settings.segmentHeadersTimeoutMs, m_settings.bodyInactivityTimeoutMs}, session->requestScope.get());
        // Cleared before the checks below, so each outcome, failure included, frees the segment
        // for later polls.
        session->inFlightSegments.remove(key);
        if (!self || !session->active)
            co_return;
        // Failed segments are not marked as downloaded, so a later poll that still finds them in
        // the playlist asks for them again.
        if (!answer.completed()) {
            log(kHlsTag + QStringLiteral("Error downloading segment: ") + UrlRedaction::redactText(answer.errorString));
            continue;
        }
        if (answer.status != 200) {
            log(kHlsTag + QStringLiteral("Failed to download segment (") + QString::number(answer.status)
                + QStringLiteral("): ") + redacted(segment));
            continue;
        }
        // The body is appended only after the fetch has completed with 200, so bytes of a failed
        // answer do not reach the file. A false result means the recording is over, and the poll
        // ends with it.
        if (!_append(session, answer.body))
            co_return;
        session->_downloadedSegments.insert(key);
        log(kHlsTag + QStringLiteral("Segment downloaded successfully: ") + QString::number(answer.body.size())
            + QStringLiteral(" bytes"));
    }

    // An end tag means no new segments will be listed. If an earlier poll is still fetching one,
    // stopping now would cancel that fetch, so the decision is left to a later poll.
    if (playlist.endList && !leftToEarlierPoll && self && session->active && session == _session) {
        log(kHlsTag + QStringLiteral("HLS VOD playlist reached end list (#EXT-X-ENDLIST). Stopping recording."));
        stopRecording();
    }
}

// Calls without a running recording do nothing, so the several paths that may end the same
// recording emit the signal only once.
void IptvRecorder::stopRecording()
{
    if (!_recordingActive)
        return;
    log(kTag + QStringLiteral("Stopping recording of ") + _currentChannelName);
    _cleanup();
    emit recordingChanged();
}

void IptvRecorder::_cleanup()
{
    _recordingActive = false;
    _currentChannelName = QString();
    _isHls = false;
    // Moving the session out makes a nested call find nothing left to do, while the local pointer
    // keeps it alive until the last line here.
    std::shared_ptr<Session> session = std::move(_session);
    if (!session)
        return;
    // Comes before the requests are aborted: abort() emits finished() at once, and the handlers
    // that run then must already see the recording as ended.
    session->active = false;
    if (session->_hlsTimer)
        session->_hlsTimer->stop();
    session->_downloadedSegments.clear();
    // Their waiting polls resume later, see the recording stopped and write nothing.
    for (const QPointer<QNetworkReply> &reply : std::exchange(session->requests, {}))
        abortReply(reply);
    session->requestScope.reset();
    session->_bodySubscription.reset();
    // Closed last, when the timer, the requests and the body that could feed it are gone.
    session->_fileSink.close();
}

// An unusable folder gives an empty list and a log line, so to the caller it looks the same as a
// folder without recordings.
QStringList IptvRecorder::getRecordings()
{
    QString error;
    const QString folder = recordingsFolder(&error);
    QStringList files;
    if (error.isEmpty())
        files = listRecordingFiles(folder, &error);
    if (!error.isEmpty()) {
        log(kTag + QStringLiteral("Error listing recordings: ") + error);
        return {};
    }
    return files;
}

// Lists absolute paths in no particular order and without entering subfolders. The suffix compare
// is case-sensitive: "a.ts" is listed, "a.TS" is not.
QStringList IptvRecorder::listRecordingFiles(const QString &folder, QString *error)
{
    QDir dir(folder);
    if (!dir.isReadable()) {
        if (error)
            *error = QStringLiteral("Cannot read the recordings folder ") + folder;
        return {};
    }
    QStringList files;
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const QString path = entry.absoluteFilePath();
        if (path.endsWith(QLatin1String(".mp4")) || path.endsWith(QLatin1String(".ts")))
            files << path;
    }
    return files;
}

// A file that does not exist has an empty canonical path, so the emptiness check keeps two missing
// files from counting as the same one.
bool IptvRecorder::isWritingTo(const QString &filePath) const
{
    if (!_recordingActive || !_session || filePath.isEmpty())
        return false;
    const QFileInfo written(_session->filePath);
    const QFileInfo asked(filePath);
    // The same file whatever the spelling ("..", links); the plain compare covers a file gone from under it.
    return written.absoluteFilePath() == asked.absoluteFilePath()
           || (!written.canonicalFilePath().isEmpty() && written.canonicalFilePath() == asked.canonicalFilePath());
}

void IptvRecorder::deleteRecording(const QString &filePath)
{
    const QFileInfo info(filePath);
    // A link whose target is gone reports that it does not exist, yet the link itself can still be
    // deleted.
    if (!info.exists() && !info.isSymLink())
        return;
    // Only files directly inside the recordings folder, whatever the path says ("..", links to folders).
    const QString folder = QDir(recordingsFolder()).canonicalPath();
    // Resolves the parent folder, not the file: a link placed in the folder is judged by where it
    // lies, and the removal takes the link rather than its target.
    const QString parent = QDir(info.absolutePath()).canonicalPath();
    // With the folder "/r", the path "/r/../x.ts" has the parent "/" and is refused. The empty
    // check matters because two folders that cannot be resolved would compare as equal.
    if (folder.isEmpty() || parent != folder || info.isDir()) {
        log(kTag + QStringLiteral("Error deleting file: ") + filePath + QStringLiteral(" is not a recording of ") + folder);
        return;
    }
    if (isWritingTo(info.absoluteFilePath())) {
        log(kTag + QStringLiteral("Deleting the file being recorded: the recording stops first"));
        // Closes the file before it is removed; some platforms refuse to delete an open file, and
        // elsewhere the recording would go on writing to a file without a name.
        stopRecording();
    }
    QFile file(info.absoluteFilePath());
    if (file.remove())
        log(kTag + QStringLiteral("Deleted recording file: ") + filePath);
    else
        log(kTag + QStringLiteral("Error deleting file: ") + file.errorString());
}
