#pragma once
// Home of the videoclub, its home catalogue and the series detail panel: the on-demand
// player's state, the open series and season, and resume points.
#include "apps/iptv_player/models/grouped_series.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

class PlayerScreenShell;

class VideoclubController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isVodPlayerOpen READ isVodPlayerOpen WRITE setVodPlayerOpen NOTIFY vodPlayerOpenChanged)

public:
    explicit VideoclubController(PlayerScreenShell &shell, QObject *parent = nullptr) : QObject(parent), m_shell(shell) {}

    bool isVodPlayerOpen() const { return _isVodPlayerOpen; }
    void setVodPlayerOpen(bool open);
    const std::optional<GroupedSeries> &selectedSeries() const { return _selectedSeries; }
    void setSelectedSeries(std::optional<GroupedSeries> series);
    std::optional<int> lastPlayedEpisodeIndex() const { return _lastPlayedEpisodeIndex; }
    // One focusable episode row per episode of the shown season.
    int episodeRowCount() const { return m_episodeRowCount; }

    // The screen's build: in "Series" with an open series, one episode row per episode of the
    // shown season.
    void sizeEpisodeRows(bool seriesMode);
    // The caller rebuilds after these.
    void assignVodPlayerOpen(bool open) { _isVodPlayerOpen = open; }
    void assignSelectedSeries(std::optional<GroupedSeries> series) { _selectedSeries = std::move(series); }
    // Notifies what changed since the last call.
    void publish();

signals:
    void vodPlayerOpenChanged();
    void selectedSeriesChanged();

private:
    PlayerScreenShell &m_shell;
    bool _isVodPlayerOpen = false;
    std::optional<GroupedSeries> _selectedSeries;
    int _selectedSeason = 1;
    std::optional<int> _lastPlayedEpisodeIndex;
    QHash<QString, int> _vodProgress;
    int m_episodeRowCount = 0;

    bool m_publishedVodPlayerOpen = false;
    bool m_publishedHasSeries = false;
};
