// The guide grid's rows over the shared channel index, with cells cached per row.
#include "apps/iptv_player/screens/player/guide_rows_model.h"

#include "apps/iptv_player/screens/live_guide_summary.h"

namespace {
// Enough rows for several screens of scrolling; beyond it the cache starts again.
constexpr int kMaxCachedRows = 512;

QString timeSpan(const IptvEpgProgram &p)
{
    return LiveGuideSummary::formatTime(p.start) + QStringLiteral(" - ") + LiveGuideSummary::formatTime(p.stop);
}

// Each line break becomes its own space, so "News\r\nLate" turns into "News  Late" with two;
// trimming touches only the ends.
QString oneLine(QString title)
{
    title.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return title.trimmed();
}
} // namespace

GuideRowsModel::GuideRowsModel(QObject *parent) : QAbstractListModel(parent) {}

void GuideRowsModel::setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, QVector<int> rows)
{
    // Indexes are compared by pointer: a new index object resets the model even when the row
    // numbers match, since the same numbers may now mean other channels.
    if (index == m_index && rows == m_rows)
        return;
    // Read before m_rows is replaced, so that countChanged goes out only when the size really
    // differs.
    const int before = int(m_rows.size());
    beginResetModel();
    m_index = std::move(index);
    m_rows = std::move(rows);
    // The cache is keyed by shown row, not by channel. Left in place, its entries would hand the
    // programmes of the old row 3 to whichever channel now stands there.
    m_cache.clear();
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

void GuideRowsModel::setWindow(const QDateTime &now, const GuideGrid::Geometry &geometry, int guideVersion)
{
    const QDateTime windowStart = GuideGrid::windowStartAt(now);
    // Compares whole minutes, as cached() does. With now moving from 12:00:30 to 12:00:50 the
    // window start stays within 10:00, so views are told nothing and cells keep their positions;
    // at 12:01:00 they are announced again.
    const bool cellsMove = windowStart.toSecsSinceEpoch() / 60 != m_windowStart.toSecsSinceEpoch() / 60
                           || guideVersion != m_guideVersion || geometry.width != m_geometry.width;
    // Everything is stored before dataChanged goes out, because a view may call data() from within
    // the signal and cached() builds its key from these fields.
    m_now = now;
    m_windowStart = windowStart;
    m_nowMs = now.toMSecsSinceEpoch();
    m_windowStartMs = windowStart.toMSecsSinceEpoch();
    m_geometry = geometry;
    m_guideVersion = guideVersion;
    // With no rows, index(0) would be invalid, so nothing is emitted.
    if (cellsMove && !m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {CellsRole, MarkersRole, FirstCellShownRole, CurrentTitleRole, CurrentTimeRole, ProgressRole,
                          NextLineRole, ProgrammeCountRole, ProgrammesRole});
}

// The model keeps no expanded state: data() asks m_expanded on each read, so the owner has to
// update its own set before calling this.
void GuideRowsModel::expandedChanged(const QString &channelName)
{
    if (!m_index)
        return;
    // The loop runs to the end because several rows can carry the same channel name.
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_index->channels().at(m_rows.at(r)).name == channelName)
            emit dataChanged(index(r), index(r), {ExpandedRole});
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

QList<IptvEpgProgram> GuideRowsModel::programmesAt(int row) const
{
    // The range is tested here because cached() indexes m_rows unchecked.
    return row >= 0 && row < m_rows.size() ? cached(row).all : QList<IptvEpgProgram>();
}

QList<IptvEpgProgram> GuideRowsModel::windowProgrammesAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? cached(row).window : QList<IptvEpgProgram>();
}

GuideGrid::ListCard GuideRowsModel::listCardAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? cached(row).card : GuideGrid::ListCard();
}

