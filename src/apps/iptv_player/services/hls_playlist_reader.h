#pragma once
// What the recorder and the download manager need to know of an HLS playlist: which variant
// a master playlist points to first, the segment addresses of a media playlist in order,
// whether the list has ended, and whether its segments need something a plain copy cannot
// give them (a decryption key, an initialisation section or byte ranges). Read with the
// shared playlist reader (core/hls); a pure function of the text and the address it came from.
#include <QByteArray>
#include <QList>
#include <QUrl>

struct HlsPlaylist
{
    // Master playlist: the first variant's address, resolved. Empty for a media playlist.
    QUrl variantUrl;
    // Media playlist: segment addresses, resolved, in playlist order.
    QList<QUrl> segments;
    bool endList = false;        // "#EXT-X-ENDLIST"
    bool encrypted = false;      // "#EXT-X-KEY" with a method other than NONE
    bool hasInitSection = false; // "#EXT-X-MAP"
    bool byteRanges = false;     // "#EXT-X-BYTERANGE": segments are parts of one file

    bool isMaster() const { return !variantUrl.isEmpty(); }
};

// body: the playlist as received (UTF-8); base: the address of the last request (after redirects).
HlsPlaylist readHlsPlaylist(const QByteArray &body, const QUrl &base);
