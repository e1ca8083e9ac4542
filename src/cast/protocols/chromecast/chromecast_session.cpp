/*
 * Drives one Chromecast over a single channel. connect() opens it, subscribes to incoming
 * messages, launches the default media receiver and waits for the status that carries the
 * transport id, which loadMedia() then needs to address its LOAD. Media goes through the session's
 * proxy, and HLS gets a second, muxed attempt when the bare one fails. Coroutines and signal
 * handlers share the transport id, the media session id and a generation counter; a coroutine that
 * resumes after the generation has moved must leave the session alone.
 */
#include "cast/protocols/chromecast/chromecast_session.h"

#include "cast/core/cast_exception.h"
#include "cast/core/cast_log.h"
#include "cast/core/media_transformer.h"
#include "cast/protocols/chromecast/cast_namespaces.h"
#include "cast/utils/completion_signal.h"
#include "core/outside_text_bounds.h"
#include "core/url_redaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QUrl>
#include <cmath>

namespace {

const QString kLog = QStringLiteral("Chromecast");
const QString kNotConnected = QStringLiteral("Not connected. Call connect() first.");
const QString kReceiverClosed = QStringLiteral("The receiver closed the connection");

// Divides as a double, so 1500 ms reads "1.5" and 15000 ms reads "15".
QString secondsText(std::chrono::milliseconds ms) { return QString::number(double(ms.count()) / 1000.0); }

TimeoutError connectTimedOut(std::chrono::milliseconds limit)
{
    return TimeoutError(QStringLiteral("Chromecast connect timed out after %1 seconds").arg(secondsText(limit)));
}

std::chrono::milliseconds toMs(double seconds)
{
    // Seconds times 1000, rounded half away from zero; absurd values are clamped, not overflowed.
    double ms = seconds * 1000.0;
    // This test comes before the clamp because a NaN would pass both comparisons there and reach
    // llround(), which has no defined result for it. An ordinary 12.3456 s becomes 12345.6 and
    // then 12346 ms.
    if (!std::isfinite(ms))
        ms = 0;
    ms = std::clamp(ms, -9.0e15, 9.0e15);
    return std::chrono::milliseconds(std::llround(ms));
}

// The payload as a JSON object; none when it is anything else. `unreadable` (when given) gets
// the reason when a payload is there but is no JSON the reader can take (broken, or nested
// deeper than it goes).
std::optional<QJsonObject> payloadObject(const CastMessage &message, QString *unreadable = nullptr)
{
    const QByteArray text = QByteArray::fromStdString(message.payload_utf8());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // An empty text fails to parse too, but counts as absent and not as unreadable. A valid JSON
    // array sets no reason either; it is just no object.
    if (error.error != QJsonParseError::NoError && unreadable && !text.isEmpty())
        *unreadable = error.errorString();
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The protocol's own namespaces, whose messages are JSON by definition (a receiver's
// application may speak anything on namespaces of its own).
bool isPlatformNamespace(const QString &ns)
{
    return ns == CastNamespaces::connection || ns == CastNamespaces::heartbeat || ns == CastNamespaces::receiver
           || ns == CastNamespaces::media;
}

// Runs a closing step, swallowing its error, and counts it as done.
QCoro::Task<void> runSwallowing(QCoro::Task<void> step, std::shared_ptr<int> remaining,
                                std::shared_ptr<CompletionSignal> allDone)
{
    try {
        co_await std::move(step);
    } catch (...) {
    }
    // Success and failure both arrive here. With two steps the first brings the count from 2 to 1,
    // the second to 0, which fires the signal.
    if (--*remaining == 0)
        allDone->succeed();
}

} // namespace

QString ChromecastSession::loadModeLabel(LoadMode mode)
{
    return mode == LoadMode::bare ? QStringLiteral("bare (no muxer, no DVB stripper)")
                                  : QStringLiteral("muxed alt-audio + DVB stripper");
}

std::optional<SessionState> ChromecastSession::mapPlayerState(const QString &playerState)
{
    if (playerState == "PLAYING")
        return SessionState::playing;
    if (playerState == "PAUSED")
        return SessionState::paused;
    if (playerState == "BUFFERING")
        return SessionState::buffering;
    if (playerState == "IDLE")
        return SessionState::idle;
    if (playerState == "LOADING")
        return SessionState::loading;
    // _handleMediaStatus() makes no transition without a value, so an unknown text leaves the
    // state as it was.
    return std::nullopt;
}

// Walks a fixed key list, so the details come in the list's order and not the payload's. The
// result starts with a space because callers append it directly to their message.
QString ChromecastSession::_formatErrorDetail(const QJsonObject &payload)
{
    static const char *const keys[] = {"reason", "detailedErrorCode", "errorCode", "errorMessage", "errorReason",
                                       "customData"};
    QStringList parts;
    for (const char *key : keys) {
        if (!payload.contains(QLatin1String(key)))
            continue;
        const QJsonValue v = payload.value(QLatin1String(key));
        QString text;
        if (v.isString()) {
            text = v.toString();
        } else if (v.isDouble()) {
            const double d = v.toDouble();
            // Whole numbers in this range fit qint64 exactly and print without an exponent: 2103.0
            // gives "2103", while 0.5 takes the other branch and gives "0.5".
            text = (std::trunc(d) == d && std::fabs(d) < 9.0e15) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        } else if (v.isBool()) {
            text = v.toBool() ? "true" : "false";
        } else if (v.isNull()) {
            text = "null";
        } else if (v.isObject()) {
            text = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        } else if (v.isArray()) {
            text = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        }
        // The text comes from the receiver, so it goes through OutsideText::line() before it can
        // reach a log entry or an exception message.
        parts << QLatin1String(key) + "=" + OutsideText::line(text);
    }
    return parts.isEmpty() ? QString() : " [" + parts.join(", ") + "]";
}

// For a path "/stream/abc/seg.ts" the token is "abc"; for "/abc" it is the only segment, "abc";
// for "/" it is empty. Empty segments from doubled slashes do not count.
QString ChromecastSession::routeToken(const QString &proxiedUrl)
{
    const QStringList segments = QUrl(proxiedUrl).path().split('/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QString();
    return segments.size() >= 2 ? segments.at(1) : segments.last();
}

// Only wires up the two timers. The heartbeat starts in connect(), polling when a media status
// reports playback.
ChromecastSession::ChromecastSession(CastDevice device, QObject *parent)
    : CastSession(std::move(device), parent), m_channel(this), m_proxy(new MediaProxy(this))
{
    m_pollTimer.setSingleShot(false);
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_mediaSessionId || !m_transportId)
            return;
        // An exception must not escape into the Qt event loop that calls this slot, so a failed
        // send is dropped and the timer keeps running. The heartbeat below does the same.
        try {
            send(*m_transportId, CastNamespaces::media, m_mediaChannel.buildGetStatus());
        } catch (...) {
        }
    });
    m_heartbeatTimer.setSingleShot(false);
    QObject::connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] {
        try {
            send(CastNamespaces::platformReceiverId, CastNamespaces::heartbeat, CastReceiverChannel::buildPing());
        } catch (...) {
        }
    });
}

