#include "cast/core/cast_media.h"

QString castMediaTypeName(CastMediaType type)
{
    switch (type) {
    case CastMediaType::hls: return QStringLiteral("hls");
    case CastMediaType::mp4: return QStringLiteral("mp4");
    case CastMediaType::mkv: return QStringLiteral("mkv");
    case CastMediaType::mpegTs: return QStringLiteral("mpegTs");
    }
    return {};
}

QString castMediaTypeText(CastMediaType type) { return QStringLiteral("CastMediaType.") + castMediaTypeName(type); }

QString castMediaContentType(CastMediaType type)
{
    switch (type) {
    case CastMediaType::hls: return QStringLiteral("application/x-mpegURL");
    case CastMediaType::mp4: return QStringLiteral("video/mp4");
    case CastMediaType::mkv: return QStringLiteral("video/x-matroska");
    case CastMediaType::mpegTs: return QStringLiteral("video/mp2t");
    }
    return {};
}

std::optional<CastMediaType> castMediaTypeFromName(const QString &name)
{
    for (CastMediaType t : {CastMediaType::hls, CastMediaType::mp4, CastMediaType::mkv, CastMediaType::mpegTs})
        if (castMediaTypeName(t) == name)
            return t;
    return std::nullopt;
}

OrderedJsonObject CastMediaTrack::toJson() const
{
    OrderedJsonObject json;
    json.insert("trackId", trackId)
        .insert("type", "TEXT")
        .insert("subtype", "SUBTITLES")
        .insert("trackContentId", trackContentId)
        .insert("trackContentType", "text/vtt")
        .insert("name", name)
        .insert("language", language);
    return json;
}
