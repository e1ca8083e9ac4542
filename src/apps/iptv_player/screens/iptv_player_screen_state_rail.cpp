// The icon rail's actions (shared by the desktop rail and the phone drawer), the reload
// fallbacks, and the phone player strip's favourite star.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/iptv_start_mode_screen_state.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/utils/detached_task.h"

// Runs the action behind one rail key and returns whether the caller should close the drawer,
// which takes both inDrawer and a branch that set closesDrawer. A key that matches no branch
// changes nothing and returns false. Each mode branch groups its changes in a single setState
// call, so mode, category and level change together.
bool IptvPlayerScreenState::_railAction(const QString &key, bool inDrawer)
{
    if (m_disposed)
        return false;
    const bool phone = isPhone();
    bool closesDrawer = false;

    // Channels and radios drop the category and leave the drawer open; a tap on a category closes
    // it later, through _chooseCategory.
    if (key == QLatin1String("mode_channels")) {
        setState([&] {
            m_liveList->assignMode(kModeLive);
            m_liveList->assignSelectedCategory(std::nullopt);
        });
    } else if (key == QLatin1String("mode_movies")) {
        // The category stays; build repairs it when the mode lacks it.
        setState([&] {
            m_liveList->assignMode(kModeMovies);
            m_videoclub->assignVodPlayerOpen(false);
            // On a phone the level starts at 0 and a tapped category raises it to 1 in
            // _chooseCategory; elsewhere it is 1 at once.
            _mobileVodLevel = phone ? 0 : 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_series")) {
        setState([&] {
            m_liveList->assignMode(kModeSeries);
            // The chosen series is dropped along with the open player, so pressing the key again
            // while a series is chosen also clears that choice.
            m_videoclub->assignSelectedSeries(std::nullopt);
            m_videoclub->assignVodPlayerOpen(false);
            _mobileVodLevel = phone ? 0 : 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_radios")) {
        setState([&] {
            m_liveList->assignMode(kModeRadios);
            m_liveList->assignSelectedCategory(std::nullopt);
        });
    } else if (key == QLatin1String("mode_epg")) {
        setState([&] {
            m_liveList->assignMode(kModeEpg);
            m_liveList->assignSelectedCategory(std::nullopt);
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_favorites")) {
        setState([&] {
            m_liveList->assignMode(kModeFavorites);
            // This mode brings its own fixed category, so no category tap has to follow: the level
            // goes straight to 1, on phones too, and the drawer can close.
            m_liveList->assignSelectedCategory(kCategoryFavorites);
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_recents")) {
        setState([&] {
            m_liveList->assignMode(kModeRecents);
            m_liveList->assignSelectedCategory(kCategoryRecents);
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("mode_recordings")) {
        setState([&] {
            m_liveList->assignMode(kModeRecordings);
            m_liveList->assignSelectedCategory(std::nullopt);
            _mobileVodLevel = 1;
        });
        closesDrawer = true;
    } else if (key == QLatin1String("sidebar_search")) {
        // The new state is worked out once, before anything changes, because the clearing, the
        // level, the focus and the drawer all depend on it. Switching the search off leaves both
        // the level and the drawer as they are.
        const bool turnOn = !m_liveList->isSearchVisible();
        if (!turnOn)
            m_liveList->clearSearch();
        setState([&] {
            m_liveList->assignSearchVisible(turnOn);
            if (turnOn)
                _mobileVodLevel = 1;
        });
        // The field that appears takes the keys: typing starts there.
        if (turnOn)
            requestFocusAfterFrame(PlayerFocus::Target::SearchField);
        closesDrawer = turnOn;
    } else if (key == QLatin1String("sidebar_multiview")) {
        closesDrawer = true;
        // There may be no active channel; the empty optional is then handed on as it is.
        const auto &active = m_notifier->state().activeChannel;
        setState([&] {
            m_liveList->assignMode(kModeLive);
            m_multiView->openWithActiveChannel(active);
        });
    } else if (key == QLatin1String("sidebar_account")) {
        m_railDialogs->_showProfileDialog();
        closesDrawer = true;
    } else if (key == QLatin1String("sidebar_parental")) {
        m_railDialogs->_showParentalSettingsMenu();
    } else if (key == QLatin1String("sidebar_language")) {
        m_railDialogs->_showLanguageSelectionDialog();
    } else if (key == QLatin1String("sidebar_playlists")) {
        // The drawer closes before the lobby shows over the screen.
        if (inDrawer)
            emit closeDrawerRequested();
        // With no active channel, _playerStreamUrl() returns an empty address, so the main player
        // is given nothing to play under the lobby. The drawer has been closed by signal by now,
        // so closesDrawer stays false in this branch.
        m_notifier->clearActiveChannel();
        Navigator::navigatorKey()->push(IptvStartModeScreenState::lobbyScreen(),
                                        {{QStringLiteral("fromMenu"), true}, {QStringLiteral("returnToPlayer"), true}});
    } else if (key == QLatin1String("sidebar_reload")) {
        _reload();
    } else if (key == QLatin1String("sidebar_settings")) {
        runDetached(m_railDialogs->_showSettingsDialog());
        closesDrawer = true;
    } else if (key == QLatin1String("sidebar_exit")) {
        // The screen is passed as a parameter, not captured: parameters are copied into the
        // coroutine frame, while captures would go with the temporary lambda even if the coroutine
        // is still suspended.
        runDetached([](IptvPlayerScreenState *self) -> QCoro::Task<void> {
            co_await self->_showExitConfirmation();
        }(this));
    }
    return inDrawer && closesDrawer;
}

// Does the most that the state allows: refreshes the active playlist if there is one, otherwise
// selects one of the known lists, and with no lists at all loads them again.
void IptvPlayerScreenState::_reload()
{
    const IptvState &state = m_notifier->state();
    Log::console(QStringLiteral("[IPTV Player] Tap Recargar. activePlaylist: ")
                 + (state.activePlaylist ? state.activePlaylist->name : QStringLiteral("null"))
                 + QStringLiteral(", playlists count: ") + QString::number(state.playlists.size()));
    if (!state.activePlaylist && !state.playlists.isEmpty()) {
        IptvPlaylistModel chosen = state.playlists.first();
        for (const IptvPlaylistModel &p : state.playlists) {
            // The first match in list order wins, and neither name has priority: with a.m3u,
            // radio.m3u and tv.m3u in that order, radio.m3u is chosen. With no match, the first
            // list stays chosen.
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

// Returns true only when the focus was really requested, so a caller can try another target on
// false.
bool IptvPlayerScreenState::_focusRecordingsTab()
{
    if (currentMode() != kModeRecordings || !canTakeFocus(PlayerFocus::Target::RecordingsTab))
        return false;
    requestFocus(PlayerFocus::Target::RecordingsTab);
    return true;
}

// Compares by stream address against the favourites in the state; without an active channel the
// answer is false.
bool IptvPlayerScreenState::_isActiveChannelFavorite() const
{
    const IptvState &state = m_notifier->state();
    return state.activeChannel && state.isFavoriteUrl(state.activeChannel->streamUrl);
}

void IptvPlayerScreenState::_toggleActiveChannelFavorite()
{
    // The favourites decide, not the flag the entry had when it was chosen: one entry per title.
    const auto &active = m_notifier->state().activeChannel;
    // The copy carries the present favourite state, not the wanted one; toggleFavorite does the
    // switching.
    if (active)
        runDetached(m_notifier->toggleFavorite(active->copyWith(_isActiveChannelFavorite())));
}
