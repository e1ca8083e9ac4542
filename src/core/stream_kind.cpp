#include "core/stream_kind.h"

#include <QUrl>
#include <cstring>
#include <string_view>

namespace {
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Whether [p, e) starts with the lower-case word, in any case.
bool startsWithLower(const char *p, const char *e, std::string_view word)
{
    if (size_t(e - p) < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (asciiLower(p[i]) != word[i])
            return false;
    return true;
}

bool endsWithLower(const char *b, const char *e, std::string_view word)
{
    return size_t(e - b) >= word.size() && startsWithLower(e - word.size(), e, word);
}

// ".mkv" written with the Kelvin sign (U+212A), which lower-cases to "k".
bool endsWithKelvinMkv(const char *b, const char *e)
{
    return e - b >= 6 && startsWithLower(e - 6, e, ".m") && std::memcmp(e - 4, "\xe2\x84\xaa", 3) == 0
           && asciiLower(e[-1]) == 'v';
}
} // namespace

namespace StreamAddress {

StreamAddressHints hints(const char *b, const char *e)
{
    StreamAddressHints h;
    h.radio = endsWithLower(b, e, ".mp3") || endsWithLower(b, e, ".aac");
    h.movie = endsWithLower(b, e, ".mp4") || endsWithLower(b, e, ".mkv") || endsWithLower(b, e, ".avi")
              || endsWithKelvinMkv(b, e);
    for (const char *p = b; p < e; ++p) {
        p = static_cast<const char *>(std::memchr(p, '/', size_t(e - p)));
        if (!p)
            break;
        h.radio = h.radio || startsWithLower(p, e, "/radio");
        h.series = h.series || startsWithLower(p, e, "/series/");
        h.movie = h.movie || startsWithLower(p, e, "/movie/");
        h.live = h.live || startsWithLower(p, e, "/live/");
    }
    return h;
}

StreamKind classify(const QString &url, const QString &type)
{
    if (url.isEmpty())
        return StreamKind::None;
    const QByteArray bytes = url.toUtf8();
    const StreamAddressHints h = hints(bytes.cbegin(), bytes.cend());
    if (h.movie || h.series)
        return StreamKind::OnDemand;
    // The playlist reader's name for a live entry's type.
    if (h.live || type == QLatin1String("Live TV"))
        return StreamKind::Live;
    return StreamKind::Stream;
}

bool isLocal(const QString &url)
{
    if (url.startsWith(QLatin1Char('/')))
        return true;
    return QUrl(url).scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
}

bool isPlayable(const QString &url, bool userChosenLocalFile)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.startsWith(QLatin1Char('/')))
        return userChosenLocalFile;
    const QUrl parsed(trimmed);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    static const QStringList network = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
                                        QStringLiteral("rtmps"), QStringLiteral("rtsp"),  QStringLiteral("udp"),
                                        QStringLiteral("rtp")};
    if (network.contains(scheme))
        return true;
    if (scheme == QLatin1String("file"))
        return userChosenLocalFile && parsed.isLocalFile();
    return false;
}

} // namespace StreamAddress
