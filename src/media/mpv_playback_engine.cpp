/*
 * Drives one libmpv player and turns its events into the signals of the playback interface. open()
 * stores the request, and sendOpen() passes it on once the video surface is settled, whichever of
 * the two comes last. Property and file events update a few flags, from which updateStates()
 * derives buffering and playing. Position and duration are read from values already observed, and
 * log lines pass a filter before they become errors.
 */
#include "media/mpv_playback_engine.h"

#include "media/iptv_player_engine_options.h"
#include "media/mpv/mpv_names.h"

#include <QVariantMap>

namespace {
const QString kLogTag = QStringLiteral("[IPTV Desktop Player] ");
constexpr int kPositionIntervalMs = 250;

// Choices offered ahead of the real tracks. Their ids are values that libmpv's aid and sid
// properties accept, so the select methods can pass them on like a track number.
QList<IptvEngineTrack> pseudoTracks()
{
    return {{QStringLiteral("auto"), {}, {}}, {QStringLiteral("no"), {}, {}}};
}
} // namespace

MpvPlaybackEngine::MpvPlaybackEngine(const QString &url, const Config &config, QObject *parent)
    : IptvPlaybackEngine(parent), m_audio(pseudoTracks()), m_subtitles(pseudoTracks())
{
    m_engine = new MpvEngine(IptvPlayerEngineOptions::forStream(url, config.renderVideo ? "libmpv" : "null", config.audioOutput),
                             kLogTag, this);
    // With no usable player nothing is connected or observed; the object still exists so that
    // initError() can tell the reason.
    if (!m_engine->isValid())
        return;
    // With the null video output there is no surface to wait for, so open() can send its file at
    // once.
    if (!config.renderVideo)
        m_engine->markSurfaceSettled();
    // Covers an open() that came before the surface. The pending flag keeps a repeated signal from
    // loading the file again.
    connect(m_engine, &MpvEngine::surfaceSettled, this, [this] {
        if (m_openPending)
            sendOpen();
    });
    connect(m_engine, &MpvEngine::propertyChanged, this, &MpvPlaybackEngine::onProperty);
    connect(m_engine, &MpvEngine::logMessage, this, &MpvPlaybackEngine::onLog);
    connect(m_engine, &MpvEngine::fileLoaded, this, [this] {
        m_fileLoaded = true;
        updateStates();
    });
    // From here until fileLoaded the flag stays false, so a replaced file does not count as
    // playing while the next one is being opened.
    connect(m_engine, &MpvEngine::fileStarted, this, [this] {
        m_fileLoaded = false;
        updateStates();
    });
    connect(m_engine, &MpvEngine::fileEnded, this, [this] {
        m_fileLoaded = false;
        updateStates();
    });
    m_engine->requestLogMessages("error");
    using namespace MpvNames;
    for (const char *name : {Pause, CoreIdle, PausedForCache, TrackList, SubText, Duration})
        m_engine->observe(name);
    m_engine->observe(TimePos, kPositionIntervalMs);
}

MpvPlaybackEngine::~MpvPlaybackEngine() = default;

IptvPlaybackEngineFactory MpvPlaybackEngine::factory(const Config &config)
{
    // The settings are captured by value, so the factory can outlive the Config it was made from.
    return [config](const QString &url) -> std::unique_ptr<IptvPlaybackEngine> {
        return std::make_unique<MpvPlaybackEngine>(url, config);
    };
}

QString MpvPlaybackEngine::initError() const
{
    return m_engine->isValid() ? QString() : m_engine->errorString();
}

void MpvPlaybackEngine::open(const QString &url, int startSeconds)
{
    // A second open() before the surface is settled overwrites the first, and only the latest
    // address and start are sent.
    m_pendingUrl = url;
    m_pendingStart = startSeconds;
    m_openPending = true;
    // With the render API the surface must exist before the file opens, or the
    // engine disables video for it.
    if (m_engine->isSurfaceSettled())
        sendOpen();
}

void MpvPlaybackEngine::sendOpen()
{
    m_openPending = false;
    // A map lets libmpv match the arguments by name, so options can be added or left out without
    // regard to its position.
    QVariantMap cmd{{QStringLiteral("name"), QString::fromLatin1(MpvNames::LoadFile)},
                    {QStringLiteral("url"), m_pendingUrl},
                    {QStringLiteral("flags"), QStringLiteral("replace")}};
    // A seek sent right after loadfile is lost; the per-file start option is not.
    if (m_pendingStart > 0)
        cmd.insert(QStringLiteral("options"), QStringLiteral("%1=%2").arg(QLatin1String(MpvNames::Start)).arg(m_pendingStart));
    // A start of 90 adds the option text "start=90"; zero or a negative start adds none, and the
    // file begins at its default position.
    m_engine->command(cmd);
    // Players are created paused; opening starts playback.
    m_engine->setProperty(MpvNames::Pause, false);
}

void MpvPlaybackEngine::seek(double seconds)
{
    m_engine->command(QVariantList{QString::fromLatin1(MpvNames::Seek), seconds, QStringLiteral("absolute")});
}

