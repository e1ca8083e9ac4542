// The icon rail's actions (shared by the desktop rail and the phone drawer), the reload
// fallbacks, and the phone player strip's favourite star.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/iptv_start_mode_screen_state.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"

bool IptvPlayerScreenState::_isTypePresent(const QString &type) const
{
    const IptvState &state = m_notifier->state();
    if (state.channels.isEmpty() || state.isLoading || state.isParsing)
        return true;
    if (m_index && m_index->channels().isSharedWith(state.channels))
        return m_index->hasType(type);
    for (qsizetype i = 0; i < state.channels.size(); ++i)
        if (state.channels.typeAt(i) == type)
            return true;
    return false;
}

bool IptvPlayerScreenState::_railAction(const QString &key, bool inDrawer)
{
    if (m_disposed)
        return false;
    const bool phone = isPhone();
    bool closesDrawer = false;

    if (key == QLatin1String("mode_channels")) {
        setState([&] {
            _currentMode = kModeLive;
            _selectedCategory.reset();
        });
    } else if (key == QLatin1String("mode_movies")) {
        // The category stays; build repairs it when the mode lacks it.
        setState([&] {
            _currentMode = kModeMovies;
            _isVodPlayerOpen = false;
            _mobileVodLevel = phone ? 0 : 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_series")) {
        setState([&] {
            _currentMode = kModeSeries;
            _selectedSeries.reset();
            _isVodPlayerOpen = false;
            _mobileVodLevel = phone ? 0 : 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_radios")) {
        setState([&] {
            _currentMode = kModeRadios;
            _selectedCategory.reset();
        });
    } else if (key == QLatin1String("mode_epg")) {
        setState([&] {
            _currentMode = kModeEpg;
            _selectedCategory.reset();
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_favorites")) {
        setState([&] {
            _currentMode = kModeFavorites;
            _selectedCategory = kCategoryFavorites;
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_recents")) {
        setState([&] {
            _currentMode = kModeRecents;
            _selectedCategory = kCategoryRecents;
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_recordings")) {
        setState([&] {
            _currentMode = kModeRecordings;
            _selectedCategory.reset();
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("sidebar_search")) {
        const bool turnOn = !_isSearchVisible;
        if (!turnOn)
            _searchController->clear();
        setState([&] {
            _isSearchVisible = turnOn;
            if (turnOn)
                _mobileVodLevel = 1;
            else
                _searchQuery.clear();
        });
        closesDrawer = turnOn;
    } else if (key == QLatin1String("sidebar_multiview")) {
        closesDrawer = true;
        const auto &active = m_notifier->state().activeChannel;
        setState([&] {
            _currentMode = kModeLive;
            _isMultiView = true;
            if (!_multiViewSlots[0] && active) {
                _multiViewSlots[0] = active;
                _activeSlotIndex = 0;
            }
        });
    } else if (key == QLatin1String("sidebar_account")) {
        closesDrawer = true;
        _showProfileDialog();
    } else if (key == QLatin1String("sidebar_parental")) {
        _showParentalSettingsMenu();
    } else if (key == QLatin1String("sidebar_language")) {
        _showLanguageSelectionDialog();
    } else if (key == QLatin1String("sidebar_playlists")) {
        m_notifier->clearActiveChannel();
        Navigator::navigatorKey()->push(IptvStartModeScreenState::lobbyScreen(),
                                        {{QStringLiteral("fromMenu"), true}, {QStringLiteral("returnToPlayer"), true}});
    } else if (key == QLatin1String("sidebar_reload")) {
        _reload();
    } else if (key == QLatin1String("sidebar_settings")) {
        closesDrawer = true;
        _showSettingsDialog();
    } else if (key == QLatin1String("sidebar_exit")) {
        runDetached([](IptvPlayerScreenState *self) -> QCoro::Task<void> {
            co_await self->_showExitConfirmation();
        }(this));
    }
    return inDrawer && closesDrawer;
}

void IptvPlayerScreenState::_reload()
{
    const IptvState &state = m_notifier->state();
    Log::console(QStringLiteral("[IPTV Player] Tap Recargar. activePlaylist: ")
                 + (state.activePlaylist ? state.activePlaylist->name : QStringLiteral("null"))
                 + QStringLiteral(", playlists count: ") + QString::number(state.playlists.size()));
    if (!state.activePlaylist && !state.playlists.isEmpty()) {
        IptvPlaylistModel chosen = state.playlists.first();
        for (const IptvPlaylistModel &p : state.playlists) {
            if (p.url.contains(QLatin1String("tv.m3u")) || p.url.contains(QLatin1String("radio.m3u"))) {
                chosen = p;
                break;
            }
        }
        Log::console(QStringLiteral("[IPTV Player] Fallback: seleccionando playlist ") + chosen.name);
        runDetached(m_notifier->selectPlaylist(chosen));
    } else if (!state.activePlaylist) {
        Log::console(QStringLiteral("[IPTV Player] activePlaylist y state.playlists vacias. Cargando de BD..."));
        runDetached(m_notifier->loadPlaylistsAndFavorites());
    } else {
        Log::console(QStringLiteral("[IPTV Player] Ejecutando refreshActivePlaylist para ") + state.activePlaylist->name);
        runDetached(m_notifier->refreshActivePlaylist());
    }
}

bool IptvPlayerScreenState::_focusRecordingsTab()
{
    if (_currentMode != kModeRecordings || !_recordingsTabFocusNode || !_recordingsTabFocusNode->isVisible()
        || !_recordingsTabFocusNode->isEnabled())
        return false;
    _recordingsTabFocusNode->forceActiveFocus(Qt::TabFocusReason);
    return true;
}

bool IptvPlayerScreenState::_isActiveChannelFavorite() const
{
    const IptvState &state = m_notifier->state();
    if (!state.activeChannel)
        return false;
    for (const IptvChannelModel &f : state.favorites)
        if (f.streamUrl == state.activeChannel->streamUrl)
            return true;
    return false;
}

void IptvPlayerScreenState::_toggleActiveChannelFavorite()
{
    const auto &active = m_notifier->state().activeChannel;
    if (active)
        runDetached(m_notifier->toggleFavorite(*active));
}
