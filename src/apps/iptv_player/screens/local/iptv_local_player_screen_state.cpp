/*
 * Holds the path and name of the file to play, and turns the first playback error into one notice
 * and one close.
 */
#include "apps/iptv_player/screens/local/iptv_local_player_screen_state.h"

#include "core/log.h"
#include "core/ui/snack_bar_service.h"
#include "core/ui/wake_lock.h"

IptvLocalPlayerScreenState::IptvLocalPlayerScreenState(QObject *parent) : LocalFullScreenState(true, parent) {}

// Disposes while this part of the object still exists; the base destructor's own call then finds
// nothing left to do.
IptvLocalPlayerScreenState::~IptvLocalPlayerScreenState() { dispose(); }

void IptvLocalPlayerScreenState::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
}

void IptvLocalPlayerScreenState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void IptvLocalPlayerScreenState::_onError()
{
    // Later errors are counted but show nothing, and once the screen is disposed even a first one
    // stays silent.
    if (++m_errors > 1 || !isOpen())
        return;
    SnackBarService::instance()->show(kPlaybackError, SnackBarService::kRed, 4000);
    // The display may sleep again at once, even if the page takes a moment to go.
    WakeLock::instance()->release();
    close();
}
