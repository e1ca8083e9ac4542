#include "apps/iptv_player/parsing/m3u_parser.h"

#include "apps/iptv_player/parsing/utf8_scan.h"
#include "core/app_config.h"

#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <string_view>
#include <unordered_map>

using namespace Utf8Scan;

namespace {

const QString kOtros = QStringLiteral("Otros");
const QString kValenciana = QStringLiteral("C. Valenciana");
const QString kNoName = QStringLiteral("Canal sin nombre");

struct Slice
{
    const char *b = nullptr;
    const char *e = nullptr;
    bool present = false;
    std::string_view view() const { return {b, size_t(e - b)}; }
};

// Where the value after "=" (at eq) starts and ends: a double-quoted text, a single-quoted
// text, or a bare run up to white space or a comma (possibly empty).
Slice valueAfterEquals(const char *eq, const char *end)
{
    const char *p = eq + 1;
    while (int n = spaceAt(p, end))
        p += n;
    Slice s;
    s.present = true;
    if (p < end && (*p == '"' || *p == '\'')) {
        const void *close = std::memchr(p + 1, *p, size_t(end - p - 1));
        if (close) {
            s.b = p + 1;
            s.e = static_cast<const char *>(close);
            return s;
        }
    }
    const char *q = p;
    while (q < end && *q != ',' && !spaceAt(q, end))
        ++q;
    s.b = p;
    s.e = q;
    return s;
}

// The attribute keys read from an "#EXTINF:" line, lower case.
enum Key { TvgLogo, Logo, Icon, GroupTitle, TvgId, TvgName, KeyCount };
constexpr std::string_view kKeys[KeyCount] = {"tvg-logo", "logo", "icon", "group-title", "tvg-id", "tvg-name"};

// One pass over the "=" signs of the line: the first "=" whose preceding text (white space
// skipped) ends with a key is where that key's first match is, exactly as a left-to-right
// search for "key\s*=" would find it.
void readAttributes(const char *b, const char *e, Slice (&out)[KeyCount])
{
    int remaining = KeyCount;
    const char *p = b;
    while (remaining > 0 && p < e) {
        const char *eq = static_cast<const char *>(std::memchr(p, '=', size_t(e - p)));
        if (!eq)
            break;
        const char *k = eq;
        while (int n = spaceBefore(b, k))
            k -= n;
        for (int i = 0; i < KeyCount; ++i) {
            if (out[i].present)
                continue;
            const std::string_view key = kKeys[i];
            if (size_t(k - b) >= key.size() && equalsLower(k - key.size(), key.data(), key.size())) {
                out[i] = valueAfterEquals(eq, e);
                --remaining;
            }
        }
        p = eq + 1;
    }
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
    LowerText(const char *b, const char *e) : m_b(b), m_e(e)
    {
        const size_t n = size_t(e - b);
        if (n >= 3 && hasNonAscii(b, e) && std::string_view(b, n).find("\xe2\x84\xaa") != std::string_view::npos) {
            m_unicode = true;
            m_lower = QString::fromUtf8(b, e - b).toLower();
        }
    }

    bool contains(std::string_view needle) const
    {
        if (m_unicode)
            return m_lower.contains(QLatin1StringView(needle.data(), qsizetype(needle.size())));
        const size_t n = size_t(m_e - m_b);
        if (needle.size() > n)
            return false;
        const char first = needle[0];
        const char firstUpper = (first >= 'a' && first <= 'z') ? char(first - 32) : first;
        for (size_t i = 0; i + needle.size() <= n; ++i)
            if ((m_b[i] == first || m_b[i] == firstUpper) && equalsLower(m_b + i, needle.data(), needle.size()))
                return true;
        return false;
    }
    bool endsWith(std::string_view needle) const
    {
        if (m_unicode)
            return m_lower.endsWith(QLatin1StringView(needle.data(), qsizetype(needle.size())));
        const size_t n = size_t(m_e - m_b);
        return needle.size() <= n && equalsLower(m_e - needle.size(), needle.data(), needle.size());
    }

private:
    const char *m_b = nullptr;
    const char *m_e = nullptr;
    bool m_unicode = false;
    QString m_lower;
};

const QString &inferTypeLower(const LowerText &u, const LowerText &g, const LowerText &n)
{
    if (u.endsWith(".mp3") || u.endsWith(".aac") || u.contains("/radio") || g.contains("radio")
        || n.contains(" radio") || g.contains("emisoras"))
        return IptvChannelModel::kTypeRadios;
    if (u.contains("/series/") || g.contains("series") || g.contains("temporada") || g.contains("episodes")
        || n.contains(" s0") || n.contains(" s1") || n.contains(" s2") || n.contains("e01") || n.contains("e02")
        || n.contains("temporada"))
        return IptvChannelModel::kTypeSeries;
    if (u.contains("/movie/") || g.contains("movies") || g.contains("peliculas") || g.contains("cine")
        || g.contains("vod") || u.endsWith(".mp4") || u.endsWith(".mkv") || u.endsWith(".avi")
        || g.contains("films"))
        return IptvChannelModel::kTypeMovies;
    return IptvChannelModel::kTypeLive;
}

// Upper-case form contains "PUNT". Outside ASCII only "ẗ" (-> "T" + combining diaeresis) can
// finish that word, so "pun" + "ẗ" counts as well.
bool nameHasPunt(const char *b, const char *e)
{
    for (const char *p = b; p + 4 <= e; ++p) {
        if (!equalsLower(p, "pun", 3))
            continue;
        if (asciiLower(p[3]) == 't')
            return true;
        if (e - p >= 6 && std::memcmp(p + 3, "\xe1\xba\x97", 3) == 0)
            return true;
    }
    return false;
}

QString toQString(const Slice &s) { return QString::fromUtf8(s.b, s.e - s.b); }
std::optional<QString> toOptional(const Slice &s)
{
    if (!s.present)
        return std::nullopt;
    return toQString(s);
}

} // namespace

