// Feeds arbitrary bytes to the shared HLS playlist reader, its URL resolver, the recorder's
// reading and the cast proxy's rewriting. The first byte picks the address the text came
// from, so relative, absolute and odd base URLs are all exercised.
#include "apps/iptv_player/services/hls_playlist_reader.h"
#include "cast/utils/hls_parser.h"
#include "core/hls/hls_playlist.h"
#include "core/hls/hls_url_resolver.h"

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
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    const Hls::Playlist playlist = Hls::readPlaylist(bytes);
    // Every line is accounted for, and every raw line lies inside the text.
    if (playlist.lines.size() != playlist.text.count(QLatin1Char('\n')) + 1)
        __builtin_trap();
    const Hls::UrlResolver resolver(base);
    volatile qsizetype sink = 0;
    for (int i = 0; i < playlist.lines.size(); ++i)
        sink = sink + playlist.rawLine(i).size();
    for (const Hls::Tag &tag : playlist.tags) {
        const Hls::AttributeList attributes = tag.attributes(); // items() points into it
        for (const Hls::Attribute &a : attributes.items())
            sink = sink + a.value.size();
    }
    for (const Hls::Variant &variant : playlist.variants)
        sink = sink + resolver.resolve(variant.uri).size();
    for (const Hls::Segment &segment : playlist.segments)
        sink = sink + resolver.resolve(segment.uri).size();

    const HlsPlaylist recorded = readHlsPlaylist(bytes, base);
    sink = sink + recorded.segments.size() + recorded.variantUrl.toString().size();
    // Rewriting keeps every line: the rewritten text has as many as the original.
    const QString rewritten = HlsParser::rewritePlaylist(playlist.text, base.toString(), QStringLiteral("http://10.0.0.1:5000"),
                                                         QStringLiteral("tok"));
    if (rewritten.count(QLatin1Char('\n')) != playlist.text.count(QLatin1Char('\n')))
        __builtin_trap();
    (void)sink;
    return 0;
}
