/*
 * Maps media types to their names and content types and writes a subtitle track as JSON. The plain
 * name is the base form: the text form adds a prefix to it, and the reverse lookup compares
 * against it.
 */
#include "cast/core/cast_media.h"

#include "core/json/ordered_json_writer.h"

QString castMediaTypeName(CastMediaType type)
{
    switch (type) {
    case CastMediaType::hls: return QStringLiteral("hls");
    case CastMediaType::mp4: return QStringLiteral("mp4");
    case CastMediaType::mkv: return QStringLiteral("mkv");
    case CastMediaType::mpegTs: return QStringLiteral("mpegTs");
    }
    // Reached only by a value outside the enumerators, such as a cast integer; the name is then
    // empty.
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
    // Compares with the output of castMediaTypeName, so the spelling lives in one place. The match
    // is case-sensitive: "mpegTs" is found, "mpegts" is not. A new enumerator must be added to
    // this list too.
    for (CastMediaType t : {CastMediaType::hls, CastMediaType::mp4, CastMediaType::mkv, CastMediaType::mpegTs})
        if (castMediaTypeName(t) == name)
            return t;
    return std::nullopt;
}

QByteArray CastMediaTrack::toJson() const
{
    return OrderedJsonWriter()
        .beginObject()
        .key(QStringLiteral("trackId")).value(trackId)
        .key(QStringLiteral("type")).value("TEXT")
        .key(QStringLiteral("subtype")).value("SUBTITLES")
        .key(QStringLiteral("trackContentId")).value(trackContentId)
        .key(QStringLiteral("trackContentType")).value("text/vtt")
        .key(QStringLiteral("name")).value(name)
        .key(QStringLiteral("language")).value(language)
        .endObject()
        .toJson();
}
