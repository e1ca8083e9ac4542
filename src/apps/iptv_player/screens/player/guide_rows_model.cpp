// The guide grid's rows over the shared channel index, with cells cached per row.
#include "apps/iptv_player/screens/player/guide_rows_model.h"

#include "apps/iptv_player/screens/live_guide_summary.h"

namespace {
// Enough rows for several screens of scrolling; beyond it the cache starts again.
constexpr int kMaxCachedRows = 512;

QString oneLine(QString title)
{
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return title.trimmed();
}
} // namespace

GuideRowsModel::GuideRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void GuideRowsModel::setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, QVector<int> rows)
{
    if (index == m_index && rows == m_rows)
        return;
    const int before = int(m_rows.size());
    beginResetModel();
    m_index = std::move(index);
    m_rows = std::move(rows);
    m_cache.clear();
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

void GuideRowsModel::setWindow(const QDateTime &now, const GuideGrid::Geometry &geometry, int guideVersion)
{
    const QDateTime windowStart = GuideGrid::windowStartAt(now);
    const bool cellsMove = windowStart.toSecsSinceEpoch() / 60 != m_windowStart.toSecsSinceEpoch() / 60
                           || guideVersion != m_guideVersion || geometry.width != m_geometry.width;
    m_now = now;
    m_windowStart = windowStart;
    m_geometry = geometry;
    m_guideVersion = guideVersion;
    if (cellsMove && !m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {CellsRole, MarkersRole, FirstCellShownRole});
}

void GuideRowsModel::markersChanged()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {MarkersRole});
}

int GuideRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<IptvChannelModel> GuideRowsModel::channelAt(int row) const
{
    if (!m_index || row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_index->channels().at(m_rows.at(row));
}

QList<IptvEpgProgram> GuideRowsModel::windowProgrammesAt(int row) const
{
    const auto ch = channelAt(row);
    if (!ch || !m_guide)
        return {};
    ++m_guideAsks;
    const QDateTime windowEnd = GuideGrid::windowEndOf(m_windowStart);
    QList<IptvEpgProgram> out;
    for (const IptvEpgProgram &p : m_guide(*ch))
        if (GuideGrid::inWindow(p, m_windowStart, windowEnd))
            out << p;
    return out;
}

const GuideRowsModel::CachedRow &GuideRowsModel::cached(int row) const
{
    const qint64 minute = m_windowStart.toSecsSinceEpoch() / 60;
    auto it = m_cache.find(row);
    if (it != m_cache.end() && it->guideVersion == m_guideVersion && it->windowMinute == minute)
        return *it;
    if (it == m_cache.end() && m_cache.size() >= kMaxCachedRows)
        m_cache.clear();
    CachedRow c;
    c.guideVersion = m_guideVersion;
    c.windowMinute = minute;
    const QList<IptvEpgProgram> programmes = windowProgrammesAt(row);
    for (int i = 0; i < programmes.size(); ++i) {
        const auto span = GuideGrid::cellSpan(programmes[i], m_windowStart, m_geometry);
        if (!span) {
            if (i == 0)
                c.firstCellShown = false;
            continue;
        }
        c.cells << Cell{span->left, span->width, i, GuideGrid::isNow(programmes[i], m_now), programmes[i]};
    }
    return *m_cache.insert(row, std::move(c));
}

const QList<GuideRowsModel::Cell> &GuideRowsModel::cellsAt(int row) const
{
    return cached(row).cells;
}

QVariant GuideRowsModel::data(const QModelIndex &idx, int role) const
{
    const int row = idx.row();
    if (!idx.isValid() || row < 0 || row >= m_rows.size())
        return {};
    switch (role) {
    case NameRole:
        return m_index->channels().at(m_rows.at(row)).name;
    case LogoRole:
        return m_index->channels().at(m_rows.at(row)).logoUrlText();
    case CategoryRole:
        return m_index->channels().at(m_rows.at(row)).categoryText();
    case FirstCellShownRole:
        return cached(row).firstCellShown;
    case CellsRole: {
        QVariantList cells;
        for (const Cell &c : cached(row).cells)
            cells << QVariantMap{{QStringLiteral("left"), c.left},
                                 {QStringLiteral("width"), c.width},
                                 {QStringLiteral("column"), c.column},
                                 {QStringLiteral("isNow"), c.isNow},
                                 {QStringLiteral("title"), oneLine(c.program.title)},
                                 {QStringLiteral("time"), LiveGuideSummary::formatTime(c.program.start) + QStringLiteral(" - ")
                                                              + LiveGuideSummary::formatTime(c.program.stop)}};
        return cells;
    }
    case MarkersRole: {
        QStringList markers;
        const QString name = m_index->channels().at(m_rows.at(row)).name;
        for (const Cell &c : cached(row).cells)
            markers << (m_markers ? m_markers(name, c) : QString());
        return markers;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideRowsModel::roleNames() const
{
    return {{NameRole, "name"},   {LogoRole, "logo"},       {CategoryRole, "category"},
            {CellsRole, "cells"}, {MarkersRole, "markers"}, {FirstCellShownRole, "firstCellShown"}};
}
