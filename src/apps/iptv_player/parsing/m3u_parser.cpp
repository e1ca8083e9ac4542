#include "apps/iptv_player/parsing/m3u_parser.h"

#include "apps/iptv_player/parsing/utf8_scan.h"
#include "core/app_config.h"
#include "core/stream_kind.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Utf8Scan;

namespace {

const QString kOtros = QStringLiteral("Otros");
const QString kValenciana = QStringLiteral("C. Valenciana");
constexpr std::string_view kNoNameUtf8 = "Canal sin nombre";

// Where a text is in the file; not present: null.
struct Slice
{
    const char *b = nullptr;
    const char *e = nullptr;
    bool present = false;
    qsizetype size() const { return e - b; }
    std::string_view view() const { return {b, size_t(e - b)}; }
};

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

// The attribute keys read from an "#EXTINF:" line, lower case.
enum Key { TvgLogo, Logo, Icon, GroupTitle, TvgId, TvgName, KeyCount };
constexpr std::string_view kKeys[KeyCount] = {"tvg-logo", "logo", "icon", "group-title", "tvg-id", "tvg-name"};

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

// Every key's first value in one pass over the "=" signs of the line. The keys' last letters
// tell which can end before a given "=".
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

// Lower-case substring tests on UTF-8 bytes. The needles are ASCII, and the only characters
// outside ASCII whose lower-case form holds an ASCII letter are the Kelvin sign (-> "k") and
// the dotted capital I (-> "i" + combining dot, which can never complete a needle). So bytes
// are folded one by one, and only text holding a Kelvin sign goes through full lower-casing.
class LowerText
{
public:
    LowerText(const char *b, const char *e)
    {
        const size_t n = size_t(e - b);
        if (n >= 3 && hasNonAscii(b, e) && std::string_view(b, n).find("\xe2\x84\xaa") != std::string_view::npos) {
            m_heap = QString::fromUtf8(b, e - b).toLower().toStdString();
            m_text = m_heap;
            return;
        }
        char *out = m_inline;
        if (n > sizeof(m_inline)) {
            m_heap.resize(n);
            out = m_heap.data();
        }
        for (size_t i = 0; i < n; ++i)
            out[i] = asciiLower(b[i]);
        m_text = std::string_view(out, n);
    }
    LowerText(const LowerText &) = delete;
    LowerText &operator=(const LowerText &) = delete;

    bool contains(std::string_view needle) const { return m_text.find(needle) != std::string_view::npos; }
    bool endsWith(std::string_view needle) const { return m_text.ends_with(needle); }

private:
    char m_inline[256];
    std::string m_heap;
    std::string_view m_text;
};

// What the address, group title and name each say about an entry's type.
struct TypeHints
{
    bool radio = false;
    bool series = false;
    bool movie = false;
};

// Calls check(p) for every byte p of [b, e) that, with the 0x20 bit set, is one of `bytes`
// (so both cases of a letter), and may call it for others too: check decides.
template<size_t N, typename Check>
inline void forEachCandidate(const char *b, const char *e, const char (&bytes)[N], Check check)
{
    const char *p = b;
#if defined(__SSE2__)
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; e - p >= 16; p += 16) {
        const __m128i folded = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), caseBit);
        __m128i any = _mm_setzero_si128();
        for (size_t i = 0; i + 1 < N; ++i)
            any = _mm_or_si128(any, _mm_cmpeq_epi8(folded, _mm_set1_epi8(bytes[i])));
        for (unsigned hits = unsigned(_mm_movemask_epi8(any)); hits; hits &= hits - 1)
            check(p + __builtin_ctz(hits));
    }
#endif
    for (; p < e; ++p)
        check(p);
}

bool matchesLower(const char *p, const char *e, std::string_view lowerNeedle)
{
    return size_t(e - p) >= lowerNeedle.size() && equalsLower(p, lowerNeedle.data(), lowerNeedle.size());
}

