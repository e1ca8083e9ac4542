/*
 * Recognises white space outside ASCII and finds the first malformed sequence in a UTF-8 buffer.
 * Both functions work on raw bytes without decoding code points, judging a sequence by its lead
 * byte and the values allowed after it.
 */
#include "apps/iptv_player/parsing/utf8_scan.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf8Scan {

// Needs n >= 1, since u[0] is read at once. A sequence cut short by n counts as no space.
int nonAsciiSpaceAt(const unsigned char *u, std::ptrdiff_t n, bool withNel)
{
    const unsigned char c = u[0];
    if (c == 0xc2 && n >= 2)
        return (u[1] == 0xa0 || (withNel && u[1] == 0x85)) ? 2 : 0;
    if (n < 3)
        return 0;
    if (c == 0xe1)
        return (u[1] == 0x9a && u[2] == 0x80) ? 3 : 0; // U+1680
    if (c == 0xe2) {
        // U+2000 to U+200A, the line and paragraph separators U+2028 and U+2029, and U+202F.
        if (u[1] == 0x80)
            return ((u[2] >= 0x80 && u[2] <= 0x8a) || u[2] == 0xa8 || u[2] == 0xa9 || u[2] == 0xaf) ? 3 : 0;
        if (u[1] == 0x81)
            return u[2] == 0x9f ? 3 : 0; // U+205F
        return 0;
    }
    if (c == 0xe3)
        return (u[1] == 0x80 && u[2] == 0x80) ? 3 : 0; // U+3000
    if (c == 0xef)
        return (u[1] == 0xbb && u[2] == 0xbf) ? 3 : 0; // U+FEFF
    return 0;
}

std::ptrdiff_t firstInvalidUtf8(const char *data, std::size_t size)
{
    const auto *u = reinterpret_cast<const unsigned char *>(data);
    std::size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // ASCII runs thirty-two bytes at a time.
        while (i + 32 <= size) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + i + 16));
            // One set high bit in either half ends the run; the narrower loops below then find the
            // exact byte.
            if (_mm_movemask_epi8(_mm_or_si128(a, b)))
                break;
            i += 32;
        }
#endif
        // ASCII runs eight bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, u + i, 8);
            if (w & 0x8080808080808080ull)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char c = u[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xbf; // allowed range of the second byte
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            // The second byte's range rules out what the lead byte alone cannot: after E0 and F0
            // overlong forms, after ED surrogates (ED A0 80 would be U+D800), after F4 values
            // above U+10FFFF.
            if (c == 0xe0)
                lo = 0xa0;
            else if (c == 0xed)
                hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            if (c == 0xf0)
                lo = 0x90;
            else if (c == 0xf4)
                hi = 0x8f;
        } else {
            // Stray continuation bytes, C0 and C1 (overlong only) and F5 upwards cannot start a
            // character.
            return std::ptrdiff_t(i);
        }
        // Must come before the reads of the following bytes, which would otherwise run past the
        // buffer.
        if (i + len > size)
            return std::ptrdiff_t(i);
        if (u[i + 1] < lo || u[i + 1] > hi)
            return std::ptrdiff_t(i);
        for (std::size_t k = 2; k < len; ++k)
            if ((u[i + k] & 0xc0) != 0x80)
                return std::ptrdiff_t(i);
        i += len;
    }
    return -1;
}

} // namespace Utf8Scan
