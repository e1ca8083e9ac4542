#pragma once
// The byte scanner of M3U playlists: lines, "#EXTINF:" lines and their attributes, read in
// place over the UTF-8 bytes. One pass, no per-line regular expressions and no strings: an
// entry is a set of slices of the file. What an entry means (its type, its category, whether
// it is dropped) is for the rules (m3u_entry_rules.h).
#include "apps/iptv_player/parsing/utf8_scan.h"
#include "core/outside_text_bounds.h"

#include <QString>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace M3uScanner {

// Where a text is in the file; not present: null.
struct Slice
{
    const char *b = nullptr;
    const char *e = nullptr;
    bool present = false;
    qsizetype size() const { return e - b; }
    std::string_view view() const { return {b, size_t(e - b)}; }
};

// The attribute keys read from an "#EXTINF:" line, lower case.
enum Key { TvgLogo, Logo, Icon, GroupTitle, TvgId, TvgName, KeyCount };
constexpr std::string_view kKeys[KeyCount] = {"tvg-logo", "logo", "icon", "group-title", "tvg-id", "tvg-name"};

// Every key's first value in one pass over the "=" signs of an "#EXTINF:" line [b, e).
void readAttributes(const char *b, const char *e, Slice (&out)[KeyCount]);

// Whether the line starts with "#EXTINF:" in any case.
bool startsWithExtinf(const char *b, const char *e);

// The value of attribute `name` (lower-case UTF-8) in the line [b, e); not present when none.
Slice attributeValue(const char *b, const char *e, std::string_view lowerName);

inline QString toQString(const Slice &s) { return QString::fromUtf8(s.b, s.e - s.b); }

// The slice cut to the bound of a single-line text; one compare for every real text.
inline void cutToLineBound(Slice &s)
{
    if (s.size() > OutsideText::kMaxLineChars)
        s.e = s.b + OutsideText::utf8PrefixBytes(s.b, s.size(), OutsideText::kMaxLineChars);
}

struct RawEntry
{
    Slice line; // the "#EXTINF:" line, which holds every text but the address
    Slice name, url, logo, group, tvgId, tvgName;
    bool tvgNameIsName = false; // the guide name is the display name: one string for both
};

// Lines end at "\n", "\r\n" or a lone "\r". Empty lines carry nothing, so cutting at every
// "\r" and every "\n" (an empty line between "\r" and "\n") reads the same.
class LineReader
{
public:
    LineReader(const char *p, const char *end) : m_next(p), m_end(end) {}

    bool next(const char *&b, const char *&e)
    {
        if (m_next >= m_end)
            return false;
        b = m_next;
        e = findLineBreak(m_next, m_end);
        m_next = e < m_end ? e + 1 : m_end;
        return true;
    }

private:
    static const char *findLineBreak(const char *p, const char *end)
    {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (; end - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)));
            if (hits)
                return p + __builtin_ctz(unsigned(hits));
        }
#endif
        for (; p < end; ++p)
            if (*p == '\n' || *p == '\r')
                return p;
        return end;
    }

    const char *m_next;
    const char *m_end;
};

// Calls onEntry(RawEntry) for every entry whose "#EXTINF:" line starts inside [pieceBegin,
// pieceEnd), in file order. An entry whose address comes after the piece's end is finished
// from the lines after it; lines before the piece's first "#EXTINF:" belong to the piece before.
template<typename OnEntry>
void forEachEntry(const char *pieceBegin, const char *pieceEnd, const char *fileEnd, OnEntry &&onEntry)
{
    using Utf8Scan::findLastByte;
    using Utf8Scan::trim;
    bool pending = false;
    Slice attrs[KeyCount];
    Slice name;
    Slice line;
    LineReader lines(pieceBegin, fileEnd);
    const char *lineB, *lineE;
    while (lines.next(lineB, lineE)) {
        const bool pastPiece = lineB >= pieceEnd;
        if (pastPiece && !pending)
            break;
        const char *b = lineB, *e = lineE;
        trim(b, e);
        if (b == e)
            continue;
        if (*b == '#') {
            if (startsWithExtinf(b, e)) {
                if (pastPiece)
                    break; // the next piece's entry
                for (Slice &s : attrs)
                    s = Slice{};
                line = Slice{b, e, true};
                readAttributes(b, e, attrs);
                const char *comma = findLastByte(b, e, ',');
                if (comma) {
                    name = Slice{comma + 1, e, true};
                    trim(name.b, name.e);
                } else {
                    name = Slice{};
                }
                // Every text is cut where it is read, so the rules see what the list keeps. No
                // text of a line within the bound can be over it: one compare for real lines.
                if (e - b > OutsideText::kMaxLineChars) {
                    for (Slice &s : attrs)
                        cutToLineBound(s);
                    cutToLineBound(name);
                }
                pending = true;
            }
            continue; // the header and player-option lines keep the pending values
        }
        if (!pending)
            continue;
        pending = false;
        const Slice &logo = attrs[TvgLogo].present ? attrs[TvgLogo] : attrs[Logo].present ? attrs[Logo] : attrs[Icon];
        Slice url{b, e, true};
        if (e - b > OutsideText::kMaxLineChars)
            cutToLineBound(url);
        RawEntry entry{.line = line,
                       .name = name, .url = url, .logo = logo, .group = attrs[GroupTitle],
                       .tvgId = attrs[TvgId], .tvgName = attrs[TvgName],
                       .tvgNameIsName = name.present && attrs[TvgName].present
                                        && name.view() == attrs[TvgName].view()};
        onEntry(entry);
    }
}

} // namespace M3uScanner