// What the address says: the one address rule, read in place.
TypeHints urlHints(const char *b, const char *e)
{
    const StreamAddressHints h = StreamAddress::hints(b, e);
    return {.radio = h.radio, .series = h.series, .movie = h.movie};
}

TypeHints groupHints(const LowerText &g)
{
    return {.radio = g.contains("radio") || g.contains("emisoras"),
            .series = g.contains("series") || g.contains("temporada") || g.contains("episodes"),
            .movie = g.contains("movies") || g.contains("peliculas") || g.contains("cine") || g.contains("vod")
                     || g.contains("films")};
}

// What an entry's name says, and whether it names the extra channel's region ("punt", in
// any case). Read in place in one pass: none of the words holds a "k", so no character
// outside ASCII lower-cases into one of them, except that "ẗ" (-> "T" + combining
// diaeresis) can finish "PUNT".
struct NameFacts
{
    TypeHints hints;
    bool punt = false;
};

NameFacts nameFacts(const char *b, const char *e)
{
    NameFacts f;
    forEachCandidate(b, e, " etp", [&f, e](const char *p) {
        switch (asciiLower(*p)) {
        case ' ':
            if (matchesLower(p, e, " radio"))
                f.hints.radio = true;
            else if (e - p >= 3 && asciiLower(p[1]) == 's' && p[2] >= '0' && p[2] <= '2')
                f.hints.series = true;
            break;
        case 'e':
            if (e - p >= 3 && p[1] == '0' && (p[2] == '1' || p[2] == '2'))
                f.hints.series = true;
            break;
        case 't':
            if (matchesLower(p, e, "temporada"))
                f.hints.series = true;
            break;
        case 'p':
            if (e - p >= 4 && equalsLower(p, "pun", 3)
                && (asciiLower(p[3]) == 't' || (e - p >= 6 && std::memcmp(p + 3, "\xe1\xba\x97", 3) == 0)))
                f.punt = true;
            break;
        default:
            break;
        }
    });
    return f;
}

// Radio first, then series, then films; anything else is live television.
const QString &typeFromHints(const TypeHints &u, const TypeHints &g, const TypeHints &n)
{
    if (u.radio || g.radio || n.radio)
        return IptvChannelModel::kTypeRadios;
    if (u.series || g.series || n.series)
        return IptvChannelModel::kTypeSeries;
    if (u.movie || g.movie)
        return IptvChannelModel::kTypeMovies;
    return IptvChannelModel::kTypeLive;
}

QString toQString(const Slice &s) { return QString::fromUtf8(s.b, s.e - s.b); }

// What a group title says, worked out once per distinct title: group titles repeat across
// thousands of entries.
struct GroupFacts
{
    bool foreign = false; // dropped from the DTT provider's lists
    TypeHints hints;
    std::uint32_t category = 0; // index in the piece's table of titles
};

struct RawEntry
{
    Slice line; // the "#EXTINF:" line, which holds every text but the address
    Slice name, url, logo, group, tvgId, tvgName;
    const GroupFacts *groupFacts = nullptr; // of the group title, when there is one
    bool tvgNameIsName = false; // the guide name is the display name: one string for both
};

// A run of whole lines of the file, read on its own into its own entries.
struct Piece
{
    const char *begin = nullptr;
    const char *end = nullptr;
    std::ptrdiff_t invalidAt = -1;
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

TypeHints groupHintsOf(std::string_view group)
{
    return groupHints(LowerText(group.data(), group.data() + group.size()));
}

// The distinct group titles of one piece, each with what it says and its index in the piece's
// table of category names.
class GroupTable
{
public:
    GroupTable(bool isDtt, QStringList &categories) : m_isDtt(isDtt), m_categories(categories) {}
    const GroupFacts &facts(const Slice &group)
    {
        auto it = m_facts.find(group.view());
        if (it == m_facts.end()) {
            const QString title = QString::fromUtf8(group.b, group.size());
            GroupFacts facts{.foreign = m_isDtt && M3uParser::_isForeignChannel(title),
                             .hints = groupHintsOf(group.view()),
                             .category = std::uint32_t(m_categories.size())};
            m_categories.append(title);
            it = m_facts.emplace(group.view(), facts).first;
        }
        return it->second;
    }
    // The categories that no group title gives: entries without one, and the extra channel's region.
    std::uint32_t otros() { return fixed(kOtros, m_otros); }
    std::uint32_t valenciana() { return fixed(kValenciana, m_valenciana); }

private:
    std::uint32_t fixed(const QString &name, std::optional<std::uint32_t> &slot)
    {
        if (!slot) {
            slot = std::uint32_t(m_categories.size());
            m_categories.append(name);
        }
        return *slot;
    }

