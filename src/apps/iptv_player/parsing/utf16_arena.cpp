/*
 * Turns UTF-8 texts into QStrings that all lie in one shared UTF-16 buffer. The constructor
 * allocates the buffer, writer() hands out a range of it, and each take() decodes one text at the
 * writer's cursor through Utf8Decode::toUtf16. The buffer's reference count ties these together: a
 * writer claims its references up front, take() passes one to each string, and the writer's
 * destructor returns the rest.
 */
#include "apps/iptv_player/parsing/utf16_arena.h"

#include "core/memory/huge_pages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Utf8Decode {

// Bytes are not checked here: a lead byte decides how many bytes are read after it, so a sequence
// cut off at e would be read past the end.
char16_t *toUtf16(const char *b, const char *e, char16_t *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b);
    const auto *end = reinterpret_cast<const unsigned char *>(e);
    while (p < end) {
#if defined(__SSE2__)
        // ASCII runs sixteen bytes at a time, widened with two stores.
        while (end - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(bytes))
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            p += 16;
            out += 16;
        }
#endif
        // ASCII runs eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                out[i] = char16_t(p[i]);
            p += 8;
            out += 8;
        }
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            p += 1;
        } else if (c < 0xe0) {
            *out++ = char16_t(((c & 0x1f) << 6) | (p[1] & 0x3f));
            p += 2;
        } else if (c < 0xf0) {
            *out++ = char16_t(((c & 0x0f) << 12) | ((p[1] & 0x3f) << 6) | (p[2] & 0x3f));
            p += 3;
        } else {
            // Above U+FFFF a surrogate pair is written. F0 9F 98 80 gives cp 0x1F600; less 0x10000
            // that is 0xF600, whose upper bits give 0xD83D and low ten bits 0xDE00.
            const std::uint32_t cp = ((c & 0x07u) << 18) | ((p[1] & 0x3fu) << 12) | ((p[2] & 0x3fu) << 6)
                                     | (p[3] & 0x3fu);
            *out++ = char16_t(0xd800 + ((cp - 0x10000) >> 10));
            *out++ = char16_t(0xdc00 + ((cp - 0x10000) & 0x3ff));
            p += 4;
        }
    }
    return out;
}

} // namespace Utf8Decode

Utf16Arena::Utf16Arena(qsizetype units) : m_units(std::max<qsizetype>(units, 0))
{
    if (m_units == 0)
        return;
    m_storage = QString(m_units, Qt::Uninitialized);
    m_begin = reinterpret_cast<char16_t *>(m_storage.data());
    HugePages::advise(m_begin, size_t(m_units) * sizeof(char16_t));
}

// An empty request or an empty arena yields a writer without a header, which holds no references
// and must not be asked for a text.
Utf16Arena::Writer Utf16Arena::writer(qsizetype offset, qsizetype units, qsizetype count)
{
    Q_ASSERT(offset >= 0 && units >= 0 && offset + units <= m_units);
    if (count == 0 || !m_begin)
        return Writer(nullptr, nullptr, nullptr, 0);
    return Writer(m_storage.data_ptr().d_ptr(), m_begin + offset, m_begin + offset + units, count);
}

Utf16Arena::Writer::Writer(QTypedArrayData<char16_t> *header, char16_t *begin, char16_t *limit, qsizetype count)
    : m_header(header), m_cursor(begin), m_limit(limit), m_unusedRefs(count)
{
    // One reference per string to come, taken at once: writers on other threads share the count.
    if (m_header && count > 0)
        m_header->ref_.fetchAndAddRelaxed(int(count));
}

Utf16Arena::Writer::~Writer()
{
    // The arena itself still holds the buffer, so this never frees it.
    if (m_header && m_unusedRefs > 0)
        m_header->ref_.fetchAndAddRelaxed(-int(m_unusedRefs));
}

QString Utf16Arena::Writer::take(const char *b, const char *e)
{
    // The extra unit is for the terminating zero; the byte count is the upper bound for the
    // decoded units.
    Q_ASSERT(m_header && m_unusedRefs > 0 && m_limit - m_cursor >= (e - b) + 1);
    char16_t *start = m_cursor;
    m_cursor = Utf8Decode::toUtf16(b, e, m_cursor);
    const qsizetype size = m_cursor - start;
    *m_cursor++ = u'\0';
    --m_unusedRefs;
    // This QString constructor adopts a reference without raising the count, so it uses up the one
    // just subtracted from m_unusedRefs.
    return QString(QString::DataPointer(m_header, start, size));
}