void MpvPlaybackEngine::setVolume(int volume) { m_engine->setProperty(MpvNames::Volume, volume); }

void MpvPlaybackEngine::setPaused(bool paused) { m_engine->setProperty(MpvNames::Pause, paused); }

static std::optional<double> numberOrNone(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || !ok)
        return std::nullopt;
    return d;
}

// Both are observed: the values come from the latest events, without waiting for the player's core.
std::optional<double> MpvPlaybackEngine::position() const { return numberOrNone(m_engine->observedValue(MpvNames::TimePos)); }

std::optional<double> MpvPlaybackEngine::duration() const { return numberOrNone(m_engine->observedValue(MpvNames::Duration)); }

void MpvPlaybackEngine::selectAudioTrack(const QString &id) { m_engine->setProperty(MpvNames::Aid, id); }

void MpvPlaybackEngine::selectSubtitleTrack(const QString &id) { m_engine->setProperty(MpvNames::Sid, id); }

// The order of the tests matters: the sound device message comes from "cplayer", which is also in
// the module list, so it must be ruled out before the list is consulted. The level must be exactly
// "error"; other levels are ignored here.
bool MpvPlaybackEngine::isReportedError(const QString &prefix, const QString &level, const QString &text)
{
    if (level != QLatin1String("error"))
        return false;
    static const QStringList modules{QStringLiteral("file"), QStringLiteral("vd"), QStringLiteral("ad"),
                                     QStringLiteral("cplayer"), QStringLiteral("stream")};
    // A machine without a working sound device still shows the picture: that is no playback error.
    if (prefix == QLatin1String("cplayer") && text.startsWith(QLatin1String("Could not open/initialize audio device")))
        return false;
    if (modules.contains(prefix))
        return true;
    return prefix == QLatin1String("ffmpeg") && text.startsWith(QLatin1String("tcp:"));
}

void MpvPlaybackEngine::onLog(const QString &prefix, const QString &level, const QString &text)
{
    if (isReportedError(prefix, level, text))
        emit errorOccurred(text);
}

// The names compare by content, since QByteArray's == with a C string does not compare pointers.
// Pause, core-idle and paused-for-cache fall through to updateStates(); the other branches emit
// their own signal or nothing and return.
void MpvPlaybackEngine::onProperty(const QByteArray &name, const QVariant &value)
{
    using namespace MpvNames;
    if (name == Pause)
        m_pause = value.toBool();
    else if (name == CoreIdle)
        m_coreIdle = value.toBool();
    else if (name == PausedForCache)
        m_pausedForCache = value.toBool();
    else if (name == TrackList) {
        parseTracks(value.toList());
        emit tracksChanged();
        return;
    } else if (name == SubText) {
        emit subtitleTextChanged(value.toString());
        return;
    } else if (name == TimePos) {
        // An unknown position is skipped, so listeners keep the last one, while an unknown
        // duration below is reported as 0.
        if (value.isValid())
            emit positionChanged(value.toDouble());
        return;
    } else if (name == Duration) {
        emit durationChanged(value.isValid() ? value.toDouble() : 0.0);
        return;
    } else {
        return;
    }
    updateStates();
}

// An idle, unpaused core counts as buffering, except while an open request still waits for its
// surface and no file is loaded. For example, core idle, pause false, file not loaded: pending
// true gives buffering false, and after sendOpen() has cleared pending the next event gives true.
// The paused-for-cache flag alone is enough for buffering.
void MpvPlaybackEngine::updateStates()
{
    const bool buffering = m_pausedForCache || (m_coreIdle && !m_pause && (m_fileLoaded || !m_openPending));
    const bool playing = m_fileLoaded && !m_pause && !m_coreIdle;
    if (buffering != m_buffering) {
        // Stored before the signal, so a slot that calls isBuffering() sees the new value. Signals
        // go out only on a change.
        m_buffering = buffering;
        emit bufferingChanged(buffering);
    }
    if (playing != m_playing) {
        m_playing = playing;
        emit playingChanged(playing);
    }
}

// Rebuilds both lists from nothing on every report, so tracks that have gone disappear and the
// pseudo tracks stay in front.
void MpvPlaybackEngine::parseTracks(const QVariantList &list)
{
    m_audio = pseudoTracks();
    m_subtitles = pseudoTracks();
    for (const QVariant &entry : list) {
        const QVariantMap t = entry.toMap();
        const QString type = t.value(QStringLiteral("type")).toString();
        // The numeric id becomes text, 2 turning into "2", which is the form the select methods
        // take. Entries that are neither audio nor sub, such as video, are dropped below.
        IptvEngineTrack track{t.value(QStringLiteral("id")).toString(), t.value(QStringLiteral("title")).toString(),
                              t.value(QStringLiteral("lang")).toString()};
        if (type == QLatin1String("audio"))
            m_audio.append(track);
        else if (type == QLatin1String("sub"))
            m_subtitles.append(track);
    }
}