    bool m_isDtt;
    QStringList &m_categories;
    std::optional<std::uint32_t> m_otros, m_valenciana;
    std::unordered_map<std::string_view, GroupFacts> m_facts;
};

// Calls onEntry(RawEntry) for every entry whose "#EXTINF:" line starts inside the piece, in
// file order. An entry whose address comes after the piece's end is finished from the lines
// after it; lines before the piece's first "#EXTINF:" belong to the piece before. Entries of
// foreign groups in the DTT provider's lists are skipped.
template<typename OnEntry>
void forEachEntry(const Piece &piece, const char *fileEnd, GroupTable &groups, OnEntry &&onEntry)
{
    bool pending = false;
    Slice attrs[KeyCount];
    Slice name;
    Slice line;
    LineReader lines(piece.begin, fileEnd);
    const char *lineB, *lineE;
    while (lines.next(lineB, lineE)) {
        const bool pastPiece = lineB >= piece.end;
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
                pending = true;
            }
            continue; // the header and player-option lines keep the pending values
        }
        if (!pending)
            continue;
        pending = false;
        const Slice &logo = attrs[TvgLogo].present ? attrs[TvgLogo] : attrs[Logo].present ? attrs[Logo] : attrs[Icon];
        RawEntry entry{.line = line,
                       .name = name, .url = Slice{b, e, true}, .logo = logo, .group = attrs[GroupTitle],
                       .tvgId = attrs[TvgId], .tvgName = attrs[TvgName],
                       .tvgNameIsName = name.present && attrs[TvgName].present
                                        && name.view() == attrs[TvgName].view()};
        if (entry.group.present) {
            entry.groupFacts = &groups.facts(entry.group);
            if (entry.groupFacts->foreign)
                continue;
        }
        onEntry(entry);
    }
}

// Exact stream URLs of the favourites, as UTF-8 bytes, to test entries without decoding them.
class FavoriteUrls
{
public:
    explicit FavoriteUrls(const QSet<QString> &urls)
    {
        m_bytes.reserve(size_t(urls.size()));
        for (const QString &url : urls)
            m_bytes.push_back(url.toUtf8());
        for (const QByteArray &b : m_bytes)
            m_views.emplace(b.constData(), size_t(b.size()));
    }
    bool contains(std::string_view url) const { return !m_views.empty() && m_views.count(url) > 0; }

private:
    std::vector<QByteArray> m_bytes;
    std::unordered_set<std::string_view> m_views;
};

IptvChannelList::Type typeOf(const QString &type)
{
    if (&type == &IptvChannelModel::kTypeRadios)
        return IptvChannelList::Radios;
    if (&type == &IptvChannelModel::kTypeSeries)
        return IptvChannelList::Series;
    if (&type == &IptvChannelModel::kTypeMovies)
        return IptvChannelList::Movies;
    return IptvChannelList::Live;
}

