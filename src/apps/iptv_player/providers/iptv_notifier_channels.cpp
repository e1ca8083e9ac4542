// IptvNotifier: the playing entry, favourites, recents and watch progress.
#include "apps/iptv_player/providers/iptv_notifier.h"

#include "apps/iptv_player/providers/stored_lists.h"
#include "core/app_config.h"
#include "core/json/ordered_json_writer.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/preferences.h"
#include "core/url_redaction.h"

#include <QPointer>

namespace {
// Keeps the playing entry, favourites, recents and watch progress, with a stream's address as the
// identity of an entry throughout. Selecting an entry or toggling a favourite builds a whole new
// state, publishes it, and then writes the affected lists to the preferences from the state just
// published. With a session token, favourite and progress changes are also sent to the portal,
// after the local write. A failed write or exchange is logged and does not undo the local change.
const QString kTag = QStringLiteral("[IPTV Provider] ");
const QString kFavoritesKey = PreferenceKeys::localFavorites;
const QString kRecentsKey = PreferenceKeys::localRecents;
constexpr qsizetype kMaxRecents = 15;

// The list with every entry of `streamUrl` replaced by `entry`; the same shared list when none matches.
QList<IptvChannelModel> replaced(const QList<IptvChannelModel> &list, const IptvChannelModel &entry)
{
    // Shares its data with `list` until the first write, so a call without a match copies no
    // entries.
    QList<IptvChannelModel> out = list;
    bool any = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].streamUrl == entry.streamUrl) {
            out[i] = entry; // detaches on the first match only
            any = true;
        }
    }
    return any ? out : list;
}

// The recents with `entry` first and no other entry of its address, at most kMaxRecents.
QList<IptvChannelModel> recentsWith(const QList<IptvChannelModel> &recents, const IptvChannelModel &entry)
{
    // Putting the entry in first and skipping its address afterwards moves a replayed entry to the
    // front. With 15 recents, a new address gives 16 entries and the last, least recently played
    // one is cut; replaying one already held leaves 15.
    QList<IptvChannelModel> out{entry};
    for (const auto &r : recents)
        if (r.streamUrl != entry.streamUrl)
            out.append(r);
    if (out.size() > kMaxRecents)
        out.resize(kMaxRecents);
    return out;
}
} // namespace

void IptvNotifier::selectChannel(const IptvChannelModel &channel)
{
    // Copied before publish replaces the recents or active channel it may refer to.
    const IptvChannelModel entry = channel; // the argument may live inside the state being replaced
    // An entry without an address plays but is not remembered.
    if (entry.streamUrl.isEmpty()) {
        publish(m_state.copyWith({.activeChannel = entry}));
        return;
    }
    // One state for both: the entry plays and heads the recents.
    publish(m_state.copyWith({.recents = recentsWith(m_state.recents, entry), .activeChannel = entry}));
    // Runs after publish, so m_state.recents already starts with this entry.
    if (!prefs().setString(kRecentsKey, StoredLists::encodeChannels(m_state.recents)))
        Log::dev(kTag + QStringLiteral("Error saving recents: could not write the preferences file"));
}

void IptvNotifier::clearActiveChannel()
{
    // Fields left out of copyWith keep their values, so the channel is emptied on the copy itself.
    IptvState s = m_state.copyWith();
    s.activeChannel.reset();
    publish(s);
}

QCoro::Task<void> IptvNotifier::toggleFavorite(IptvChannelModel channel)
{
    // The direction comes from the flag on the entry passed in, not from a search of the
    // favourites; `channel` keeps the old flag and `updated` carries the new one.
    const bool wasFavorite = channel.isFavorite;
    const IptvChannelModel updated = channel.copyWith(!wasFavorite);

    QList<IptvChannelModel> favorites;
    if (wasFavorite) {
        favorites = m_state.favorites;
        favorites.removeIf([&](const IptvChannelModel &f) { return f.streamUrl == channel.streamUrl; });
    } else {
        // A new favourite goes to the front of the list.
        favorites = QList<IptvChannelModel>{updated} + m_state.favorites;
    }
    // The same stream can sit in the channels, the recents and the player at once, so each copy
    // gets the new flag in a single published state.
    IptvState s = m_state.copyWith({.channels = m_state.channels.replaced(updated),
                                    .favorites = favorites,
                                    .recents = replaced(m_state.recents, updated)});
    if (s.activeChannel && s.activeChannel->streamUrl == channel.streamUrl)
        s.activeChannel = updated;
    publish(s);

    // Both lists are written because stored recents carry the favourite flag too. Each write is
    // tried even if the other fails.
    const bool favoritesStored = prefs().setString(kFavoritesKey, StoredLists::encodeChannels(m_state.favorites));
    const bool recentsStored = prefs().setString(kRecentsKey, StoredLists::encodeChannels(m_state.recents));
    if (!favoritesStored || !recentsStored)
        Log::dev(kTag + QStringLiteral("Error saving local favorites/recents: could not write the preferences file"));

    // Signed out, the change stays local.
    if (_token())
        co_await syncFavorite(channel, wasFavorite);
}

QCoro::Task<void> IptvNotifier::syncFavorite(IptvChannelModel channel, bool wasFavorite)
{
    // The notifier may be destroyed while the request is pending; this pointer then turns null.
    QPointer<IptvNotifier> self(this);
    OrderedJsonWriter body;
    body.beginObject();
    // Removal needs only the address, while adding sends the full entry.
    if (wasFavorite) {
        body.key(QStringLiteral("streamUrl")).value(channel.streamUrl);
    } else {
        // A missing value is written as JSON null, so the key is still present in the body.
        auto optional = [&body](const std::optional<QString> &v) {
            if (v)
                body.value(*v);
            else
                body.null();
        };
        // Without an active playlist the id sent is 0.
        body.key(QStringLiteral("playlistId")).value(m_state.activePlaylist ? m_state.activePlaylist->id : qint64(0));
        body.key(QStringLiteral("name")).value(channel.name);
        body.key(QStringLiteral("streamUrl")).value(channel.streamUrl);
        body.key(QStringLiteral("logoUrl"));
        optional(channel.logoUrl);
        body.key(QStringLiteral("category"));
        optional(channel.category);
    }
    body.endObject();
    const HttpResponse response =
        co_await sendToPortal(wasFavorite ? "DELETE" : "POST", QStringLiteral("/api/apps/iptv_player/favorites"), body.toJson());
    // `self` is tested first, since no member may be used once the notifier is gone.
    if (!self || response.completed())
        co_return; // the answer itself is not examined
    Log::dev(kTag + QStringLiteral("Error syncing favorite with backend: ") + UrlRedaction::redactText(response.errorString));
    loadPlaylistsAndFavorites(); // not awaited; the local change stays
}

QCoro::Task<void> IptvNotifier::saveWatchProgress(QString streamUrl, int seconds)
{
    // Each address has its own preference key, the common prefix followed by the address. It is
    // written before the token check, so progress is kept when signed out too.
    prefs().setInt(PreferenceKeys::vodProgress.key() + streamUrl, seconds);
    if (!_token())
        co_return;
    OrderedJsonWriter body;
    body.beginObject().key(QStringLiteral("streamUrl")).value(streamUrl).key(QStringLiteral("seconds")).value(seconds).endObject();
    // Nothing after this await touches a member, so no guard pointer is needed here.
    const HttpResponse response = co_await sendToPortal("POST", QStringLiteral("/api/apps/iptv_player/progress"), body.toJson());
    if (!response.completed())
        Log::dev(kTag + QStringLiteral("Error syncing watch progress with cloud: ") + UrlRedaction::redactText(response.errorString));
}
