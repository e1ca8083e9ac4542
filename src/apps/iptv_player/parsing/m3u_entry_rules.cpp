#include "apps/iptv_player/parsing/m3u_entry_rules.h"

#include "apps/iptv_player/parsing/m3u_parser.h"

#include <QSet>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Utf8Scan;

namespace M3uEntryRules {

namespace {

const QString kOtros = QStringLiteral("Otros");
const QString kValenciana = QStringLiteral("C. Valenciana");
constexpr std::string_view kNoNameUtf8 = "Canal sin nombre";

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

// What the address says, read in place: its ending, and the words that start at a "/".
// Of the characters outside ASCII only the Kelvin sign lower-cases to a letter of these
// words (the "k" of ".mkv").
TypeHints urlHints(const char *b, const char *e)
{
    auto endsWith = [b, e](std::string_view needle) { return size_t(e - b) >= needle.size() && matchesLower(e - needle.size(), e, needle); };
    TypeHints h{.radio = endsWith(".mp3") || endsWith(".aac"),
                .movie = endsWith(".mp4") || endsWith(".mkv") || endsWith(".avi")
                         || (e - b >= 6 && matchesLower(e - 6, e, ".m") && std::memcmp(e - 4, "\xe2\x84\xaa", 3) == 0
                             && asciiLower(e[-1]) == 'v')};
    forEachCandidate(b, e, "/", [&h, e](const char *p) {
        if (*p != '/')
            return;
        h.radio = h.radio || matchesLower(p, e, "/radio");
        h.series = h.series || matchesLower(p, e, "/series/");
        h.movie = h.movie || matchesLower(p, e, "/movie/");
    });
    return h;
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

TypeHints groupHintsOf(std::string_view group)
{
    return groupHints(LowerText(group.data(), group.data() + group.size()));
}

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

} // namespace

const QString &valencianaCategory()
{
    return kValenciana;
}

const GroupFacts &EntryClassifier::facts(const M3uScanner::Slice &group)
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

std::uint32_t EntryClassifier::fixed(const QString &name, std::optional<std::uint32_t> &slot)
{
    if (!slot) {
        slot = std::uint32_t(m_categories.size());
        m_categories.append(name);
    }
    return *slot;
}

std::optional<EntryClass> EntryClassifier::classify(const M3uScanner::RawEntry &entry)
{
    static const TypeHints kValencianaHints = groupHintsOf("C. Valenciana");
    static const TypeHints kOtrosHints = groupHintsOf("otros");
    static const TypeHints kNoNameHints = nameFacts(kNoNameUtf8.data(), kNoNameUtf8.data() + kNoNameUtf8.size()).hints;

    const GroupFacts *group = nullptr;
    if (entry.group.present) {
        group = &facts(entry.group);
        if (group->foreign)
            return std::nullopt;
    }
    // An entry naming the extra channel's region goes with it, whatever its group says.
    const NameFacts name = entry.name.present ? nameFacts(entry.name.b, entry.name.e) : NameFacts{kNoNameHints};
    const TypeHints &gHints = name.punt ? kValencianaHints : group ? group->hints : kOtrosHints;
    return EntryClass{
        .category = name.punt ? fixed(kValenciana, m_valenciana) : group ? group->category : fixed(kOtros, m_otros),
        .type = typeOf(typeFromHints(urlHints(entry.url.b, entry.url.e), gHints, name.hints)),
    };
}

} // namespace M3uEntryRules

namespace M3uParser {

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
    using namespace M3uEntryRules;
    const QByteArray u = url.toUtf8(), g = groupTitle.value_or(kOtros).toUtf8(), n = name.toUtf8();
    return typeFromHints(urlHints(u.cbegin(), u.cend()), groupHints(LowerText(g.cbegin(), g.cend())),
                         nameFacts(n.cbegin(), n.cend()).hints);
}

} // namespace M3uParser