// Reads one piece into its entries: where each text is in the file, the category, the type
// and the favourite flag. Texts are not decoded here; the list does that when they are read.
void readPiece(const Piece &piece, const char *fileBegin, const char *fileEnd, bool isDtt,
               const FavoriteUrls &favorites, IptvChannelList::FilePiece &out)
{
    static const TypeHints kValencianaHints = groupHintsOf("C. Valenciana");
    static const TypeHints kOtrosHints = groupHintsOf("otros");
    static const TypeHints kNoNameHints = nameFacts(kNoNameUtf8.data(), kNoNameUtf8.data() + kNoNameUtf8.size()).hints;

    GroupTable groups(isDtt, out.categories);
    // An entry takes a couple of hundred bytes of the file; the guess only saves regrowing.
    out.entries.reserve(size_t((piece.end - piece.begin) / 160 + 8));
    auto text = [fileBegin](const Slice &s) {
        return s.present ? IptvChannelList::Text{std::uint32_t(s.b - fileBegin), std::uint32_t(s.size())}
                           : IptvChannelList::Text{};
    };
    forEachEntry(piece, fileEnd, groups, [&](const RawEntry &entry) {
        const NameFacts name = entry.name.present ? nameFacts(entry.name.b, entry.name.e) : NameFacts{kNoNameHints};
        const bool punt = name.punt;
        const TypeHints &nHints = name.hints;
        const TypeHints &gHints = punt ? kValencianaHints : entry.groupFacts ? entry.groupFacts->hints : kOtrosHints;
        const std::uint32_t category = punt ? groups.valenciana() : entry.groupFacts ? entry.groupFacts->category : groups.otros();
        out.append(IptvChannelList::FileEntry{
            .name = text(entry.name),
            .streamUrl = text(entry.url),
            .logoUrl = text(entry.logo),
            .tvgId = text(entry.tvgId),
            .tvgName = entry.tvgNameIsName ? IptvChannelList::Text{} : text(entry.tvgName),
            .category = category,
            .type = typeOf(typeFromHints(urlHints(entry.url.b, entry.url.e), gHints, nHints)),
            .isFavorite = favorites.contains(entry.url.view()),
            .tvgNameIsName = entry.tvgNameIsName,
        }, std::uint32_t(entry.line.b - fileBegin), std::uint32_t(entry.line.size()));
    });
}

// Runs `work` on every piece: the calling thread reads pieces itself, and idle workers of the
// shared pool join in. Waiting on the pool instead could wait forever when every worker is
// busy, for instance with two lists being parsed at once on a two-core machine.
template<typename Work>
void runAll(size_t count, Work work)
{
    std::atomic<size_t> next{0};
    auto drain = [count, &next, &work] {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    QSemaphore finished;
    int helpers = 0;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (size_t h = 1; h < count; ++h) {
        if (!pool->tryStart([&drain, &finished] {
                drain();
                finished.release();
            }))
            break; // no idle worker: the calling thread reads the rest
        ++helpers;
    }
    drain();
    finished.acquire(helpers);
}

} // namespace

