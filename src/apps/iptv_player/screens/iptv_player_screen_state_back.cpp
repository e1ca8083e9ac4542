// Back and exit: the Back chain of each layout, the exit confirmation, the fullscreen
// switch, focus after playback and the guide search field's keys.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

#include "apps/iptv_player/screens/player/live_channel_list_controller.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/navigation/navigator.h"
#include "core/platform/method_channel.h"
#include "core/platform/window_channel.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTimer>

void IptvPlayerScreenState::handleBack()
{
    _handleBack(layoutKind() == LayoutKind::Phone);
}

IptvPlayerScreenState::BackAction IptvPlayerScreenState::_handleBack(bool phoneLayout)
{
    if (m_disposed)
        return BackAction::Ignored;
    // A dialog on top takes Back first: the loading dialog refuses it, the others close
    // as "not confirmed".
    if (isLoadingDialogVisible())
        return BackAction::Ignored;
    if (m_parentalGate->isPinDialogOpen()) {
        m_parentalGate->pinCancel();
        return BackAction::ClosedDialog;
    }
    if (m_exitDialogOpen) {
        answerExitConfirmation(false);
        return BackAction::ClosedDialog;
    }
    if (m_multiView->closeDialogs())
        return BackAction::ClosedDialog;

    switch (layoutKind()) {
    case LayoutKind::Pip:
        return BackAction::Ignored; // the toolkit's own pop applies there
    case LayoutKind::Fullscreen:
        // A landscape phone-sized window shows fullscreen without the switch: Back leaves it too,
        // so that a keyboard or remote user is never held there.
        leaveFullscreen();
        return BackAction::LeftFullscreen;
    case LayoutKind::MultiView:
        setState([&] { m_multiView->assignMultiView(false); });
        return BackAction::LeftMultiView;
    default:
        break;
    }

    if (_isNativeFullscreen) {
        _toggleNativeFullscreen();
        return BackAction::LeftFullscreen;
    }
    if (m_multiView->isMultiView()) {
        setState([&] { m_multiView->assignMultiView(false); });
        return BackAction::LeftMultiView;
    }
    if (m_videoclub->isVodPlayerOpen()) {
        setState([&] { m_videoclub->assignVodPlayerOpen(false); });
        if (!phoneLayout)
            _restoreFocusAfterPlayback();
        return BackAction::ClosedVodPlayer;
    }
    if (m_videoclub->selectedSeries()) {
        setState([&] { m_videoclub->assignSelectedSeries(std::nullopt); });
        return BackAction::ClosedSeries;
    }
    if (currentMode() == kModeEpg && (m_guide->searchFieldHasFocus() || !m_liveList->searchQuery().isEmpty())) {
        if (!m_liveList->searchQuery().isEmpty())
            m_liveList->clearSearch();
        _leaveSearchFieldForGuide();
        return BackAction::ClearedEpgSearch;
    }
    runDetached(_showExitConfirmation());
    return BackAction::AskedExit;
}

QCoro::Task<bool> IptvPlayerScreenState::_showExitConfirmation()
{
    if (m_exitDialogOpen || m_disposed)
        co_return false;
    QPointer<IptvPlayerScreenState> self(this);
    m_exitDialogOpen = true;
    const auto answer = std::make_unique<DialogAnswer>();
    m_exitAnswer = answer.get();
    emit exitDialogChanged();
    emit exitConfirmationRequested();
    const bool confirmed = co_await qCoro(answer.get(), &DialogAnswer::answered);
    if (!self || m_disposed || !confirmed)
        co_return false;
    // Back to the playlist lobby under the screen.
    emit exited();
    Navigator::navigatorKey()->pop();
    co_return true;
}

void IptvPlayerScreenState::answerExitConfirmation(bool confirmed)
{
    if (!m_exitDialogOpen)
        return;
    m_exitDialogOpen = false;
    emit exitDialogChanged();
    emit exitConfirmationAnswered(confirmed);
    if (m_exitAnswer)
        m_exitAnswer->answer(confirmed);
}

void IptvPlayerScreenState::_restoreFocusAfterPlayback()
{
    // After the next frame: the episode last started from the detail panel, else its play button.
    QPointer<IptvPlayerScreenState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_disposed)
            return;
        const std::optional<int> episode = self->m_videoclub->lastPlayedEpisodeIndex();
        if (self->currentMode() == kModeSeries && episode && *episode < self->m_videoclub->episodeRowCount())
            self->requestFocus(PlayerFocus::Target::EpisodeRow, *episode);
        else
            self->requestFocus(PlayerFocus::Target::DetailPlayButton);
    });
}

void IptvPlayerScreenState::_toggleNativeFullscreen()
{
    // The desktop's immersive mode is the window's own fullscreen state.
    MethodChannel(QString::fromLatin1(WindowChannel::kName)).invokeMethod(QStringLiteral("toggleFullScreen"));
    setState([&] { _isNativeFullscreen = !_isNativeFullscreen; });
}

void IptvPlayerScreenState::leaveFullscreen()
{
    if (m_disposed)
        return;
    const bool wasShown = layoutKind() == LayoutKind::Fullscreen;
    if (_isNativeFullscreen)
        _toggleNativeFullscreen();
    else if (wasShown)
        setState([&] { _landscapeFullscreenDismissed = true; });
    // Back to where the picture was chosen: the playing channel's row (the guide keeps its cell).
    const int row = m_liveList->shownModel()->playingRow();
    if (wasShown && row >= 0)
        requestFocusAfterFrame(PlayerFocus::Target::PlayingChannelRow, row);
}

void IptvPlayerScreenState::_leaveSearchFieldForGuide()
{
    // The guide's view leaves its field for its first channel cell, else its first programme
    // cell, when it has one.
    requestFocus(PlayerFocus::Target::GuideFirstCell);
}

bool IptvPlayerScreenState::_searchFieldKey(int key, bool keyUp)
{
    if (keyUp)
        return false;
    if (key == Qt::Key_Escape) {
        if (!m_liveList->searchController()->text().isEmpty()) {
            m_liveList->clearSearch();
            return true;
        }
        _leaveSearchFieldForGuide();
        return true;
    }
    if (key == Qt::Key_Down) {
        _leaveSearchFieldForGuide();
        return true;
    }
    return false;
}
