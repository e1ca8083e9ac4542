#pragma once
// Rewrites HLS playlists so that every URI in them is fetched back through the media proxy.
// Reads with the shared playlist reader (core/hls) and resolves with its one URL resolver.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>

namespace HlsParser {

// Rewrites segment, variant and tag URIs to baseUrl + "/stream/" + token (+ "/segN.ts") + "?url=" +
// the encoded absolute address. Every absolute upstream address written is appended to
// `upstreamUrls` when given, so the proxy can later serve exactly those and nothing else.
// Every other byte of the text is kept (line ends included).
QString rewritePlaylist(const QString &text, const QString &playlistUrl, const QString &baseUrl,
                        const QString &token, QStringList *upstreamUrls = nullptr);
// The same, bounded: none once the rewritten text would pass `maxLength` characters (a playlist
// of a million one-letter segments must not become gigabytes). Every absolute upstream address
// written is handed to `upstream`.
std::optional<QString> rewritePlaylist(QStringView text, const QString &playlistUrl, const QString &baseUrl,
                                       const QString &token, qsizetype maxLength,
                                       const std::function<void(const QString &absolute)> &upstream);

// The reference made absolute against the base address (see Hls::UrlResolver).
QString resolveUrl(const QString &reference, const QString &base);

// encodeURIComponent: everything but ASCII letters, digits and - _ . ! ~ * ' ( ) as %XX of UTF-8.
QString encodeUriComponent(const QString &text);

// "#EXT-X-STREAM-INF" and its URI line.
struct Variant
{
    std::optional<QString> audioGroup; // the AUDIO attribute
    qint64 bandwidth = 0;              // BANDWIDTH (0 when absent)
    QString url;                       // absolute
};

// "#EXT-X-MEDIA" of TYPE=AUDIO.
struct AudioRendition
{
    QString groupId;
    bool isDefault = false;
    QString name;
    std::optional<QString> uri; // absolute
};

// The text names variants ("#EXT-X-STREAM-INF" or "#EXT-X-I-FRAME-STREAM-INF").
bool isMasterPlaylist(const QString &text);
// Variants that have a URI line, highest bandwidth first (equal ones in playlist order).
QList<Variant> extractVariants(const QString &text, const QString &masterUrl);
QList<AudioRendition> extractAudioRenditions(const QString &text, const QString &masterUrl);
// Media segment addresses, absolute, in order.
QStringList extractSegmentUrls(const QString &text, const QString &playlistUrl);

} // namespace HlsParser
