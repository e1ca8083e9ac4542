#pragma once
// Small byte-level helpers shared by the playlist and guide scanners. They work on UTF-8
// bytes and recognise white space the way the playlist and guide formats are read everywhere
// else in the app: ASCII blanks and line breaks, NBSP, the Unicode space separators, the
// line/paragraph separators and the byte-order mark ("\s"); trimming also drops NEL (U+0085).
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf8Scan {

inline bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d); }

// spaceAt for a character outside ASCII; out of line, as such characters are rare.
int nonAsciiSpaceAt(const unsigned char *u, std::ptrdiff_t n, bool withNel);

// Length in bytes of the white-space character starting at p (0 when none).
inline int spaceAt(const char *p, const char *end, bool withNel = false)
{
    const std::ptrdiff_t n = end - p;
    if (n <= 0)
        return 0;
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80)
        return isAsciiSpace(c) ? 1 : 0;
    return nonAsciiSpaceAt(reinterpret_cast<const unsigned char *>(p), n, withNel);
}

// Length in bytes of the white-space character that ends just before p (0 when none).
inline int spaceBefore(const char *begin, const char *p, bool withNel = false)
{
    if (p <= begin)
        return 0;
    const auto c = static_cast<unsigned char>(p[-1]);
    if (c < 0x80)
        return isAsciiSpace(c) ? 1 : 0;
    if (p - begin >= 2 && spaceAt(p - 2, p, withNel) == 2)
        return 2;
    if (p - begin >= 3 && spaceAt(p - 3, p, withNel) == 3)
        return 3;
    return 0;
}

inline void trim(const char *&b, const char *&e)
{
    while (b < e) {
        const int n = spaceAt(b, e, true);
        if (!n)
            break;
        b += n;
    }
    while (e > b) {
        const int n = spaceBefore(b, e, true);
        if (!n)
            break;
        e -= n;
    }
}

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Case-insensitive (ASCII letters only) comparison of n bytes with a lower-case needle.
inline bool equalsLower(const char *p, const char *lowerNeedle, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (asciiLower(p[i]) != lowerNeedle[i])
            return false;
    return true;
}

// The first byte c in [p, e), or e. Inline and sixteen bytes at a time: the searches inside
// one playlist line are a few dozen bytes long, where calling the C library costs more than
// the search.
inline const char *findByte(const char *p, const char *e, char c)
{
#if defined(__SSE2__)
    const __m128i needle = _mm_set1_epi8(c);
    for (; e - p >= 16; p += 16) {
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), needle));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
    }
#endif
    for (; p < e; ++p)
        if (*p == c)
            return p;
    return e;
}

// The last byte c in [b, e), or nullptr.
inline const char *findLastByte(const char *b, const char *e, char c)
{
    while (e > b)
        if (*--e == c)
            return e;
    return nullptr;
}

inline bool hasNonAscii(const char *b, const char *e)
{
    for (; b < e; ++b)
        if (static_cast<unsigned char>(*b) >= 0x80)
            return true;
    return false;
}

// Offset of the first byte that breaks strict UTF-8 (overlong forms, surrogates, values above
// U+10FFFF, truncated sequences), or -1 when the whole buffer is valid.
std::ptrdiff_t firstInvalidUtf8(const char *data, std::size_t size);

} // namespace Utf8Scan
