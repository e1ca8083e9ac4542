#pragma once
// The guide grid's rows: one per shown Live TV entry, held as row numbers into the shared
// channel index (never copies of the entries). A row asks the guide for its programmes once
// and keeps its cells until the guide, the window's minute or the grid's width changes. The recording and
// schedule markers are read at each ask and change through dataChanged on their own role.
#include "apps/iptv_player/models/iptv_epg_program.h"
#include "apps/iptv_player/screens/player/guide_grid.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"

#include <QAbstractListModel>
#include <QHash>
#include <QVector>
#include <functional>
#include <memory>

class GuideRowsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        LogoRole,
        CategoryRole,
        // Programme cells in the window: left, width, title (one line), time ("HH:MM - HH:MM"),
        // isNow, startMs, column (place among the window's programmes). Empty: the placeholder
        // cell when the window holds no programme (firstCellShown), else nothing.
        CellsRole,
        // One marker per cell: "rec", "scheduled" or "".
        MarkersRole,
        // Whether the row's first programme in the window (or its placeholder) has a cell.
        FirstCellShownRole,
        // The phone list's card: expanded, the current programme (title, "HH:MM - HH:MM",
        // progress 0..1; an empty title: none), the "Siguiente: " line (empty: no next) and,
        // read only while expanded, every programme of the channel (title, description or "",
        // time, state "running", "future" or "over").
        ExpandedRole,
        CurrentTitleRole,
        CurrentTimeRole,
        ProgressRole,
        NextLineRole,
        ProgrammeCountRole,
        ProgrammesRole,
    };

    struct Cell
    {
        qreal left = 0;
        qreal width = 0;
        int column = 0;      // place among the row's programmes in the window
        bool isNow = false;
        IptvEpgProgram program;
        qint64 startMs = 0;
    };
    using GuideSource = std::function<QList<IptvEpgProgram>(const IptvChannelModel &)>;
    using MarkerSource = std::function<QString(const QString &channelName, const Cell &cell)>;

    explicit GuideRowsModel(QObject *parent = nullptr);

    void setGuideSource(GuideSource source) { m_guide = std::move(source); }
    void setMarkerSource(MarkerSource source) { m_markers = std::move(source); }
    void setExpandedSource(std::function<bool(const QString &channelName)> source) { m_expanded = std::move(source); }

    // The shown rows; a reset only when they differ.
    void setRows(std::shared_ptr<const PlayerScreenChannelIndex> index, QVector<int> rows);
    // The window and the guide the cells are computed for; cells of another minute or version are made again.
    void setWindow(const QDateTime &now, const GuideGrid::Geometry &geometry, int guideVersion);
    // The recorder or the scheduler changed: only the markers are told.
    void markersChanged();
    // The phone list's cards of this channel name opened or closed.
    void expandedChanged(const QString &channelName);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    std::optional<IptvChannelModel> channelAt(int row) const;
    // The cells of a row (asks the guide on the first call for this window and version).
    const QList<Cell> &cellsAt(int row) const;
    // The row's programmes in the window, whether or not they have a cell.
    QList<IptvEpgProgram> windowProgrammesAt(int row) const;
    // Every programme of the row's channel, as the guide lists them.
    QList<IptvEpgProgram> programmesAt(int row) const;
    // The phone list's card of the row.
    GuideGrid::ListCard listCardAt(int row) const;
    int guideAsks() const { return m_guideAsks; }
    int cachedRows() const { return int(m_cache.size()); }

    QDateTime windowStart() const { return m_windowStart; }
    QDateTime now() const { return m_now; }
    GuideGrid::Geometry geometry() const { return m_geometry; }

signals:
    void countChanged();

private:
    struct CachedRow
    {
        // The key: a row's cells are made again for another guide, window minute or grid width.
        int guideVersion = -1;
        qint64 windowMinute = 0;
        qreal gridWidth = 0;
        QList<IptvEpgProgram> all;    // as the guide lists them (shared with the guide's own copy)
        QList<GuideGrid::Times> times; // of `all`
        QList<IptvEpgProgram> window; // those in the window
        QList<Cell> cells;
        bool firstCellShown = true;
        GuideGrid::ListCard card;
    };
    const CachedRow &cached(int row) const;

    std::shared_ptr<const PlayerScreenChannelIndex> m_index;
    QVector<int> m_rows;
    GuideSource m_guide;
    MarkerSource m_markers;
    std::function<bool(const QString &)> m_expanded;
    QDateTime m_now;
    QDateTime m_windowStart;
    qint64 m_nowMs = 0;
    qint64 m_windowStartMs = 0;
    GuideGrid::Geometry m_geometry;
    int m_guideVersion = 0;
    mutable QHash<int, CachedRow> m_cache; // by shown row; bounded
    mutable int m_guideAsks = 0;
};