namespace M3uParser {

M3uParseResult _parseM3UStatic(QByteArrayView content, const QStringList &favoriteUrls,
                               const std::optional<QString> &playlistUrl)
{
    return _parseM3UStatic(content, QSet<QString>(favoriteUrls.begin(), favoriteUrls.end()), playlistUrl);
}

M3uParseResult _parseM3UStatic(QByteArrayView content, const QSet<QString> &favorites,
                               const std::optional<QString> &playlistUrl)
{
    M3uParseResult result;
    const std::ptrdiff_t bad = firstInvalidUtf8(content.data(), size_t(content.size()));
    if (bad >= 0) {
        result.error = QStringLiteral("Invalid UTF-8 at byte %1").arg(bad);
        return result;
    }
    const bool isDtt = playlistUrl && playlistUrl->contains(AppConfig::dttDomain());

    // Group titles repeat across thousands of entries: share one string per distinct title.
    std::unordered_map<std::string_view, QString> groups;
    auto sharedGroup = [&groups](const Slice &s) -> const QString & {
        auto it = groups.find(s.view());
        if (it == groups.end())
            it = groups.emplace(s.view(), toQString(s)).first;
        return it->second;
    };

    // At most one entry per two lines: reserving that once avoids moving every entry as the
    // list grows.
    {
        qsizetype lines = 0;
        for (const char *q = content.data(), *qe = q + content.size(); q < qe; ++lines) {
            const void *hit = std::memchr(q, '\n', size_t(qe - q));
            q = hit ? static_cast<const char *>(hit) + 1 : qe;
        }
        result.channels.reserve(lines / 2 + 1);
    }

    bool pending = false;
    Slice attrs[KeyCount];
    Slice name;

    const char *p = content.data();
    const char *const end = p + content.size();
    while (p < end) {
        // Lines end at "\n", "\r\n" or a lone "\r"; the empty piece between "\r" and "\n" is skipped.
        const char *nl = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *segEnd = nl ? nl : end;
        const char *lineB = p;
        p = nl ? nl + 1 : end;
        while (lineB <= segEnd) {
            const char *cr = static_cast<const char *>(std::memchr(lineB, '\r', size_t(segEnd - lineB)));
            const char *lineE = cr ? cr : segEnd;
            const char *b = lineB, *e = lineE;
            lineB = lineE + 1;
            trim(b, e);
            if (b == e)
                continue;
            if (*b == '#') {
                if (startsWithExtinf(b, e)) {
                    for (Slice &s : attrs)
                        s = Slice{};
                    readAttributes(b, e, attrs);
                    const char *comma = static_cast<const char *>(memrchr(b, ',', size_t(e - b)));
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
            const Slice &logoSlice = attrs[TvgLogo].present ? attrs[TvgLogo]
                                     : attrs[Logo].present  ? attrs[Logo]
                                                            : attrs[Icon];
            const Slice &group = attrs[GroupTitle];
            if (isDtt && group.present && _isForeignChannel(toQString(group)))
                continue;
            IptvChannelModel &ch = result.channels.emplaceBack();
            ch.name = name.present ? toQString(name) : kNoName;
            ch.streamUrl = QString::fromUtf8(b, e - b);
            ch.logoUrl = toOptional(logoSlice);
            const bool punt = name.present && nameHasPunt(name.b, name.e);
            if (punt)
                ch.category = kValenciana;
            else if (group.present)
                ch.category = sharedGroup(group);
            else
                ch.category = kOtros;
            {
                const LowerText u(b, e);
                static constexpr std::string_view kNoNameUtf8 = "Canal sin nombre";
                static constexpr std::string_view kValencianaUtf8 = "C. Valenciana";
                const LowerText n = name.present ? LowerText(name.b, name.e)
                                                 : LowerText(kNoNameUtf8.data(), kNoNameUtf8.data() + kNoNameUtf8.size());
                if (punt)
                    ch.type = inferTypeLower(u, LowerText(kValencianaUtf8.data(), kValencianaUtf8.data() + kValencianaUtf8.size()), n);
                else if (group.present)
                    ch.type = inferTypeLower(u, LowerText(group.b, group.e), n);
                else
                    ch.type = inferTypeLower(u, LowerText("otros", "otros" + 5), n);
            }
            ch.isFavorite = !favorites.isEmpty() && favorites.contains(ch.streamUrl);
            ch.tvgId = toOptional(attrs[TvgId]);
            // The guide name is often the display name itself: share the string then.
            if (name.present && attrs[TvgName].present && name.view() == attrs[TvgName].view())
                ch.tvgName = ch.name;
            else
                ch.tvgName = toOptional(attrs[TvgName]);
        }
    }

    if (isDtt && playlistUrl->contains(QLatin1StringView("tv.m3u")))
        result.channels.append(extraChannel(favorites.contains(AppConfig::extraChannelUrl())));
    return result;
}

QFuture<M3uParseResult> parseInBackground(QByteArray content, QStringList favoriteUrls,
                                          std::optional<QString> playlistUrl)
{
    return QtConcurrent::run([content = std::move(content), favoriteUrls = std::move(favoriteUrls),
                              playlistUrl = std::move(playlistUrl)]() {
        return _parseM3UStatic(QByteArrayView(content), favoriteUrls, playlistUrl);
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
    for (const char *p = b; p < e;) {
        const char *eq = static_cast<const char *>(std::memchr(p, '=', size_t(e - p)));
        if (!eq)
            break;
        const char *k = eq;
        while (int n = spaceBefore(b, k))
            k -= n;
        const size_t kl = size_t(keyUtf8.size());
        if (size_t(k - b) >= kl && equalsLower(k - kl, keyUtf8.constData(), kl))
            return toQString(valueAfterEquals(eq, e));
        p = eq + 1;
    }
    return std::nullopt;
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
    return inferTypeLower(LowerText(u.cbegin(), u.cend()), LowerText(g.cbegin(), g.cend()),
                          LowerText(n.cbegin(), n.cend()));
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
