#include "apps/iptv_player/screens/player/videoclub_controller.h"

#include "apps/iptv_player/screens/player/player_screen_shell.h"

void VideoclubController::setVodPlayerOpen(bool open)
{
    if (open == _isVodPlayerOpen)
        return;
    _isVodPlayerOpen = open;
    m_shell.rebuild();
}

void VideoclubController::setSelectedSeries(std::optional<GroupedSeries> series)
{
    _selectedSeries = std::move(series);
    m_shell.rebuild();
}

void VideoclubController::sizeEpisodeRows(bool seriesMode)
{
    if (seriesMode && _selectedSeries)
        m_episodeRowCount = int(_selectedSeries->getEpisodesForSeason(_selectedSeason).size());
}

void VideoclubController::publish()
{
    if (std::exchange(m_publishedVodPlayerOpen, _isVodPlayerOpen) != _isVodPlayerOpen)
        emit vodPlayerOpenChanged();
    if (std::exchange(m_publishedHasSeries, _selectedSeries.has_value()) != _selectedSeries.has_value())
        emit selectedSeriesChanged();
}
