#pragma once
// The languages an HLS stream's tracks have but the engine does not report: its HLS reader
// drops the languages that the segments' program tables carry, so a stream with two audio
// languages muxed into its segments would list its tracks as "1" and "2".
//
// The view asks for the tracks through here. When an http(s) ".m3u8" address lists two or
// more real tracks (not "auto" or "no") of one kind and one of them comes without a title and
// a language, the stream's playlists are read once for that address
// (Hls::probeTrackLanguages); once they answer, languagesArrived() asks the view to report
// its tracks again. A language is only filled in where the engine gave none, and only when
// the stream lists exactly as many tracks of that kind as the engine does: a doubtful match
// leaves the tracks as reported.
#include "core/hls/hls_track_languages.h"
#include "media/iptv_playback_engine.h"

#include <QObject>
#include <optional>

class HlsTrackLanguageHints : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The address being played; a new one forgets what the last one answered.
    void setStreamUrl(const QString &url);

    // The engine's tracks with the languages the stream gives filled in. May start reading them.
    QList<IptvEngineTrack> audioTracks(const QList<IptvEngineTrack> &engineTracks);
    QList<IptvEngineTrack> subtitleTracks(const QList<IptvEngineTrack> &engineTracks);

    bool hasAnswer() const { return m_languages.has_value(); }
    static bool isHlsAddress(const QString &url);
    // `languages` holds one entry per real track, in engine order.
    static QList<IptvEngineTrack> withLanguages(QList<IptvEngineTrack> tracks, const QStringList &languages);

signals:
    void languagesArrived();

private:
    void readIfNeeded(const QList<IptvEngineTrack> &engineTracks);

    QString m_url;
    bool m_reading = false; // started for m_url (answered or not)
    quint64 m_generation = 0;
    std::optional<Hls::TrackLanguages> m_languages;
};
