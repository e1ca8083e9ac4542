/*
 * Parses playlist entry names into series, season, episode and title, then collects the entries
 * into one group per series. Both group overloads pass their series entries through parseName and
 * a local Grouper, whose take() hands over the result. The overload over list rows may parse on
 * several threads, but the grouping itself runs on the calling thread in row order, because group
 * order, logo and category depend on the order of the entries.
 */
#include "apps/iptv_player/screens/player/vod/series_grouping.h"

#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

namespace SeriesGrouping {
namespace {

// One per thread: names are parsed on the pool's threads too.
const QRegularExpression &markerPattern()
{
    // Group 1 is the series name; the four marker styles then fill the number pairs 2/3, 4/5, 6/7
    // and 8/9, which parseName relies on. White space or one of ". _ -" must precede the marker,
    // so a bare "S01E02" does not match.
    static thread_local const QRegularExpression re(
        QStringLiteral(R"((.*?)(?:\s+|[._-])(?:S(\d+)\s*E(\d+)|(\d+)x(\d+)|T(\d+)\s*CAP\s*(\d+)|TEMPORADA\s*(\d+)\s*CAPITULO\s*(\d+)))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('|') || c == QLatin1Char('.')
           || c == QLatin1Char('_');
}

// The white space of the pattern language's "\s": ASCII only.
bool isAsciiSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// One separator at the end of a trimmed name, and the white space before it, go.
void chopTrailingSeparator(QString &s)
{
    if (s.isEmpty() || !isSeparator(s.back()))
        return;
    // The name may become empty here: "-" alone leaves nothing.
    qsizetype end = s.size() - 1;
    while (end > 0 && isAsciiSpace(s.at(end - 1)))
        --end;
    s.truncate(end);
}

// One separator at the start, with the white space around it, goes.
QStringView withoutLeadingSeparator(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && isAsciiSpace(s.at(i)))
        ++i;
    // Without a separator the text comes back with its leading white space; the caller trims it.
    if (i == s.size() || !isSeparator(s.at(i)))
        return s;
    ++i;
    while (i < s.size() && isAsciiSpace(s.at(i)))
        ++i;
    return s.mid(i);
}

// A number too long for an int, or in digits toInt does not read, counts as 1.
int number(const QString &digits)
{
    bool ok = false;
    const int n = digits.toInt(&ok, 10);
    return ok ? n : 1;
}

struct Group
{
    QString name;
    std::optional<QString> logo;
    QString category;
    QList<SeriesEpisode> episodes;
};

// Groups live in a list to keep the order of first occurrence, and the hash maps each lower-cased
// name to an index in it. Indexes stay valid while the list grows, where pointers to its elements
// could dangle.
class Grouper
{
public:
    void add(const IptvChannelModel &item) { add(item, parseName(item.name)); }
    void add(const IptvChannelModel &item, const NameParts &parts)
    {
        const QString key = parts.seriesName.toLower();
        auto it = m_byKey.find(key);
        if (it == m_byKey.end()) {
            it = m_byKey.insert(key, int(m_groups.size()));
            m_groups.append(Group{parts.seriesName, std::nullopt, QString(), {}});
        }
        Group &g = m_groups[*it];
        g.episodes.append(SeriesEpisode{parts.episodeTitle, item.streamUrl, parts.season, parts.episode, item});
        // The last non-empty logo wins, while the category is taken from the latest entry even if
        // that one has none.
        if (item.logoUrl && !item.logoUrl->isEmpty())
            g.logo = item.logoUrl;
        g.category = item.category.value_or(QString());
    }

    QList<GroupedSeries> take()
    {
        QList<GroupedSeries> out;
        out.reserve(m_groups.size());
        for (Group &g : m_groups)
            out.append(GroupedSeries{std::move(g.name), std::move(g.logo), std::move(g.category), std::move(g.episodes)});
        m_groups.clear();
        m_byKey.clear();
        return out;
    }

private:
    QList<Group> m_groups;
    QHash<QString, int> m_byKey;
};

} // namespace

// "Dark - S01E02 - Secrets" captures "Dark -", which is cut to "Dark"; season 1 and episode 2
// follow, and " - Secrets" becomes "Secrets". A name without a marker is its own series, with
// season and episode left at 1.
NameParts parseName(const QString &name)
{
    NameParts parts;
    const QRegularExpressionMatch m = markerPattern().match(name);
    if (!m.hasMatch()) {
        parts.seriesName = name;
        parts.episodeTitle = QStringLiteral("Episodio 1");
        return parts;
    }
    QString series = m.captured(1).trimmed();
    chopTrailingSeparator(series);
    parts.seriesName = series.trimmed();
    // Only one marker style takes part in a match; the other groups report a start of -1.
    for (int g = 2; g <= 8; g += 2) {
        if (m.capturedStart(g) >= 0) {
            parts.season = number(m.captured(g));
            parts.episode = number(m.captured(g + 1));
            break;
        }
    }
    const QString title = withoutLeadingSeparator(QStringView(name).mid(m.capturedEnd(0))).trimmed().toString();
    parts.episodeTitle = title.isEmpty() ? QStringLiteral("Episodio %1").arg(parts.episode) : title;
    return parts;
}

QList<GroupedSeries> group(const QList<IptvChannelModel> &items)
{
    Grouper grouper;
    for (const IptvChannelModel &item : items) {
        if (item.type == IptvChannelModel::kTypeSeries)
            grouper.add(item);
    }
    return grouper.take();
}

QList<GroupedSeries> group(const IptvChannelList &list, const QVector<int> &rows)
{
    // Reading entries and parsing names is most of the work and touches nothing shared: a
    // long list is read in slices on the pool's threads, then grouped here in list order.
    struct Parsed
    {
        IptvChannelModel item;
        NameParts parts;
    };
    // 5000 rows make three slices: 0 to 2048, 2048 to 4096 and 4096 to 5000, each end exclusive.
    constexpr qsizetype kSlice = 2048;
    QList<std::pair<qsizetype, qsizetype>> slices;
    for (qsizetype from = 0; from < rows.size(); from += kSlice)
        slices.append({from, std::min(rows.size(), from + kSlice)});
    // Capturing by reference works because the blocking call below returns only after the last
    // slice is done.
    const auto readSlice = [&list, &rows](const std::pair<qsizetype, qsizetype> &slice) {
        QList<Parsed> out;
        out.reserve(slice.second - slice.first);
        for (qsizetype i = slice.first; i < slice.second; ++i) {
            const int row = rows.at(i);
            // Bounds and type are tested before the entry is read, so stale row numbers and other
            // types cost no parsing.
            if (row < 0 || row >= list.size() || list.typeAt(row) != IptvChannelModel::kTypeSeries)
                continue;
            IptvChannelModel item = list.at(row);
            NameParts parts = parseName(item.name);
            out.append(Parsed{std::move(item), std::move(parts)});
        }
        return out;
    };
    QList<QList<Parsed>> parsed;
    if (slices.size() > 1) {
        // The results come back in the order of the slices, whichever thread finishes first.
        parsed = QtConcurrent::blockingMapped<QList<QList<Parsed>>>(slices, readSlice);
    } else if (!slices.isEmpty()) {
        parsed.append(readSlice(slices.first()));
    }
    Grouper grouper;
    for (const QList<Parsed> &slice : std::as_const(parsed)) {
        for (const Parsed &p : slice)
            grouper.add(p.item, p.parts);
    }
    return grouper.take();
}

} // namespace SeriesGrouping
