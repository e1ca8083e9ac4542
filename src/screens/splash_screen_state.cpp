/*
 * Drives the start-up wait: two timers animate the message and the progress bar while two
 * coroutines run side by side, one asking the portal for its version, the other waiting for the
 * session and audio probes. Only the waiting coroutine leads to the hand-over, so a slow or failed
 * update check never delays it. Both hold a copy of m_alive and test it after a suspension before
 * touching members, since the object may be destroyed meanwhile. Timing must be set before
 * start(), which reads the intervals.
 */
#include "screens/splash_screen_state.h"

#include "core/app_config.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/navigation/route_factory.h"
#include "core/net/http_client.h"
#include "core/portal_reply_caps.h"
#include "providers/audio/global_audio_notifier.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"

#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtQml>

namespace {

// Waits without blocking the event loop. The timer lives in the coroutine frame, and it is started
// before co_await because QCoro does not suspend on an inactive timer.
QCoro::Task<> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

SplashScreenState::SplashScreenState(QObject *parent) : QObject(parent)
{
    m_precached = [] { return GlobalAudioNotifier::instance().isPrecached(); };
    m_sessionLoading = [] { return authProvider().isLoading(); };
    connect(&_messageTimer, &QTimer::timeout, this, [this] {
        // Wraps from 6 back to 0, matching the seven loading messages of LocaleProvider.
        _messageIndex = (_messageIndex + 1) % 7;
        emit messageIndexChanged();
    });
    connect(&_progressTimer, &QTimer::timeout, this, &SplashScreenState::tickProgress);
}

// Coroutines still suspended share this flag and see false when they resume.
SplashScreenState::~SplashScreenState() { *m_alive = false; }

void SplashScreenState::start()
{
    // A second call would launch a second _initSplash and hand over twice.
    if (m_started)
        return;
    m_started = true;
    _checkForUpdates();
    _messageTimer.start(m_timing.messageMs);
    _progressTimer.start(m_timing.progressMs);
    // Reading the global audio creates it and starts the click warm-up.
    try {
        (void)GlobalAudioNotifier::instance();
    } catch (const std::exception &e) {
        Log::console(QStringLiteral("[Splash Screen] Failed to read audio provider on post frame: ") + QString::fromUtf8(e.what()));
    }
    _initSplash();
}

void SplashScreenState::tickProgress()
{
    // Steps of 8.5 reach 93.5 on the eleventh tick, then 95, 96.5 and 98, where the bar rests. The
    // last stretch to 100 belongs to _initSplash; ticks after that change nothing.
    if (_progress < 90)
        _progress += 8.5;
    else if (_progress < 98)
        _progress += 1.5;
    else
        return;
    emit progressChanged();
}

bool SplashScreenState::_isVersionNewer(const QString &remote, const QString &local)
{
    const QStringList r = remote.split(QLatin1Char('.'));
    const QStringList l = local.split(QLatin1Char('.'));
    QList<qint64> rn, ln;
    for (const QString &p : r) {
        bool ok = false;
        rn << p.toLongLong(&ok);
        // A part that is not a number, as in "1.1-beta", rules out ordering, so any difference
        // from the local version counts as newer.
        if (!ok)
            return remote != local;
    }
    for (const QString &p : l) {
        bool ok = false;
        ln << p.toLongLong(&ok);
        if (!ok)
            return remote != local;
    }
    for (int i = 0; i < rn.size(); ++i) {
        if (i >= ln.size())
            return true;
        if (rn[i] > ln[i])
            return true;
        if (rn[i] < ln[i])
            return false;
    }
    return false;
}

QCoro::Task<> SplashScreenState::_checkForUpdates()
{
    auto alive = m_alive;
    const QString configUrl = AppConfig::portalBaseUrl() + QStringLiteral("/api/config");
    Log::console(QStringLiteral("[Splash Screen] Checking for updates at: ") + configUrl + QStringLiteral(" (Local Version: ")
                 + kLocalVersion + QStringLiteral(")"));
    const HttpResponse response = co_await HttpClient::get(QUrl(configUrl), m_timing.updateTimeoutMs, PortalReplyCaps::kConfigBytes);
    if (!*alive)
        co_return;
    if (!response.completed()) {
        Log::console(QStringLiteral("[Splash Screen] Error checking for updates: ") + response.errorString);
        co_return;
    }
    Log::console(QStringLiteral("[Splash Screen] Update check response status: ") + QString::number(response.status));
    if (response.status != 200) {
        Log::console(QStringLiteral("[Splash Screen] Update check failed: Non-200 status code."));
        co_return;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &err);
    if (err.error != QJsonParseError::NoError) {
        Log::console(QStringLiteral("[Splash Screen] Error checking for updates: FormatException: ") + err.errorString());
        co_return;
    }
    Log::console(QStringLiteral("[Splash Screen] Update check response body: ") + QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
    const QJsonObject obj = doc.object();
    if (!doc.isObject() || obj.value(QStringLiteral("success")) != QJsonValue(true) || !obj.contains(QStringLiteral("iptv")))
        co_return;
    const QJsonObject iptv = obj.value(QStringLiteral("iptv")).toObject();
    const QJsonValue version = iptv.value(QStringLiteral("version"));
    // The version may come as text or as a number; a missing or null one becomes empty and ends
    // the check below.
    const QString latest = version.isUndefined() || version.isNull()
                               ? QString()
                               : (version.isString() ? version.toString() : version.toVariant().toString());
    Log::console(QStringLiteral("[Splash Screen] Comparing versions: Local: ") + kLocalVersion + QStringLiteral(", Latest: ") + latest);
    if (latest.isEmpty() || latest == kLocalVersion) {
        Log::console(QStringLiteral("[Splash Screen] No update: Server version matches local version."));
        co_return;
    }
    if (_isVersionNewer(latest)) {
        _latestVersion = latest;
        // Joined without a separator, so dmgUrl has to bring its own leading slash.
        _downloadUrl = AppConfig::portalBaseUrl() + iptv.value(QStringLiteral("dmgUrl")).toString();
        emit updateChanged();
        Log::console(QStringLiteral("[Splash Screen] Update detected! Version: ") + _latestVersion + QStringLiteral(", URL: ") + _downloadUrl);
    } else {
        Log::console(QStringLiteral("[Splash Screen] No update: Server version is not newer than local version."));
    }
}

QCoro::Task<> SplashScreenState::_initSplash()
{
    auto alive = m_alive;
    co_await sleepMs(m_timing.initialWaitMs);
    // *alive is tested first so that the probes and m_timing are not read after destruction. An
    // empty probe skips its wait; neither loop has a time limit.
    while (*alive && m_sessionLoading && m_sessionLoading())
        co_await sleepMs(m_timing.pollMs);
    while (*alive && m_precached && !m_precached())
        co_await sleepMs(m_timing.pollMs);
    if (!*alive)
        co_return;
    _progress = 100;
    emit progressChanged();
    co_await sleepMs(m_timing.finalPauseMs);
    if (*alive)
        _proceedToApp();
}

void SplashScreenState::_proceedToApp()
{
    // Timers stop before the signal and the hand-over, so no tick arrives while the screen is
    // being replaced.
    _messageTimer.stop();
    _progressTimer.stop();
    emit proceeded();
    if (m_proceed)
        m_proceed();
    else
        Navigator::navigatorKey()->pushAndRemoveAll(RouteFactory::screenUrl(RouteFactory::Target::StartMode), {}, 800);
}
