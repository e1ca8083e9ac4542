/*
 * Fills in missing track languages from the stream's own playlists. audioTracks() and
 * subtitleTracks() both go through readIfNeeded(), which may start one background read for the
 * address, and they return the engine's tracks unchanged until an answer is stored. One answer
 * serves both kinds of track. A generation number raised at every address change ties a read to
 * the address it began with.
 */
#include "apps/iptv_player/views/hls_track_language_hints.h"

#include "core/utils/detached_task.h"

#include <QPointer>
#include <QUrl>

namespace {
bool isPseudoTrack(const IptvEngineTrack &t) { return t.id == QLatin1String("auto") || t.id == QLatin1String("no"); }
} // namespace

void HlsTrackLanguageHints::setStreamUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_reading = false;
    m_languages.reset();
    ++m_generation; // an answer for the old address is dropped
}

bool HlsTrackLanguageHints::isHlsAddress(const QString &url)
{
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Only the path is tested, so a query does not hide the ending: "/live.m3u8?id=7" still
    // counts.
    const QString path = u.path();
    return path.endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive) || path.endsWith(QLatin1String(".m3u"), Qt::CaseInsensitive);
}

QList<IptvEngineTrack> HlsTrackLanguageHints::withLanguages(QList<IptvEngineTrack> tracks, const QStringList &languages)
{
    const auto real = std::count_if(tracks.cbegin(), tracks.cend(), [](const IptvEngineTrack &t) { return !isPseudoTrack(t); });
    // With "auto", "no", "1" and "2" from the engine there are two real tracks, so exactly two
    // languages are accepted; three would leave the list as it came.
    if (real != languages.size())
        return tracks;
    int next = 0;
    for (IptvEngineTrack &t : tracks) {
        if (isPseudoTrack(t))
            continue;
        // The index advances even when the track keeps its own language, which holds both lists in
        // step.
        const QString &language = languages[next++];
        if (t.language.isEmpty())
            t.language = language;
    }
    return tracks;
}

QList<IptvEngineTrack> HlsTrackLanguageHints::audioTracks(const QList<IptvEngineTrack> &engineTracks)
{
    readIfNeeded(engineTracks);
    return m_languages ? withLanguages(engineTracks, m_languages->audio) : engineTracks;
}

QList<IptvEngineTrack> HlsTrackLanguageHints::subtitleTracks(const QList<IptvEngineTrack> &engineTracks)
{
    readIfNeeded(engineTracks);
    return m_languages ? withLanguages(engineTracks, m_languages->subtitles) : engineTracks;
}

void HlsTrackLanguageHints::readIfNeeded(const QList<IptvEngineTrack> &engineTracks)
{
    // m_reading stays set after a read that gave nothing, so an address is asked at most once
    // until it changes.
    if (m_reading || !isHlsAddress(m_url))
        return;
    // Only where the labels must tell tracks apart: a lone track needs no name, and the
    // extra requests stay away from the many streams that carry one audio track.
    const auto real = std::count_if(engineTracks.cbegin(), engineTracks.cend(), [](const IptvEngineTrack &t) { return !isPseudoTrack(t); });
    const bool unnamed = std::any_of(engineTracks.cbegin(), engineTracks.cend(), [](const IptvEngineTrack &t) {
        return !isPseudoTrack(t) && t.title.isEmpty() && t.language.isEmpty();
    });
    if (real < 2 || !unnamed)
        return;
    m_reading = true;
    // The values go in as parameters, not captures: a coroutine keeps its parameters in its own
    // frame, while the lambda object is gone after the first suspension.
    runDetached([](QPointer<HlsTrackLanguageHints> self, QUrl url, quint64 generation) -> QCoro::Task<void> {
        const std::optional<Hls::TrackLanguages> languages = co_await Hls::probeTrackLanguages(url);
        if (!self || self->m_generation != generation || !languages)
            co_return;
        // Stored before the signal, so a listener that asks for the tracks again gets the
        // languages.
        self->m_languages = languages;
        emit self->languagesArrived();
    }(QPointer<HlsTrackLanguageHints>(this), QUrl(m_url), m_generation));
}
