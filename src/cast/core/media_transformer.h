#pragma once
// Decides what a receiver is given for a media: the proxied address and the media type it
// should be loaded as. The Chromecast session wraps a raw transport stream in a one-entry
// HLS playlist (its receiver does not play bare MPEG-TS); AirPlay takes the stream as it is.
#include "cast/core/cast_media.h"

#include <QCoro/QCoroTask>
#include <QString>

class MediaProxy;

struct TransformedMedia
{
    QString url;        // the address to give the receiver
    CastMediaType type; // the effective type
};

class MediaTransformer
{
public:
    virtual ~MediaTransformer() = default;
    // The proxy must be started.
    virtual QCoro::Task<TransformedMedia> transform(CastMedia media, MediaProxy *proxy) const = 0;
};

class DefaultMediaTransformer : public MediaTransformer
{
public:
    explicit constexpr DefaultMediaTransformer(bool wrapTsInHls = false) : wrapTsInHls(wrapTsInHls) {}
    QCoro::Task<TransformedMedia> transform(CastMedia media, MediaProxy *proxy) const override;
    // Synchronous core of transform.
    TransformedMedia transformNow(const CastMedia &media, MediaProxy *proxy) const;

    // The shared instance (stateless).
    static const DefaultMediaTransformer &instance();

    const bool wrapTsInHls;
};

class TsHlsMediaTransformer : public DefaultMediaTransformer
{
public:
    constexpr TsHlsMediaTransformer() : DefaultMediaTransformer(true) {}
    static const TsHlsMediaTransformer &instance();
};
