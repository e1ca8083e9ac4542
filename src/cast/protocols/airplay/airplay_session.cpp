/*
 * Drives one receiver from connect through load and polling to disconnect. Connecting creates a
 * client and asks for its server info; loading starts the proxy, transforms the media, sends the
 * play request and then starts the poll timer, whose replies set position, duration and state. The
 * coroutines share m_generation, which changes whenever a client is dropped or a disconnect
 * begins, so a resumed wait can tell that its connection is over.
 */
#include "cast/protocols/airplay/airplay_session.h"

#include "cast/core/cast_exception.h"
#include "cast/core/cast_log.h"
#include "cast/core/media_proxy.h"
#include "cast/core/media_transformer.h"
#include "core/url_redaction.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {
const char *const kLog = "AirPlay";
const QString kNotConnected = QStringLiteral("AirPlaySession is not connected. Call connect() first.");

// Seconds as whole milliseconds, rounded half away from zero; absurd values are clamped, not
// overflowed. Not a number or infinite: the receiver does not know (none).
std::optional<std::chrono::milliseconds> wholeMs(double seconds)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    // The clamp comes before llround, whose result is unspecified for values that do not fit its
    // return type.
    return std::chrono::milliseconds(std::llround(std::clamp(seconds * 1000.0, -9.0e15, 9.0e15)));
}
} // namespace

AirPlaySession::AirPlaySession(CastDevice device, QObject *parent)
    : CastSession(std::move(device), parent), m_proxy(new MediaProxy(this))
{
    // A tick is skipped while a poll is still waiting, so a slow receiver does not pile up
    // requests.
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_client && !m_isPolling)
            pollOnce();
    });
}

AirPlaySession::~AirPlaySession() { ++m_generation; }

// Raising the generation ends what still waits on the old client. Deletion is deferred because the
// caller may be running inside a resumption that the client's own request started.
void AirPlaySession::dropClient()
{
    ++m_generation;
    if (m_client) {
        m_client->close();
        m_client->deleteLater();
    }
    m_client = nullptr;
}

QCoro::Task<void> AirPlaySession::connect()
{
    stateMachine().transitionTo(SessionState::connecting);
    dropClient();
    m_client = new AirPlayClient(device().addressText(), device().port(), m_timeouts, this);
    // Read after dropClient() has raised it, so it belongs to the new client.
    const quint64 generation = m_generation;
    QPointer<AirPlaySession> self(this);
    std::exception_ptr failure;
    bool needsPairing = false;
    try {
        co_await m_client->getServerInfo();
    } catch (const AirPlayClientException &e) {
        // The status is available only in the text of the exception, "... failed with status 403".
        needsPairing = e.message().contains(QLatin1String("403"));
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure is looked at: an error of a superseded connection is dropped, not
    // reported, and leaves the state alone.
    if (!self || generation != m_generation)
        co_return; // disconnected (or reconnected) meanwhile
    if (!failure) {
        stateMachine().transitionTo(SessionState::connected);
        co_return;
    }
    dropClient();
    stateMachine().transitionTo(SessionState::disconnected);
    if (needsPairing)
        throw NeedsPairingException(QStringLiteral("AirPlay device \"%1\" requires pairing. Call pairSetup(pin) first.")
                                        .arg(device().name()));
    std::rethrow_exception(failure);
}

QCoro::Task<void> AirPlaySession::loadMedia(CastMedia media)
{
    // A second load during a running one returns at once, without an error and without being
    // queued.
    if (m_isLoading)
        co_return;
    m_isLoading = true;
    QPointer<AirPlaySession> self(this);
    // Clears the flag on each way out, including the throw just below; otherwise later loads would
    // be ignored.
    const auto clearLoading = qScopeGuard([self] {
        if (self)
            self->m_isLoading = false;
    });
    if (!m_client)
        throw StateError(kNotConnected);
    stateMachine().transitionTo(SessionState::loading);
    const quint64 generation = m_generation;
    // `self` is tested first, so no member is read once the session is gone.
    const auto current = [&] { return self && generation == m_generation && m_client; };
    try {
        // The proxy has to run before the transform, which receives it to produce the address sent
        // to the receiver.
        co_await m_proxy->start(device().addressText());
        if (!current())
            co_return;
        const TransformedMedia transformed = co_await DefaultMediaTransformer::instance().transform(media, m_proxy);
        if (!current())
            co_return;
        CastLog::write(kLog, QStringLiteral("play %1").arg(UrlRedaction::redactUrl(media.url)));
        co_await m_client->play(transformed.url);
        if (!current())
            co_return;
        startPolling();
    } catch (...) {
        // Only a load that is still current may move the state; the exception goes to the caller
        // in either case.
        if (current())
            stateMachine().tryTransitionTo(SessionState::idle);
        throw;
    }
}

void AirPlaySession::startPolling()
{
    m_pollTimer.stop();
    m_pollTimer.start(int(m_timeouts.poll.count()));
}

void AirPlaySession::stopPolling() { m_pollTimer.stop(); }

QCoro::Task<void> AirPlaySession::pollOnce()
{
    m_isPolling = true;
    QPointer<AirPlaySession> self(this);
    const quint64 generation = m_generation;
    std::optional<PlaybackInfo> info;
    try {
        info = co_await m_client->getPlaybackInfo();
    } catch (const std::exception &e) {
        // A failed poll is only logged; the timer keeps running and the next tick tries again.
        if (self && generation == m_generation)
            CastLog::write(kLog, QStringLiteral("playback-info failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self)
        co_return;
    m_isPolling = false;
    if (info && generation == m_generation)
        _updateFromPlaybackInfo(*info);
}

void AirPlaySession::_updateFromPlaybackInfo(const PlaybackInfo &info)
{
    if (const auto position = wholeMs(info.position))
        updatePosition(*position);
    if (const auto duration = wholeMs(info.duration))
        updateDuration(*duration);
    // Readiness goes before rate: a receiver that is not ready counts as buffering even at rate 0.
    // A negative rate leaves the state unchanged.
    if (!info.readyToPlay)
        stateMachine().tryTransitionTo(SessionState::buffering);
    else if (info.rate == 0)
        stateMachine().tryTransitionTo(SessionState::paused);
    else if (info.rate > 0)
        stateMachine().tryTransitionTo(SessionState::playing);
}

QCoro::Task<void> AirPlaySession::disconnect()
{
    stopPolling();
    QPointer<AirPlaySession> self(this);
    // The local pointer remembers which client this disconnect is about, since m_client may be
    // another one after the wait.
    if (QPointer<AirPlayClient> client = m_client) {
        ++m_generation; // pending loads and polls are over
        try {
            co_await client->stop();
        } catch (const std::exception &e) {
            CastLog::write(kLog, QStringLiteral("stop failed: %1").arg(QString::fromUtf8(e.what())));
        }
        if (!self)
            co_return;
        // A connect during the wait has installed its own client, which must not be dropped here.
        if (m_client == client)
            dropClient();
    }
    // Runs without a client too. The receiver is told to stop first, while the proxy can still
    // serve it.
    co_await m_proxy->stop();
    if (!self)
        co_return;
    m_isPolling = false;
    stateMachine().tryTransitionTo(SessionState::disconnected);
}
