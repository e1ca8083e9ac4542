#pragma once
// How the recorder and the download manager fetch an HLS stream: whether an answer is a
// playlist, a playlist body read whole and within a size limit, why a media playlist cannot be
// turned into one playable MPEG-TS file, and one media segment through the app's HTTP client
// (whole or not at all, within the segment size limit).
#include "apps/iptv_player/services/hls_playlist_reader.h"
#include "core/net/http_client.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

class QNetworkReply;

namespace HlsFetch {

// One segment is seconds of media (tens of MiB at most); an endless one ends here.
inline constexpr qint64 kMaxSegmentBytes = 256LL * 1024 * 1024;
// A master playlist may point to another master playlist; a loop of them must end.
inline constexpr int kMaxMasterDepth = 4;
// A playlist of a long title lists thousands of segments in well under a MiB.
inline constexpr qint64 kMaxPlaylistBytes = 16LL * 1024 * 1024;

// By its address (".m3u8", any letter case) or its content type ("mpegurl", "m3u8").
bool isHlsAnswer(const QUrl &url, const QByteArray &contentType);
// The first bytes of a body are a playlist's ("#EXTM3U", after a byte-order mark or blanks).
bool startsLikePlaylist(QByteArrayView firstBytes);

// Reads a whole body; false with an error text when the transfer failed, the body came short
// of its announced length (Qt may end a cut body as if it were whole) or went past `maxBytes`
// (0: no limit).
QCoro::Task<bool> readWholeBody(QNetworkReply *reply, QByteArray *body, QString *error, qint64 maxBytes = 0);

// Why the segments of a media playlist cannot be written one after the other into a playable
// file (a key, an initialisation section, byte ranges of one file); empty when they can.
QString unsupportedReason(const HlsPlaylist &playlist);

struct SegmentLimits
{
    int headersTimeoutMs = 15000;
    int inactivityMs = 15000;
};
// GET of one segment with the media headers; the fetch ends early when `scope` is destroyed.
QCoro::Task<HttpResponse> fetchSegment(QUrl segment, SegmentLimits limits, QObject *scope);

} // namespace HlsFetch