// Returns the row's entry, building it when it is absent or its key is outdated. The reference
// points into m_cache, and a later call for another row may insert or clear there, so use it
// before asking for the next row.
const GuideRowsModel::CachedRow &GuideRowsModel::cached(int row) const
{
    const qint64 minute = m_windowStartMs / 60000;
    auto it = m_cache.find(row);
    if (it != m_cache.end() && it->guideVersion == m_guideVersion && it->windowMinute == minute
        && it->gridWidth == m_geometry.width)
        return *it;
    // An outdated entry is overwritten in place and doesn't grow the cache. Only a row not yet
    // held can: with 512 entries present, asking for one more drops them all and leaves just the
    // new one.
    if (it == m_cache.end() && m_cache.size() >= kMaxCachedRows)
        m_cache.clear();
    CachedRow c;
    c.guideVersion = m_guideVersion;
    c.windowMinute = minute;
    c.gridWidth = m_geometry.width;
    // Without a guide source the row is cached with no programmes, which reads as an empty window.
    if (m_guide) {
        ++m_guideAsks;
        c.all = m_guide(m_index->channels().at(m_rows.at(row)));
    }
    // Each programme's instants are read once; the rest is arithmetic on them.
    const qint64 windowStart = m_windowStartMs;
    const qint64 windowEnd = windowStart + qint64(GuideGrid::kWindowMinutes) * 60000;
    const qint64 now = m_nowMs;
    c.times.reserve(c.all.size());
    for (const IptvEpgProgram &p : std::as_const(c.all))
        c.times << GuideGrid::Times::of(p);
    for (int k = 0; k < c.all.size(); ++k) {
        const GuideGrid::Times &t = c.times[k];
        if (!GuideGrid::inWindow(t, windowStart, windowEnd))
            continue;
        // Numbered before the width test, so a programme too narrow for a cell still uses up its
        // column. At 3 px a minute a one-minute second programme gets 3 px and no cell, and the
        // third keeps column 2, matching its place in windowProgrammesAt().
        const int column = int(c.window.size());
        c.window << c.all[k];
        const auto span = GuideGrid::cellSpan(t, windowStart, m_geometry);
        if (!span) {
            // Only a too narrow first programme clears the flag; a window without programmes
            // leaves it true, for the placeholder.
            if (column == 0)
                c.firstCellShown = false;
            continue;
        }
        // isNow is fixed here and lasts as long as the cache entry, so it can lag behind m_nowMs
        // by less than a minute.
        c.cells << Cell{span->left, span->width, column, GuideGrid::isNow(t, now), c.all[k], t.start};
    }
    // Works on the whole list, not just the window, so the next programme may start after the grid
    // ends. Its indexes fit `all` because `times` has the same order and length.
    c.card = GuideGrid::listCardFor(c.times, now);
    return *m_cache.insert(row, std::move(c));
}

// Has no range check: the row must lie between 0 and rowCount() - 1.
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
                                 {QStringLiteral("startMs"), c.startMs},
                                 {QStringLiteral("title"), oneLine(c.program.title)},
                                 {QStringLiteral("time"), timeSpan(c.program)}};
        return cells;
    }
    // Same order and length as CellsRole, so a view can pair them by position. The marker source
    // runs while the cached cells are being walked, so it must not make the model fill or clear
    // its cache.
    case MarkersRole: {
        QStringList markers;
        const QString name = m_index->channels().at(m_rows.at(row)).name;
        for (const Cell &c : cached(row).cells)
            markers << (m_markers ? m_markers(name, c) : QString());
        return markers;
    }
    case ExpandedRole:
        return m_expanded && m_expanded(m_index->channels().at(m_rows.at(row)).name);
    case CurrentTitleRole:
    case CurrentTimeRole:
    case ProgressRole:
    case NextLineRole: {
        const CachedRow &c = cached(row);
        const QList<IptvEpgProgram> &all = c.all;
        const GuideGrid::ListCard &card = c.card;
        if (role == ProgressRole)
            return card.progress;
        // Tested before the current programme, so a channel with nothing running still names what
        // follows, as in "Siguiente: Noticias (21:00)".
        if (role == NextLineRole)
            return card.next < 0 ? QString()
                                 : QStringLiteral("Siguiente: ") + all[card.next].title + QStringLiteral(" (")
                                       + LiveGuideSummary::formatTime(all[card.next].start) + QStringLiteral(")");
        // Title and time are both empty when nothing is running, while progress above has already
        // answered 0.
        if (card.current < 0)
            return QString();
        return role == CurrentTitleRole ? all[card.current].title : timeSpan(all[card.current]);
    }
    case ProgrammeCountRole:
        return int(cached(row).all.size());
    case ProgrammesRole: {
        QVariantList out;
        const CachedRow &c = cached(row);
        // The state is worked out at each read from the latest time given to setWindow(), unlike
        // the cached cells and card.
        const qint64 now = m_nowMs;
        for (int k = 0; k < c.all.size(); ++k) {
            const IptvEpgProgram &p = c.all[k];
            const GuideGrid::ProgrammeTime when = GuideGrid::programmeTimeAt(c.times[k], now);
            // The model's "no description" text counts as empty, so views have just one case to
            // test.
            const bool noDescription = p.description.isEmpty() || p.description == IptvEpgProgram::kNoDescription;
            out << QVariantMap{{QStringLiteral("title"), p.title},
                               {QStringLiteral("description"), noDescription ? QString() : p.description},
                               {QStringLiteral("time"), timeSpan(p)},
                               {QStringLiteral("state"), when == GuideGrid::ProgrammeTime::Running ? QStringLiteral("running")
                                                         : when == GuideGrid::ProgrammeTime::Future ? QStringLiteral("future")
                                                                                                     : QStringLiteral("over")}};
        }
        return out;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideRowsModel::roleNames() const
{
    // QML delegates reach the roles by these names; a role absent here can't be bound by name.
    return {{NameRole, "name"},
            {LogoRole, "logo"},
            {CategoryRole, "category"},
            {CellsRole, "cells"},
            {MarkersRole, "markers"},
            {FirstCellShownRole, "firstCellShown"},
            {ExpandedRole, "expanded"},
            {CurrentTitleRole, "currentTitle"},
            {CurrentTimeRole, "currentTime"},
            {ProgressRole, "progress"},
            {NextLineRole, "nextLine"},
            {ProgrammeCountRole, "programmeCount"},
            {ProgrammesRole, "programmes"}};
}
