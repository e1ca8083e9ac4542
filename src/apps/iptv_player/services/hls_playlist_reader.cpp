#include "apps/iptv_player/services/hls_playlist_reader.h"

#include "core/hls/hls_playlist.h"
#include "core/hls/hls_url_resolver.h"

HlsPlaylist readHlsPlaylist(const QByteArray &body, const QUrl &base)
{
    HlsPlaylist playlist;
    const Hls::Playlist read = Hls::readPlaylist(body);
    const Hls::UrlResolver resolver(base);

    // A master playlist: the first variant that has a URI.
    for (const Hls::Variant &variant : read.variants) {
        if (variant.uri.isEmpty())
            continue;
        playlist.variantUrl = resolver.resolveUrl(variant.uri);
        if (!playlist.variantUrl.isEmpty())
            return playlist;
        break;
    }

    playlist.segments.reserve(read.segments.size());
    for (const Hls::Segment &segment : read.segments)
        playlist.segments.append(resolver.resolveUrl(segment.uri));
    playlist.endList = read.endList;
    for (const Hls::AttributeList &key : read.keys)
        playlist.encrypted = playlist.encrypted
                             || key.value(u"METHOD").compare(QLatin1String("NONE"), Qt::CaseInsensitive) != 0;
    playlist.hasInitSection = !read.maps.isEmpty();
    for (const Hls::Tag &tag : read.tags)
        playlist.byteRanges = playlist.byteRanges || tag.name == QLatin1String("#EXT-X-BYTERANGE");
    return playlist;
}
