#include "apps/iptv_player/screens/player/vod/series_grouping.h"

#include <QHash>
#include <QRegularExpression>

namespace SeriesGrouping {
namespace {

const QRegularExpression &markerPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((.*?)(?:\s+|[._-])(?:S(\d+)\s*E(\d+)|(\d+)x(\d+)|T(\d+)\s*CAP\s*(\d+)|TEMPORADA\s*(\d+)\s*CAPITULO\s*(\d+)))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &trailingSeparator()
{
    static const QRegularExpression re(QStringLiteral(R"(\s*[-:|._]\s*$)"));
    return re;
}

const QRegularExpression &leadingSeparator()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-:|._]\s*)"));
    return re;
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

class Grouper
{
public:
    void add(const IptvChannelModel &item)
    {
        const NameParts parts = parseName(item.name);
        const QString key = parts.seriesName.toLower();
        auto it = m_byKey.find(key);
        if (it == m_byKey.end()) {
            it = m_byKey.insert(key, int(m_groups.size()));
            m_groups.append(Group{parts.seriesName, std::nullopt, QString(), {}});
        }
        Group &g = m_groups[*it];
        g.episodes.append(SeriesEpisode{parts.episodeTitle, item.streamUrl, parts.season, parts.episode, item});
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
    series.remove(trailingSeparator());
    parts.seriesName = series.trimmed();
    for (int g = 2; g <= 8; g += 2) {
        if (m.capturedStart(g) >= 0) {
            parts.season = number(m.captured(g));
            parts.episode = number(m.captured(g + 1));
            break;
        }
    }
    const QString matched = m.captured(0);
    const qsizetype end = name.indexOf(matched) + matched.size();
    QString title = name.mid(end);
    title.remove(leadingSeparator());
    title = title.trimmed();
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
    Grouper grouper;
    for (int row : rows) {
        if (row >= 0 && row < list.size() && list.typeAt(row) == IptvChannelModel::kTypeSeries)
            grouper.add(list.at(row));
    }
    return grouper.take();
}

} // namespace SeriesGrouping
