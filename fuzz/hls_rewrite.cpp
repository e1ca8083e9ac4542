// Feeds arbitrary text to the media proxy's playlist rewriter. The first byte picks the address
// the playlist came from, so relative, absolute and odd base addresses are all exercised.
#include "cast/utils/hls_parser.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString bases[] = {
        QStringLiteral("http://127.0.0.1:8080/live/index.m3u8"),
        QStringLiteral("https://cdn.example/a/b/c/master.m3u8?token=x"),
        QStringLiteral("http://h"),
        QStringLiteral("not a url"),
        QString(),
    };
    if (size == 0)
        return 0;
    const QString &playlistUrl = bases[data[0] % (sizeof(bases) / sizeof(bases[0]))];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString proxy = QStringLiteral("http://192.168.1.2:4000");
    const QString token = QStringLiteral("abcdefghijklmnop");

    QStringList upstream;
    const QString out = HlsParser::rewritePlaylist(text, playlistUrl, proxy, token, &upstream);
    // Line for line: the rewriter replaces addresses, never adds or drops lines.
    if (out.count(QLatin1Char('\n')) != text.count(QLatin1Char('\n')))
        __builtin_trap();
    // Every address it allowed is in the output, pointing at the proxy.
    for (const QString &address : upstream)
        if (!out.contains(QStringLiteral("?url=") + HlsParser::encodeUriComponent(address)))
            __builtin_trap();
    return 0;
}
