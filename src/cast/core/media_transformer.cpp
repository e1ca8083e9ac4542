/*
 * Registers a media's address with the proxy and returns what the receiver should load, turning
 * MPEG-TS into an HLS playlist when the transformer was built with wrapTsInHls.
 */
#include "cast/core/media_transformer.h"

#include "cast/core/media_proxy.h"

TransformedMedia DefaultMediaTransformer::transformNow(const CastMedia &media, MediaProxy *proxy) const
{
    // Registration comes first because the playlist is built around the proxied address, not
    // around media.url.
    const QString streamUrl = proxy->registerMedia(media.url, true);
    if (media.mediaType == CastMediaType::mpegTs && wrapTsInHls)
        return {proxy->wrapInHlsPlaylist(streamUrl), CastMediaType::hls};
    return {streamUrl, media.mediaType};
}

QCoro::Task<TransformedMedia> DefaultMediaTransformer::transform(CastMedia media, MediaProxy *proxy) const
{
    co_return transformNow(media, proxy);
}

const DefaultMediaTransformer &DefaultMediaTransformer::instance()
{
    static const DefaultMediaTransformer transformer(false);
    return transformer;
}

const TsHlsMediaTransformer &TsHlsMediaTransformer::instance()
{
    static const TsHlsMediaTransformer transformer;
    return transformer;
}
