#pragma once
// Rewrites HLS playlists so that every URI in them is fetched back through the media proxy.
// Reads with the shared playlist reader (core/hls) and resolves with its one URL resolver.
#include <QString>
#include <QStringList>

namespace HlsParser {

// Rewrites segment, variant and tag URIs to baseUrl + "/stream/" + token (+ "/segN.ts") + "?url=" +
// the encoded absolute address. Every absolute upstream address written is appended to
// `upstreamUrls` when given, so the proxy can later serve exactly those and nothing else.
// Every other byte of the text is kept (line ends included).
QString rewritePlaylist(const QString &text, const QString &playlistUrl, const QString &baseUrl,
                        const QString &token, QStringList *upstreamUrls = nullptr);

// The reference made absolute against the base address (see Hls::UrlResolver).
QString resolveUrl(const QString &reference, const QString &base);

// encodeURIComponent: everything but ASCII letters, digits and - _ . ! ~ * ' ( ) as %XX of UTF-8.
QString encodeUriComponent(const QString &text);

} // namespace HlsParser
