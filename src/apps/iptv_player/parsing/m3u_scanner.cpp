#include "apps/iptv_player/parsing/m3u_scanner.h"

#include "apps/iptv_player/parsing/m3u_parser.h"

using namespace Utf8Scan;

namespace M3uScanner {

namespace {

// Where a bare value starting at p ends: at white space, a comma or the end. Sixteen bytes at
// a time; a byte outside ASCII stops the quick search only to be looked at.
inline const char *bareValueEnd(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), space = _mm_set1_epi8(' ');
    const __m128i tabMinus1 = _mm_set1_epi8(0x08), crPlus1 = _mm_set1_epi8(0x0e);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // Signed compares: bytes of 0x80 and above are negative, so never inside 0x09..0x0d.
        const __m128i controlSpace = _mm_and_si128(_mm_cmpgt_epi8(v, tabMinus1), _mm_cmplt_epi8(v, crPlus1));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, space)), controlSpace);
        unsigned hits = unsigned(_mm_movemask_epi8(_mm_or_si128(stop, v))); // v: the top bit of bytes outside ASCII
        if (!hits) {
            p += 16;
            continue;
        }
        const char *q = p + __builtin_ctz(hits);
        if (static_cast<unsigned char>(*q) < 0x80 || spaceAt(q, end))
            return q;
        p = q + 1;
    }
#endif
    while (p < end && *p != ',' && !spaceAt(p, end))
        ++p;
    return p;
}

// Where the value after "=" (at eq) starts and ends: a double-quoted text, a single-quoted
// text, or a bare run up to white space or a comma (possibly empty). Inline: a small struct
// returned from a call is read back before it is fully stored, which stalls.
inline __attribute__((always_inline)) Slice valueAfterEquals(const char *eq, const char *end)
{
    const char *p = eq + 1;
    while (int n = spaceAt(p, end))
        p += n;
    if (p < end && (*p == '"' || *p == '\'')) {
        const char *close = findByte(p + 1, end, *p);
        if (close < end)
            return Slice{p + 1, close, true};
    }
    return Slice{p, bareValueEnd(p, end), true};
}

// Calls f(eq, keyEnd) for each "=" of [b, e) from the left, keyEnd being where the text
// before it ends once white space is skipped, until f returns false. The first "=" whose key
// text ends with a given key is where a left-to-right search for "key\s*=" finds that key.
template<typename F>
inline void forEachEquals(const char *b, const char *e, F f)
{
    for (const char *p = b; p < e;) {
        const char *eq = findByte(p, e, '=');
        if (eq == e)
            return;
        const char *k = eq;
        while (int n = spaceBefore(b, k))
            k -= n;
        if (!f(eq, k))
            return;
        p = eq + 1;
    }
}

// Whether the text [b, keyEnd) ends with the lower-case key, in any case.
inline bool endsWithKey(const char *b, const char *keyEnd, std::string_view key)
{
    return size_t(keyEnd - b) >= key.size() && equalsLower(keyEnd - key.size(), key.data(), key.size());
}

} // namespace

// The keys' last letters tell which can end before a given "=".
void readAttributes(const char *b, const char *e, Slice (&out)[KeyCount])
{
    int remaining = KeyCount;
    forEachEquals(b, e, [&](const char *eq, const char *k) {
        auto tryKey = [&](Key key) {
            if (!out[key].present && endsWithKey(b, k, kKeys[key])) {
                out[key] = valueAfterEquals(eq, e);
                --remaining;
            }
        };
        if (k > b) {
            switch (asciiLower(k[-1])) {
            case 'o':
                tryKey(TvgLogo);
                tryKey(Logo);
                break;
            case 'n':
                tryKey(Icon);
                break;
            case 'e':
                tryKey(GroupTitle);
                tryKey(TvgName);
                break;
            case 'd':
                tryKey(TvgId);
                break;
            default:
                break;
            }
        }
        return remaining > 0;
    });
}

bool startsWithExtinf(const char *b, const char *e)
{
    // Upper-case form starts with "#EXTINF:"; the dotless i upper-cases to "I" as well.
    static constexpr char kLower[] = "#extinf:";
    const char *p = b;
    for (int i = 0; i < 8; ++i) {
        if (p >= e)
            return false;
        if (i == 4 && e - p >= 2 && static_cast<unsigned char>(p[0]) == 0xc4
            && static_cast<unsigned char>(p[1]) == 0xb1) {
            p += 2;
            continue;
        }
        if (asciiLower(*p) != kLower[i])
            return false;
        ++p;
    }
    return true;
}

Slice attributeValue(const char *b, const char *e, std::string_view lowerName)
{
    Slice value;
    forEachEquals(b, e, [&](const char *eq, const char *k) {
        if (endsWithKey(b, k, lowerName))
            value = valueAfterEquals(eq, e);
        return !value.present;
    });
    return value;
}

} // namespace M3uScanner

namespace M3uParser {

std::optional<QString> _extractAttribute(QStringView line, QStringView name)
{
    QString key = name.toString();
    key.remove(QLatin1Char('=')).remove(QLatin1Char('"'));
    const QByteArray keyUtf8 = key.trimmed().toUtf8().toLower();
    const QByteArray text = line.toUtf8();
    const M3uScanner::Slice value = M3uScanner::attributeValue(text.constData(), text.constData() + text.size(),
                                                               std::string_view(keyUtf8.constData(), size_t(keyUtf8.size())));
    return value.present ? std::optional<QString>(M3uScanner::toQString(value)) : std::nullopt;
}

} // namespace M3uParser