namespace M3uParser {

M3uParseResult _parseM3UStatic(const QByteArray &content, const QStringList &favoriteUrls,
                               const std::optional<QString> &playlistUrl)
{
    return _parseM3UStatic(content, QSet<QString>(favoriteUrls.begin(), favoriteUrls.end()), playlistUrl);
}

M3uParseResult _parseM3UStatic(const QByteArray &content, const QSet<QString> &favorites,
                               const std::optional<QString> &playlistUrl)
{
    // Big lists are read in pieces side by side; below a few hundred kilobytes one piece
    // is quicker than starting workers.
    constexpr qsizetype kMinPieceBytes = 512 * 1024;
    const int workers = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype pieces = std::clamp<qsizetype>(content.size() / kMinPieceBytes, 1, workers);
    return _parseM3UInPieces(content, favorites, playlistUrl, (content.size() + pieces - 1) / pieces);
}

M3uParseResult _parseM3UInPieces(const QByteArray &content, const QSet<QString> &favorites,
                                 const std::optional<QString> &playlistUrl, qsizetype pieceBytes)
{
    M3uParseResult result;
    const bool isDtt = playlistUrl && playlistUrl->contains(AppConfig::dttDomain());
    // Entries note where their texts are as 32-bit offsets.
    if (content.size() >= qsizetype(IptvChannelList::Text::kAbsent)) {
        result.error = QStringLiteral("Playlist too large: %1 bytes (at most 4 GiB)").arg(content.size());
        return result;
    }

    // Pieces start right after a line feed, so every line belongs to exactly one piece.
    pieceBytes = std::max<qsizetype>(pieceBytes, 1);
    std::vector<Piece> pieces;
    const char *const begin = content.constData();
    const char *const end = begin + content.size();
    for (const char *p = begin; p < end || pieces.empty();) {
        const char *cut = end;
        if (end - p > pieceBytes) {
            const void *nl = std::memchr(p + pieceBytes, '\n', size_t(end - p - pieceBytes));
            cut = nl ? static_cast<const char *>(nl) + 1 : end;
        }
        Piece &piece = pieces.emplace_back();
        piece.begin = p;
        piece.end = cut;
        p = cut;
    }

    // Each piece is checked and read on its own, side by side with the others.
    auto file = std::make_shared<IptvChannelList::FileEntries>();
    // The list reads its texts from these bytes for as long as it lives: bytes the caller only
    // lent (QByteArray::fromRawData, which have no allocation of their own: no capacity) are copied.
    file->file = content.capacity() > 0 ? content : QByteArray(content.constData(), content.size());
    file->pieces.resize(pieces.size());
    const FavoriteUrls favoriteUrls(favorites);
    runAll(pieces.size(), [&](size_t i) {
        Piece &piece = pieces[i];
        piece.invalidAt = firstInvalidUtf8(piece.begin, size_t(piece.end - piece.begin));
        if (piece.invalidAt < 0)
            readPiece(piece, begin, end, isDtt, favoriteUrls, file->pieces[i]);
    });
    for (const Piece &piece : pieces) {
        if (piece.invalidAt >= 0) {
            result.error = QStringLiteral("Invalid UTF-8 at byte %1").arg((piece.begin - begin) + piece.invalidAt);
            return result;
        }
    }

    QList<IptvChannelModel> extra;
    if (isDtt && playlistUrl->contains(QLatin1StringView("tv.m3u")))
        extra.append(extraChannel(favorites.contains(AppConfig::extraChannelUrl())));
    result.channels = IptvChannelList(std::move(file), std::move(extra));
    return result;
}

QFuture<M3uParseResult> parseInBackground(QByteArray content, QStringList favoriteUrls,
                                          std::optional<QString> playlistUrl)
{
    return QtConcurrent::run([content = std::move(content), favoriteUrls = std::move(favoriteUrls),
                              playlistUrl = std::move(playlistUrl)]() {
        return _parseM3UStatic(content, favoriteUrls, playlistUrl);
    });
}

std::optional<QString> _extractAttribute(QStringView line, QStringView name)
{
    QString key = name.toString();
    key.remove(QLatin1Char('=')).remove(QLatin1Char('"'));
    const QByteArray keyUtf8 = key.trimmed().toUtf8().toLower();
    const QByteArray text = line.toUtf8();
    const char *b = text.constData();
    const char *e = b + text.size();
    std::optional<QString> value;
    forEachEquals(b, e, [&](const char *eq, const char *k) {
        if (endsWithKey(b, k, std::string_view(keyUtf8.constData(), size_t(keyUtf8.size()))))
            value = toQString(valueAfterEquals(eq, e));
        return !value;
    });
    return value;
}

bool _isForeignChannel(const std::optional<QString> &groupTitle)
{
    if (!groupTitle)
        return false;
    const QByteArray utf8 = groupTitle->toUtf8();
    const char *b = utf8.constData();
    const char *e = b + utf8.size();
    trim(b, e);
    static constexpr std::string_view kPrefixes[] = {
        "fr", "fra", "france", "uk", "gb", "united kingdom", "us", "usa", "united states", "eeuu", "ee.uu.",
        "de", "germany", "deutschland", "it", "italia", "italy", "pt", "portugal", "br", "brasil", "brazil",
        "nl", "netherlands", "ru", "russia", "arab", "arabic", "tr", "turkey", "pl", "poland", "ro", "romania"};
    for (const std::string_view prefix : kPrefixes) {
        if (size_t(e - b) <= prefix.size() || !equalsLower(b, prefix.data(), prefix.size()))
            continue;
        const char *p = b + prefix.size();
        while (int n = spaceAt(p, e))
            p += n;
        if (p < e && (*p == '-' || *p == ':' || *p == '|'))
            return true;
    }
    static const QSet<QString> kNames = {
        QStringLiteral("internacionales"), QStringLiteral("internacional"), QStringLiteral("international"),
        QStringLiteral("internationals"), QStringLiteral("francia"), QStringLiteral("france"),
        QStringLiteral("français"), QStringLiteral("francais"), QStringLiteral("united kingdom"),
        QStringLiteral("united states"), QStringLiteral("usa"), QStringLiteral("deutschland"),
        QStringLiteral("germany"), QStringLiteral("alemania"), QStringLiteral("italia"), QStringLiteral("italy"),
        QStringLiteral("portugal"), QStringLiteral("brasil"), QStringLiteral("brazil"),
        QStringLiteral("reino unido"), QStringLiteral("estados unidos")};
    return kNames.contains(QString::fromUtf8(b, e - b).toLower());
}

QString inferType(QStringView url, const std::optional<QString> &groupTitle, QStringView name)
{
    const QByteArray u = url.toUtf8(), g = groupTitle.value_or(kOtros).toUtf8(), n = name.toUtf8();
    return typeFromHints(urlHints(u.cbegin(), u.cend()), groupHints(LowerText(g.cbegin(), g.cend())),
                         nameFacts(n.cbegin(), n.cend()).hints);
}

QList<IptvChannelModel> _getYoutubeRecommendedChannels(const QStringList &favoriteUrls)
{
    struct Row
    {
        const char *name, *id, *logo, *category, *type;
    };
    static const Row kRows[] = {
        {"RTVE Canal 24h", "UC7QZIf0dta-XPXsp9Hv4dTw", "https://img.rtve.es/imagenes/canal-24-horas/1.png",
         "Informativos", "Live TV"},
        {"Euronews Español", "UCLH8yZqO45nQ3_3wG36T7QQ", "https://static.euronews.com/website/images/logos/logo-euronews-72x72.png",
         "Informativos", "Live TV"},
        {"DW Español", "UCJIN0JB1qiL11O4lUq-4U2Q", "https://static.dw.com/image/dw-logo.png", "Informativos",
         "Live TV"},
        {"Bloomberg Global News", "UCeAHTyZ5G4vG20pD2L2J-fA", "https://assets.bwbx.io/s3/javelin/public/hub/images/bloomberg-logo.png",
         "Informativos", "Live TV"},
        {"NASA Live TV", "UCLA_DiR1FfKNvjuUpBHmylQ", "https://www.nasa.gov/wp-content/themes/nasa/assets/images/nasa-logo.svg",
         "Temáticos", "Live TV"},
        {"Lofi Girl (Música para relajarse)", "UCSJ65L97zJjB5M0u66lD17Q", "https://yt3.googleusercontent.com/lofigirl-avatar.jpg",
         "Música", "Radios"},
    };
    QList<IptvChannelModel> out;
    out.reserve(6);
    for (const Row &r : kRows) {
        IptvChannelModel ch;
        ch.name = QString::fromUtf8(r.name);
        ch.streamUrl = QStringLiteral("youtube://channel/") + QLatin1StringView(r.id);
        ch.logoUrl = QString::fromUtf8(r.logo);
        ch.category = QString::fromUtf8(r.category);
        ch.type = QString::fromUtf8(r.type);
        ch.isFavorite = favoriteUrls.contains(ch.streamUrl);
        out.append(ch);
    }
    return out;
}

IptvChannelModel extraChannel(bool isFavorite)
{
    IptvChannelModel ch;
    ch.name = QStringLiteral("À Punt");
    ch.streamUrl = AppConfig::extraChannelUrl();
    ch.logoUrl = AppConfig::extraChannelLogo();
    ch.category = kValenciana;
    ch.type = IptvChannelModel::kTypeLive;
    ch.isFavorite = isFavorite;
    return ch;
}

} // namespace M3uParser
