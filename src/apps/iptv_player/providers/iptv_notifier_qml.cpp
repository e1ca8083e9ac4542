// IptvNotifier: what the QML screens read and call.
#include "apps/iptv_player/providers/iptv_notifier.h"

#include "apps/iptv_player/providers/iptv_channel_list_model.h"

#include <QJsonObject>

namespace {
// Translates between the notifier's typed state and the maps, lists and void calls that QML can
// use. Reads build fresh maps from the current state, while calls turn ids or entry maps back into
// models and start the matching coroutine without waiting for it. Results come back through the
// published state or, for playlist edits and deletes, through a finished signal.
QVariantMap playlistMap(const IptvPlaylistModel &p)
{
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("userId"), p.userId},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("url"), p.url},
            {QStringLiteral("createdAt"), p.createdAt}};
}

// Gives none when the map cannot be read as a channel record; callers then do nothing or return an
// empty list.
std::optional<IptvChannelModel> channelFromMap(const QVariantMap &entry)
{
    return IptvChannelModel::fromJson(QJsonObject::fromVariantMap(entry));
}
} // namespace

QVariantList IptvNotifier::playlistsList() const
{
    QVariantList out;
    for (const auto &p : m_state.playlists)
        out << playlistMap(p);
    return out;
}

QObject *IptvNotifier::channelsModel() const { return m_channelsModel; }
QObject *IptvNotifier::favoritesModel() const { return m_favoritesModel; }
QObject *IptvNotifier::recentsModel() const { return m_recentsModel; }

QVariantMap IptvNotifier::activePlaylistMap() const
{
    // An empty map stands for no active playlist; hasActivePlaylist tells QML the same.
    return m_state.activePlaylist ? playlistMap(*m_state.activePlaylist) : QVariantMap();
}

QVariantMap IptvNotifier::activeChannelMap() const
{
    return m_state.activeChannel ? IptvChannelListModel::toMap(*m_state.activeChannel) : QVariantMap();
}

// The task is dropped, but the coroutine has already started and runs on by itself.
void IptvNotifier::reloadPlaylists() { loadPlaylistsAndFavorites(); }

void IptvNotifier::selectPlaylistById(qint64 id, const QString &address)
{
    // Both id and address must match, since an id alone does not name one list. An unknown pair is
    // ignored.
    for (const auto &p : m_state.playlists) {
        if (p.id == id && p.url == address) {
            // The playlist is passed by value, so the coroutine owns its copy. Returning at once
            // also matters: the call may publish a new state, and the loop must not go on over a
            // replaced list.
            selectPlaylist(p);
            return;
        }
    }
}

void IptvNotifier::refreshActive() { refreshActivePlaylist(); }

void IptvNotifier::requestUpdatePlaylist(qint64 id, const QString &address, const QString &name, const QString &url)
{
    // Only the two fields that name the list are filled in; the others keep their defaults.
    IptvPlaylistModel chosen;
    chosen.id = id;
    chosen.url = address;
    // Everything is handed over as parameters, which the coroutine frame copies. Captures would
    // live in the temporary lambda and be gone after the first suspension.
    [](IptvNotifier *self, IptvPlaylistModel chosen, QString name, QString url) -> QCoro::Task<void> {
        // The notifier can be destroyed during the portal exchange; the signal is then skipped.
        QPointer<IptvNotifier> guard(self);
        const bool ok = co_await self->updatePlaylist(chosen, name, url);
        if (guard)
            emit guard->playlistUpdateFinished(ok);
    }(this, chosen, name, url);
}

void IptvNotifier::requestDeletePlaylist(qint64 id, const QString &address)
{
    IptvPlaylistModel chosen;
    chosen.id = id;
    chosen.url = address;
    // Uses parameters instead of captures for the same lifetime reason as the update request.
    [](IptvNotifier *self, IptvPlaylistModel chosen) -> QCoro::Task<void> {
        QPointer<IptvNotifier> guard(self);
        const bool ok = co_await self->deletePlaylist(chosen);
        if (guard)
            emit guard->playlistDeleteFinished(ok);
    }(this, chosen);
}

void IptvNotifier::selectChannelEntry(const QVariantMap &entry)
{
    if (const auto c = channelFromMap(entry))
        selectChannel(*c);
}

void IptvNotifier::toggleFavoriteEntry(const QVariantMap &entry)
{
    // The entry's own favourite flag decides whether this adds or removes, so QML should pass a
    // current map.
    if (const auto c = channelFromMap(entry))
        toggleFavorite(*c);
}

void IptvNotifier::reportWatchProgress(const QString &streamUrl, int seconds) { saveWatchProgress(streamUrl, seconds); }

QVariantList IptvNotifier::epgForEntry(const QVariantMap &entry) const
{
    QVariantList out;
    const auto c = channelFromMap(entry);
    if (!c)
        return out;
    // An entry without programmes gives an empty list, just like an unreadable one.
    for (const auto &p : getEpgForChannel(*c))
        out << QVariantMap{{QStringLiteral("title"), p.title},
                           {QStringLiteral("description"), p.description},
                           {QStringLiteral("start"), p.start},
                           {QStringLiteral("stop"), p.stop}};
    return out;
}
