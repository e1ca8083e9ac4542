// Starting a channel: from the list rows, the guide and the recents, always through the
// parental gate; the filter field; which addresses may reach the player.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/navigation/directional_focus.h"
#include "core/ui/text_editing_controller.h"
#include "core/utils/detached_task.h"

#include <QJsonObject>
#include <QPointer>
#include <QUrl>


// Clears the playback error and rebuilds first, while the previous channel is still the notifier's
// active one, then hands the notifier the new channel. There is no PIN check here, so callers must
// have passed the gate already.
void IptvPlayerScreenState::_selectChannel(const IptvChannelModel &channel)
{
    if (m_disposed)
        return;
    setState([&] { _hasPlaybackError = false; });
    m_notifier->selectChannel(channel);
}

// Takes the channel by value because the coroutine outlives its caller's argument while the PIN
// question is pending.
QCoro::Task<void> IptvPlayerScreenState::_selectParentalChannel(IptvChannelModel channel)
{
    QPointer<IptvPlayerScreenState> self(this);
    const bool allowed = co_await _checkParentalPin(channel.category.value_or(QString()));
    // `self` is tested before `m_disposed`: the screen may have been destroyed during the wait,
    // and then its members can't be read.
    if (!allowed || !self || m_disposed)
        co_return;
    // The track lists belong to the previous channel. They are cleared only after the gate allows
    // the change, so a refused PIN leaves them as they were.
    setState([&] {
        _audioTracks.clear();
        _subtitleTracks.clear();
        _selectedAudioTrack.reset();
        _selectedSubtitleTrack.reset();
    });
    _selectChannel(channel);
}

void IptvPlayerScreenState::activateShownRow(int row)
{
    // With 5 rows shown, -1 and 5 are both ignored.
    if (row < 0 || row >= m_shownModel->count())
        return;
    runDetached(_selectParentalChannel(m_shownModel->at(row)));
}

void IptvPlayerScreenState::selectParentalEntry(const QVariantMap &entry)
{
    // A missing `isFavorite` key reads as false; an entry that yields no channel starts nothing.
    const auto channel = IptvChannelModel::fromJson(QJsonObject::fromVariantMap(entry), entry.value(QStringLiteral("isFavorite")).toBool());
    if (channel)
        runDetached(_selectParentalChannel(*channel));
}

void IptvPlayerScreenState::setSearchText(const QString &text)
{
    // The controller notifies; its listener sets the trimmed query and rebuilds.
    _searchController->setText(text);
}

bool IptvPlayerScreenState::isPlayableAddress(const QString &address, bool userChosenLocalFile)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Tested before URL parsing, since a bare path has no scheme and would end at the final
    // refusal.
    if (trimmed.startsWith(QLatin1Char('/')))
        return userChosenLocalFile;
    const QUrl url(trimmed);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    static const QStringList network = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtmp"),
                                        QStringLiteral("rtmps"), QStringLiteral("rtsp"),  QStringLiteral("udp"),
                                        QStringLiteral("rtp")};
    if (network.contains(scheme))
        return true;
    if (scheme == QLatin1String("file"))
        return userChosenLocalFile && url.isLocalFile();
    return false;
}

// False means the key was not handled: it is no arrow, or `from` has no window. `from` serves only
// to find that window.
bool IptvPlayerScreenState::moveFocus(QQuickItem *from, int key)
{
    if (!from || !from->window())
        return false;
    using D = DirectionalFocus::Direction;
    D direction;
    switch (key) {
    case Qt::Key_Up: direction = D::Up; break;
    case Qt::Key_Down: direction = D::Down; break;
    case Qt::Key_Left: direction = D::Left; break;
    case Qt::Key_Right: direction = D::Right; break;
    default: return false;
    }
    DirectionalFocus::move(from->window(), direction);
    return true; // taken even at an edge, like the app-wide arrows
}