QString ChromecastSession::disconnectedText()
{
    return QStringLiteral("Chromecast session disconnected");
}

ChromecastSession::~ChromecastSession()
{
    m_heartbeatTimer.stop();
    m_pollTimer.stop();
    // Waiting coroutines resume from the event loop, find the session gone and fail.
    endPendingWaits();
    // The handlers use members of this class, and QObject would cut the connections only after
    // those members are destroyed, so they are cut here.
    cancelMessageSubscription();
}

void ChromecastSession::endPendingWaits()
{
    // The member is emptied before fail() runs, while the local copy keeps the signal alive until
    // it has finished emitting.
    if (const auto launch = std::exchange(m_launch, nullptr))
        launch->fail(disconnectedText());
    if (const auto outcome = m_loadOutcome)
        outcome->fail(disconnectedText());
    cancelLoadWait();
}

void ChromecastSession::send(const QString &destination, const QString &ns, const QByteArray &json)
{
    m_channel.channel().sendMessage(destination, ns, json);
}

void ChromecastSession::startHeartbeat()
{
    m_heartbeatTimer.start(m_timeouts.heartbeat);
}

void ChromecastSession::startPolling()
{
    m_pollTimer.start(m_timeouts.poll);
}

// A second call finds an empty list and does nothing, so the closing paths may overlap.
void ChromecastSession::cancelMessageSubscription()
{
    for (const auto &c : std::as_const(m_messageSubscription))
        QObject::disconnect(c);
    m_messageSubscription.clear();
}

