/*
 * Plays one local audio file and passes the player's reports on to QML as properties. _initAudio()
 * runs once the QML component is complete, creates the player, connects its signals and opens the
 * file; playback starts from the open callback. Failure, leaving the route and destruction all end
 * in dispose(), which frees the player, and the controls do nothing without one.
 */
#include "apps/iptv_player/screens/local/iptv_local_audio_screen_state.h"

#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/ui/snack_bar_service.h"
#include "providers/audio/audio_settings.h"

IptvLocalAudioScreenState::IptvLocalAudioScreenState(QObject *parent) : QObject(parent) {}

IptvLocalAudioScreenState::~IptvLocalAudioScreenState() { dispose(); }

void IptvLocalAudioScreenState::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
}

void IptvLocalAudioScreenState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void IptvLocalAudioScreenState::_initAudio()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    Navigator *navigator = Navigator::navigatorKey();
    // The depth with this page on top; a smaller one later means the page has left the stack.
    m_routeDepth = navigator->depth();
    // The page left the stack (Escape, the back arrow, an error): the sound stops now.
    connect(navigator, &Navigator::depthChanged, this, [this, navigator] {
        if (navigator->depth() < m_routeDepth)
            dispose();
    });
    _audioPlayer = std::make_unique<LocalAudioPlayer>(AudioSettings::fromEnvironment().audioOutput);
    LocalAudioPlayer *player = _audioPlayer.get();
    // The signals are connected before the file is opened, so no report from the opening is
    // missed.
    connect(player, &LocalAudioPlayer::positionChanged, this, [this](qint64 ms) {
        _position = ms;
        emit positionChanged();
    });
    connect(player, &LocalAudioPlayer::durationChanged, this, [this](qint64 ms) {
        _duration = ms;
        emit durationChanged();
    });
    connect(player, &LocalAudioPlayer::playerStateChanged, this, [this](bool playing) {
        _isPlaying = playing;
        _isReady = true;
        emit playerStateChanged();
    });
    // The path is read here once; a later setPath() changes the property but does not open another
    // file.
    player->setFilePath(m_path, this, [this](bool ok, const QString &error) {
        if (!ok) {
            fail(error);
            return;
        }
        if (_audioPlayer)
            _audioPlayer->play();
    });
}

void IptvLocalAudioScreenState::fail(const QString &error)
{
    if (m_failed)
        return;
    m_failed = true;
    Log::console(QStringLiteral("Error initializing audio: ") + error);
    // After disposal the failure is only logged: the page has already gone, so there is no notice
    // and no pop.
    if (m_disposed)
        return;
    SnackBarService::instance()->show(kErrorNotice + error, SnackBarService::kRed, 4000);
    Navigator *navigator = Navigator::navigatorKey();
    // At another depth this page is not the top route, and pop() would close the wrong one.
    // Popping may already dispose through depthChanged, which makes the call below a harmless
    // repeat.
    if (navigator->depth() == m_routeDepth)
        navigator->pop();
    dispose();
}

void IptvLocalAudioScreenState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    // Dropping the player cuts its reports and stops the sound now.
    _audioPlayer.reset();
}

qint64 IptvLocalAudioScreenState::skipTarget(qint64 positionMs, int seconds, qint64 durationMs)
{
    // With a length of 180000 ms, 10 s forward from 175000 gives 185000 and lands on 180000; 10 s
    // back from 4000 gives -6000 and lands on 0.
    const qint64 target = positionMs + qint64(seconds) * 1000;
    if (target < 0)
        return 0;
    if (target > durationMs)
        return qMax<qint64>(0, durationMs);
    return target;
}

void IptvLocalAudioScreenState::_skip(int seconds)
{
    if (!_audioPlayer)
        return;
    _audioPlayer->seekMs(skipTarget(_audioPlayer->positionMs(), seconds, _duration));
}

void IptvLocalAudioScreenState::togglePlay()
{
    if (!_audioPlayer)
        return;
    if (_isPlaying)
        _audioPlayer->pause();
    else
        _audioPlayer->play();
}

void IptvLocalAudioScreenState::seekTo(double ms)
{
    if (!_audioPlayer)
        return;
    // While the length is still 0, both bounds are 0 and any seek goes to the start.
    _audioPlayer->seekMs(qBound<qint64>(0, qint64(ms), qMax<qint64>(0, _duration)));
}

QString IptvLocalAudioScreenState::_formatDuration(qint64 ms)
{
    const qint64 totalSeconds = qMax<qint64>(0, ms) / 1000;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}
