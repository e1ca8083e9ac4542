#pragma once
// What the client asks the engine to cast; only read by the engine.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <chrono>
#include <optional>

enum class CastMediaType { hls = 0, mp4 = 1, mkv = 2, mpegTs = 3 };

// "hls", "mp4", "mkv", "mpegTs".
QString castMediaTypeName(CastMediaType type);
// "CastMediaType.hls".
QString castMediaTypeText(CastMediaType type);
// The content type a Chromecast LOAD carries: "application/x-mpegURL", "video/mp4", ...
QString castMediaContentType(CastMediaType type);
std::optional<CastMediaType> castMediaTypeFromName(const QString &name);

// A side-loaded WebVTT subtitle track.
struct CastMediaTrack
{
    int trackId = 0;
    QString trackContentId; // URL of the WebVTT file
    QString name;
    QString language;

    // "trackId", "type", "subtype", "trackContentId", "trackContentType", "name", "language".
    QByteArray toJson() const;
};

struct CastMedia
{
    QString url;
    CastMediaType mediaType = CastMediaType::hls;
    QMap<QString, QString> headers;              // carried; no session sends them on
    std::optional<QString> title;                // Chromecast LOAD metadata title
    std::optional<QString> imageUrl;             // carried; no load sends it
    std::optional<std::chrono::milliseconds> startPosition; // carried; loads start at 0
    QList<CastMediaTrack> subtitleTracks;        // carried; no load sends tracks

    CastMedia() = default;
    CastMedia(QString url, CastMediaType mediaType, std::optional<QString> title = std::nullopt)
        : url(std::move(url)), mediaType(mediaType), title(std::move(title))
    {
    }
};