// Works in three stages: the channel handshake, the LAUNCH, and a CONNECT to the launched
// transport. A failure in the first two is kept in `failure` and not thrown at once, because the
// cleanup has to wait for the channel to close and C++ forbids co_await inside a catch handler.
QCoro::Task<void> ChromecastSession::connect()
{
    // The session may be disconnected or deleted while this waits: after every wait, `self` and
    // the generation tell whether this connect still owns the session.
    const QPointer<ChromecastSession> self(this);
    const quint64 generation = ++m_generation;
    // `self` is tested first, since m_generation can't be read once the session is deleted. If
    // this connect took generation 1 and disconnect() raised it to 2, the resumed coroutine sees
    // the difference and gives up.
    const auto superseded = [&] { return !self || generation != m_generation; };
    stateMachine().transitionTo(SessionState::connecting);
    CastLog::write(kLog, QStringLiteral("connecting to %1").arg(device().toString()));

    std::exception_ptr failure;
    bool handshakeTimedOut = false;
    try {
        co_await m_channel.connect(device().addressText(), quint16(device().port()), m_timeouts.handshake);
    } catch (const CastConnectTimeout &) {
        handshakeTimedOut = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Leaves without touching state, timers or subscriptions: they may already belong to a newer
    // connect.
    if (superseded())
        throw CastException(disconnectedText());
    if (handshakeTimedOut) {
        CastLog::write(kLog, QStringLiteral("no TLS handshake within %1 s").arg(secondsText(m_timeouts.handshake)));
        failure = std::make_exception_ptr(connectTimedOut(m_timeouts.handshake));
    }

    // The message handler captures this very signal, so a report is credited to the connect that
    // subscribed for it, even after m_launch has been emptied or replaced.
    auto launch = std::make_shared<CompletionSignal>();
    m_launch = launch;
    if (!failure) {
        try {
            // The handlers must be in place before LAUNCH is sent, or a quick reply would go
            // unheard.
            CastMessageStream *stream = m_channel.messageStream();
            m_messageSubscription << QObject::connect(stream, &CastMessageStream::message, this,
                                                      [this, launch](const CastMessage &m) { _handleMessage(m, launch); });
            m_messageSubscription << QObject::connect(stream, &CastMessageStream::error, this, [this](const QString &e) {
                CastLog::write(kLog, QStringLiteral("connection error: %1").arg(e));
                _onSocketLost(e);
            });
            m_messageSubscription << QObject::connect(stream, &CastMessageStream::done, this, [this] { _onSocketLost(); });

            send(CastNamespaces::platformReceiverId, CastNamespaces::connection, CastReceiverChannel::buildConnect());
            startHeartbeat();
            send(CastNamespaces::platformReceiverId, CastNamespaces::receiver,
                 m_receiverChannel.buildLaunchWithId(CastNamespaces::defaultMediaReceiverAppId));
        } catch (...) {
            failure = std::current_exception();
        }
    }

    bool launched = false;
    if (!failure) {
        // This limit starts after the handshake has ended. With the defaults, connect() can spend
        // 15 s on the handshake and up to another 15 s here.
        launched = co_await launch->wait(m_timeouts.connect);
        if (superseded())
            throw CastException(disconnectedText());
        // wait() only tells whether the outcome was decided in time, so failure is asked for
        // separately. The transport id is tested last because the socket can be lost after the
        // launch succeeded but before this coroutine resumes: _onSocketLost() then clears the id,
        // while its fail() no longer changes the decided signal.
        if (!launched)
            failure = std::make_exception_ptr(connectTimedOut(m_timeouts.connect));
        else if (launch->failed()) // the connection was lost while the launch was awaited
            failure = std::make_exception_ptr(CastSocketError(launch->errorText()));
        else if (!m_transportId)
            failure = std::make_exception_ptr(CastSocketError(kReceiverClosed));
    }

    m_launch.reset();

    if (failure) {
        m_heartbeatTimer.stop();
        // The handlers go before the close, so that a done signal caused by it does not run
        // _onSocketLost().
        cancelMessageSubscription();
        try {
            co_await m_channel.close();
        } catch (...) {
        }
        // Closing was another wait, so ownership is tested again. The exception is a local and can
        // be rethrown even if the session is gone.
        if (!superseded())
            stateMachine().transitionTo(SessionState::disconnected);
        std::rethrow_exception(failure);
    }

    // The launched application is a destination of its own and needs its own CONNECT, besides the
    // one already sent to the platform receiver.
    send(*m_transportId, CastNamespaces::connection, CastReceiverChannel::buildConnect());
    stateMachine().transitionTo(SessionState::connected);
    CastLog::write(kLog, QStringLiteral("connected, transport %1").arg(*m_transportId));
}

// `launch` belongs to the connect that made the subscription. Once it is done, unreadable payloads
// are silently dropped and receiver statuses no longer change the transport id.
void ChromecastSession::_handleMessage(const CastMessage &message, const std::shared_ptr<CompletionSignal> &launch)
{
    const QString ns = QString::fromStdString(message.namespace_());
    QString unreadable;
    const auto payload = payloadObject(message, &unreadable);
    // A connect waiting for the launch report would wait out its time limit for a report it
    // cannot read: it ends now with the reason, as it does for a broken frame.
    if (!unreadable.isEmpty() && isPlatformNamespace(ns) && !launch->isDone()) {
        CastLog::write(kLog, QStringLiteral("unreadable message on %1: %2").arg(ns, unreadable));
        launch->fail(QStringLiteral("Unreadable message from the receiver: %1").arg(unreadable));
        return;
    }
    if (!payload)
        return;
    const QString type = payload->value("type").toString();

    if (ns == CastNamespaces::receiver && type == "RECEIVER_STATUS") {
        const auto info = CastReceiverChannel::parseReceiverStatus(*payload);
        if (!info)
            return;
        updateVolume(info->volumeLevel);
        // The first status that parses ends the launch wait; later ones only update the volume.
        // The id is stored before succeed() so that whoever the signal wakes finds it there.
        if (!launch->isDone()) {
            m_transportId = info->transportId;
            launch->succeed();
        }
    } else if (ns == CastNamespaces::media && type == "MEDIA_STATUS") {
        const auto info = CastMediaChannel::parseMediaStatus(*payload);
        // loadMedia() puts the ids of failed attempts in this set. A late report about one of them
        // would otherwise overwrite the media session id and state while the next attempt runs.
        if (info && m_deprecatedMediaSessionIds.contains(info->mediaSessionId))
            return;
        _handleMediaStatus(*payload);
    }
}

void ChromecastSession::_handleMediaStatus(const QJsonObject &payload)
{
    const auto info = CastMediaChannel::parseMediaStatus(payload);
    if (!info)
        return;
    m_mediaSessionId = info->mediaSessionId;
    updatePosition(toMs(info->currentTime));
    // A status without a duration keeps the one known before.
    if (info->duration)
        updateDuration(toMs(*info->duration));
    if (const auto state = mapPlayerState(info->playerState))
        stateMachine().tryTransitionTo(*state);
    // The isActive() test matters because starting a running QTimer restarts its period: statuses
    // arriving faster than the poll interval would keep pushing the next poll away. PAUSED and
    // LOADING leave the timer as it is.
    if (info->playerState == "PLAYING" || info->playerState == "BUFFERING") {
        if (!m_pollTimer.isActive())
            startPolling();
    } else if (info->playerState == "IDLE") {
        stopPolling();
    }
}

QCoro::Task<void> ChromecastSession::loadMedia(CastMedia media)
{
    if (!m_transportId)
        throw StateError(kNotConnected);
    // A second call during a load returns at once without an error and without queuing its media.
    if (m_isLoading)
        co_return;
    // As in connect(): after every wait, only touch the session when it is still this load's.
    const QPointer<ChromecastSession> self(this);
    const quint64 generation = m_generation;
    const auto superseded = [&] { return !self || generation != m_generation; };
    m_isLoading = true;
    // Runs on every exit, exceptions included. It must be declared after `self`, `generation` and
    // `superseded`, since locals are destroyed in reverse order and it still uses them. When
    // superseded it leaves the flag to the newer owner.
    const auto clearLoading = qScopeGuard([&] {
        if (!superseded())
            m_isLoading = false;
    });

    stateMachine().transitionTo(SessionState::loading);
    // Ids are only remembered for the attempts of one loadMedia() call.
    m_deprecatedMediaSessionIds.clear();
    co_await m_proxy->start(device().addressText());
    if (superseded())
        throw MediaLoadFailedException(disconnectedText());

    // Only HLS gets two attempts. Any other type has this single one, and its exception goes
    // straight to the caller.
    if (media.mediaType != CastMediaType::hls) {
        // A raw transport stream reaches the receiver as a one-entry HLS playlist.
        const TransformedMedia transformed = co_await TsHlsMediaTransformer::instance().transform(media, m_proxy);
        // Takes the transformed type and not the media's own, because the content type in the LOAD
        // must match what the proxy serves at that address.
        co_await _attemptLoad(QStringLiteral("standard"), transformed.type, media, transformed.url);
        co_return;
    }

    std::exception_ptr lastFailure;
    // The bare address is tried first. Only a MediaLoadFailedException leads on to the muxed one;
    // a StateError, for example, leaves the loop and the method.
    for (const LoadMode mode : {LoadMode::bare, LoadMode::muxed}) {
        // An IDLE report may have moved the state to idle during the failed first attempt, so it
        // is put back to loading where the state machine permits that.
        if (state() != SessionState::loading && stateMachine().canTransitionTo(SessionState::loading))
            stateMachine().transitionTo(SessionState::loading);
        QString proxied;
        if (mode == LoadMode::bare) {
            proxied = m_proxy->registerMedia(media.url, false);
        } else {
            const std::optional<QString> muxed = co_await m_proxy->registerAltAudioMuxed(media.url);
            if (superseded())
                throw MediaLoadFailedException(disconnectedText());
            // Without a muxed address the second attempt still differs from the first, by the flag
            // passed to registerMedia().
            proxied = muxed ? *muxed : m_proxy->registerMedia(media.url, true);
        }
        try {
            co_await _attemptLoad(loadModeLabel(mode), CastMediaType::hls, media, proxied);
            co_return;
        } catch (const MediaLoadFailedException &e) {
            if (superseded())
                throw; // disconnected: no second attempt
            CastLog::write(kLog, QStringLiteral("attempt %1 failed: %2").arg(loadModeLabel(mode), e.message()));
            lastFailure = std::current_exception();
            if (m_mediaSessionId)
                m_deprecatedMediaSessionIds.insert(*m_mediaSessionId);
        }
    }
    stateMachine().tryTransitionTo(SessionState::idle);
    // Reached only when both modes have failed, so lastFailure is set. It holds the muxed
    // attempt's error; the bare one's is only in the log.
    std::rethrow_exception(lastFailure);
}

// Sends one LOAD and turns its outcome into a plain return or an exception. The parameters are
// taken by value so that the coroutine owns them across its wait.
QCoro::Task<void> ChromecastSession::_attemptLoad(QString label, CastMediaType effectiveType, CastMedia media,
                                                 QString proxiedUrl)
{
    const QPointer<ChromecastSession> self(this);
    const quint64 generation = m_generation;
    const std::chrono::milliseconds limit = m_timeouts.load;
    m_proxy->cleanupPreviousMedia(routeToken(proxiedUrl));
    const QByteArray load = m_mediaChannel.buildLoad(proxiedUrl, castMediaContentType(effectiveType), media.title);
    // Read right after buildLoad(), because it refers to the latest request and would be wrong
    // once another one is built.
    const int requestId = m_mediaChannel.lastRequestId();
    const std::optional<qint64> priorId = m_mediaSessionId;

    // Subscribing comes before the send, so an immediate answer is not missed. The prior id was
    // read before that, while it still names the old media.
    const std::shared_ptr<CompletionSignal> outcome = _waitForMediaStatus(requestId, priorId);
    // The connection may have been lost since loadMedia() checked it, for instance during the
    // proxy's waits or the bare attempt.
    if (!m_transportId) {
        cancelLoadWait();
        throw StateError(kNotConnected);
    }
    CastLog::write(kLog, QStringLiteral("LOAD (%1) %2").arg(label, UrlRedaction::redactUrl(media.url)));
    send(*m_transportId, CastNamespaces::media, load);

    const bool decided = co_await outcome->wait(limit);
    if (!self || generation != m_generation)
        throw MediaLoadFailedException(disconnectedText());
    if (!decided) {
        // Without this the handler would stay connected and go on judging messages for a load that
        // has already been given up.
        cancelLoadWait();
        throw MediaLoadFailedException(QStringLiteral("Chromecast loadMedia timed out after %1 seconds — receiver never "
                                                      "reported a playable state (attempt=%2)")
                                           .arg(secondsText(limit), label));
    }
    // A decided outcome needs no cancelling here, as whoever fired it has dropped the subscription
    // too.
    if (outcome->failed())
        throw MediaLoadFailedException(outcome->errorText());
}

// Replaces any earlier wait and returns a signal that the first message about the new LOAD
// decides: an error type fails it, a status with a new media session id and a state other than
// IDLE fulfils it.
std::shared_ptr<CompletionSignal> ChromecastSession::_waitForMediaStatus(int requestId, std::optional<qint64> priorId)
{
    cancelLoadWait();
    auto outcome = std::make_shared<CompletionSignal>();
    m_loadOutcome = outcome;
    CastMessageStream *stream = m_channel.messageStream();
    m_loadWaitSubscription << QObject::connect(stream, &CastMessageStream::message, this, [=, this](const CastMessage &m) {
        if (QString::fromStdString(m.namespace_()) != CastNamespaces::media)
            return;
        const auto payload = payloadObject(m);
        if (!payload)
            return;
        const QString type = payload->value("type").toString();
        static const QStringList errorTypes = {"LOAD_FAILED", "LOAD_CANCELLED", "INVALID_PLAYER_STATE",
                                               "INVALID_REQUEST", "ERROR"};
        if (errorTypes.contains(type)) {
            // With request id 7, an error carrying 5 or a non-numeric id is ignored. One carrying
            // 7 fails the load, and so does one without an id, since it can't be assigned to
            // another request.
            if (payload->contains("requestId")
                && (!payload->value("requestId").isDouble() || payload->value("requestId").toDouble() != requestId))
                return; // an answer to another request
            outcome->fail("Receiver returned " + type + _formatErrorDetail(*payload));
            cancelLoadWait();
            return;
        }
        if (type != "MEDIA_STATUS")
            return;
        const auto info = CastMediaChannel::parseMediaStatus(*payload);
        // With a prior id of 3, a status for 3 is skipped and one for 4 is considered. Without a
        // prior id nothing is skipped.
        if (priorId && info && info->mediaSessionId == *priorId)
            return; // still about the media before this LOAD
        // The general message handler receives the same message, so one status can be applied
        // twice. _handleMediaStatus() must therefore stay repeatable.
        _handleMediaStatus(*payload);
        if (!info)
            return;
        // IDLE decides nothing unless its reason is ERROR; otherwise the wait goes on, up to the
        // time limit.
        if (info->playerState == "IDLE") {
            if (info->idleReason == QStringLiteral("ERROR")) {
                outcome->fail("Receiver rejected media (IDLE/ERROR)" + _formatErrorDetail(*payload));
                cancelLoadWait();
            }
            return;
        }
        // Any state text other than IDLE counts as success here, including ones mapPlayerState()
        // does not know.
        outcome->succeed();
        cancelLoadWait();
    });
    return outcome;
}

// Drops the wait without firing its signal. A caller that wants the waiting coroutine to hear of
// it must fire the outcome first, or the coroutine sits out its time limit.
void ChromecastSession::cancelLoadWait()
{
    for (const auto &c : std::as_const(m_loadWaitSubscription))
        QObject::disconnect(c);
    m_loadWaitSubscription.clear();
    m_loadOutcome.reset();
}

void ChromecastSession::_onSocketLost(const QString &cause)
{
    // One loss can be reported by both the error and the done signal; the state set below makes
    // the second report a no-op.
    if (state() == SessionState::disconnected)
        return;
    CastLog::write(kLog, QStringLiteral("connection lost"));
    m_heartbeatTimer.stop();
    stopPolling();
    // A connect waiting for the launch report fails now, with what broke the connection.
    if (const auto launch = m_launch)
        launch->fail(cause.isEmpty() ? kReceiverClosed : cause);
    // A load waiting for the receiver fails now instead of running into its time limit.
    if (const auto outcome = m_loadOutcome)
        outcome->fail(QStringLiteral("Connection to the receiver was lost"));
    cancelLoadWait();
    // From here loadMedia() refuses with StateError until a new connect() succeeds. The generation
    // stays unchanged, so a connect that was waiting still owns the session and does its own
    // cleanup.
    m_transportId.reset();
    m_mediaSessionId.reset();
    m_isLoading = false;
    stateMachine().transitionTo(SessionState::disconnected);
}

QCoro::Task<void> ChromecastSession::disconnect()
{
    ++m_generation; // a connect or load still waiting no longer owns the session
    m_heartbeatTimer.stop();
    stopPolling();
    endPendingWaits();
    m_isLoading = false;
    // The CLOSE messages are a courtesy to the receiver. The connection may be gone already, and
    // that must not stop the rest of the disconnect.
    try {
        if (m_transportId)
            send(*m_transportId, CastNamespaces::connection, CastReceiverChannel::buildClose());
        send(CastNamespaces::platformReceiverId, CastNamespaces::connection, CastReceiverChannel::buildClose());
    } catch (...) {
    }
    m_transportId.reset();
    m_mediaSessionId.reset();
    // The session counts as disconnected before the slow closing begins, so nobody has to wait for
    // the sockets to see the new state.
    stateMachine().transitionTo(SessionState::disconnected);

    cancelMessageSubscription();
    auto remaining = std::make_shared<int>(2);
    auto allDone = std::make_shared<CompletionSignal>();
    // QCoro tasks start running when called, so both closings proceed side by side. They share
    // ownership of the counter and the signal, which therefore outlive this coroutine if it stops
    // waiting first.
    runSwallowing(m_channel.close(), remaining, allDone);
    runSwallowing(m_proxy->stop(), remaining, allDone);
    // Whether the time limit was hit makes no difference. No member is used after this wait, as
    // the session may be deleted meanwhile.
    co_await allDone->wait(m_timeouts.disconnect);
    CastLog::write(kLog, QStringLiteral("disconnected"));
}
