// Feeds arbitrary bytes to the recorder's HLS playlist reader as a master or
// media playlist. The first byte picks the address the text came from, so
// relative, absolute and odd base URLs are all exercised.
#include "apps/iptv_player/services/hls_playlist_reader.h"

#include <QByteArray>
#include <QUrl>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl bases[] = {
        QUrl(QStringLiteral("http://127.0.0.1:8080/live/index.m3u8")),
        QUrl(QStringLiteral("https://cdn.example/a/b/c/master.m3u8?token=x")),
        QUrl(QStringLiteral("http://h/")),
        QUrl(),
    };
    if (size == 0)
        return 0;
    const QUrl &base = bases[data[0] % (sizeof(bases) / sizeof(bases[0]))];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const HlsPlaylist playlist = readHlsPlaylist(text, base);
    // Touch every result so nothing is optimised away.
    volatile qsizetype sink = playlist.segments.size() + playlist.variantUrl.toString().size();
    for (const QUrl &segment : playlist.segments)
        sink = sink + segment.toString().size();
    (void)sink;
    return 0;
}
