// Back and exit: the Back chain of each layout, the exit confirmation, the fullscreen
// switch, focus after playback and the guide search field's keys.
#include "apps/iptv_player/screens/iptv_player_screen_state.h"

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
    if (m_pinDialogCategory) {
        answerPin(false);
        return BackAction::ClosedDialog;
    }
    if (m_exitDialogOpen) {
        answerExitConfirmation(false);
        return BackAction::ClosedDialog;
    }

    switch (layoutKind()) {
    case LayoutKind::Pip:
        return BackAction::Ignored; // the toolkit's own pop applies there
    case LayoutKind::Fullscreen:
        // A phone turned to landscape shows fullscreen without the switch: turning back leaves it.
        if (!_isNativeFullscreen)
            return BackAction::Ignored;
        _toggleNativeFullscreen();
        return BackAction::LeftFullscreen;
    case LayoutKind::MultiView:
        setState([&] { _isMultiView = false; });
        return BackAction::LeftMultiView;
    default:
        break;
    }

    if (_isNativeFullscreen) {
        _toggleNativeFullscreen();
        return BackAction::LeftFullscreen;
    }
    if (_isMultiView) {
        setState([&] { _isMultiView = false; });
        return BackAction::LeftMultiView;
    }
    if (_isVodPlayerOpen) {
        setState([&] { _isVodPlayerOpen = false; });
        if (!phoneLayout)
            _restoreFocusAfterPlayback();
        return BackAction::ClosedVodPlayer;
    }
    if (_selectedSeries) {
        setState([&] { _selectedSeries.reset(); });
        return BackAction::ClosedSeries;
    }
    const bool searchFocused = _searchFocusNode && _searchFocusNode->hasActiveFocus();
    if (_currentMode == kModeEpg && (searchFocused || !_searchQuery.isEmpty())) {
        if (!_searchQuery.isEmpty()) {
            _searchController->clear();
            setState([&] { _searchQuery.clear(); });
        }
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
    emit changed();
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
    emit changed();
    emit exitConfirmationAnswered(confirmed);
    if (m_exitAnswer)
        m_exitAnswer->answer(confirmed);
}

void IptvPlayerScreenState::_restoreFocusAfterPlayback()
{
    QPointer<IptvPlayerScreenState> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_disposed)
            return;
        QQuickItem *target = nullptr;
        if (self->_currentMode == kModeSeries && self->_lastPlayedEpisodeIndex
            && *self->_lastPlayedEpisodeIndex < self->_episodeFocusNodes.size())
            target = self->_episodeFocusNodes.at(*self->_lastPlayedEpisodeIndex);
        else
            target = self->_detailPlayButtonFocusNode;
        if (target)
            target->forceActiveFocus();
        emit self->focusRequested(target);
    });
}

void IptvPlayerScreenState::_toggleNativeFullscreen()
{
    // The desktop's immersive mode is the window's own fullscreen state.
    MethodChannel(QString::fromLatin1(WindowChannel::kName)).invokeMethod(QStringLiteral("toggleFullScreen"));
    setState([&] { _isNativeFullscreen = !_isNativeFullscreen; });
}

void IptvPlayerScreenState::_leaveSearchFieldForGuide()
{
    if (_searchFocusNode)
        _searchFocusNode->setFocus(false);
    const QList<IptvChannelModel> visible = _epgVisibleChannels.value_or(QList<IptvChannelModel>());
    QQuickItem *target = _getFirstEpgChannelFocusNode(visible);
    if (!target)
        target = _getFirstEpgProgramFocusNode(visible);
    if (target)
        target->forceActiveFocus();
}

bool IptvPlayerScreenState::_searchFieldKey(int key, bool keyUp)
{
    if (keyUp)
        return false;
    if (key == Qt::Key_Escape) {
        if (!_searchController->text().isEmpty()) {
            _searchController->clear();
            setState([&] { _searchQuery.clear(); });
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
