/*
 * Holds the player's state as one value and replaces it through publish, which fills the three QML
 * models before it signals. loadPlaylistsAndFavorites settles the device identity, merges the
 * stored lists with the portal's and picks the active one; a selection or refresh then goes
 * through loadActiveList, which gets the list's text, has it parsed in the background and
 * publishes the channels. Edits and deletions go to the portal first when there is a session
 * token, otherwise to the preferences alone. The coroutines can outlive the object, so they check
 * a QPointer after a wait before touching members.
 */
#include "apps/iptv_player/providers/iptv_notifier.h"

#include "apps/iptv_player/parsing/m3u_parser.h"
#include "apps/iptv_player/providers/device_identity.h"
#include "apps/iptv_player/providers/iptv_channel_list_model.h"
#include "apps/iptv_player/providers/local_playlist_folder.h"
#include "apps/iptv_player/providers/playlist_merge.h"
#include "apps/iptv_player/providers/playlist_url.h"
#include "apps/iptv_player/providers/stored_lists.h"
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "core/app_config.h"
#include "core/json/ordered_json_writer.h"
#include "core/log.h"
#include "core/net/http_client.h"
#include "core/outside_text_bounds.h"
#include "core/platform/process_memory.h"
#include "core/portal_reply_caps.h"
#include "core/preferences.h"
#include "core/secrets/secret_migration.h"
#include "core/utils/pip_helper.h"
#include "core/url_redaction.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <cmath>

namespace {
const QString kDeviceIdKey = PreferenceKeys::deviceId;
const QString kDeviceKeyKey = PreferenceKeys::deviceKey;
const QString kPlaylistsKey = PreferenceKeys::localPlaylists;
const QString kFavoritesKey = PreferenceKeys::localFavorites;
const QString kRecentsKey = PreferenceKeys::localRecents;
const QString kLastActiveKey = PreferenceKeys::lastActivePlaylistUrl;
// Not a web address: loadActiveList compares it exactly and shows the recommended channels without
// a download. It also stands among the legacy addresses, so a stored list with this address is
// dropped from the offer.
const QString kYoutubeList = QStringLiteral("youtube://recommended");
const QString kTag = QStringLiteral("[IPTV Provider] ");

// The offer when nothing is left after merging and dropping the legacy lists. One clock reading
// gives both lists the same creation time.
QList<IptvPlaylistModel> defaultPlaylists()
{
    const QDateTime now = QDateTime::currentDateTime();
    return {IptvPlaylistModel{1, 0, QStringLiteral("TDT Channels TV"), AppConfig::dttTvListUrl(), now},
            IptvPlaylistModel{2, 0, QStringLiteral("TDT Channels Radio"), AppConfig::dttRadioListUrl(), now}};
}

// These are compared with a list's whole address, so the same path with another scheme or an added
// query does not count as legacy.
QStringList legacyPlaylistUrls()
{
    const QString host = AppConfig::legacyListHost();
    return {host + QStringLiteral("/iptv/languages/spa.m3u"), host + QStringLiteral("/iptv/categories/sports.m3u"),
            host + QStringLiteral("/iptv/categories/music.m3u"), kYoutubeList};
}

// One list of the portal's device answer, read leniently. Nothing when the element is unusable.
std::optional<PlaylistMerge::Entry> readPortalPlaylist(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("playlist element is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    const QDateTime now = QDateTime::currentDateTime();
    IptvPlaylistModel p;
    const QJsonValue id = o.value(QStringLiteral("id"));
    bool idOk = false;
    // A JSON number is an id when it is finite and whole: 7 and 7.0 pass, 7.5 does not. A text
    // such as "7" is converted in the next branch.
    if (id.isDouble() && std::isfinite(id.toDouble()) && id.toDouble() == std::floor(id.toDouble())) {
        p.id = id.toInteger();
        idOk = true;
    } else if (id.isString()) {
        p.id = id.toString().toLongLong(&idOk);
    }
    // An unusable id does not reject the list: the clock stands in, and idOk travels in the Entry
    // to say whether the id came from the portal. Two such lists read in the same millisecond get
    // the same number here; withDistinctIds separates them after the merge.
    if (!idOk)
        p.id = now.toMSecsSinceEpoch();
    // An absent or null name gets a default, but another type, such as a number, is an error, and
    // fetchDevicePlaylists then discards the whole answer.
    const QJsonValue name = o.value(QStringLiteral("name"));
    if (name.isString())
        p.name = OutsideText::line(name.toString());
    else if (name.isNull() || name.isUndefined())
        p.name = QStringLiteral("Lista Remota");
    else {
        *error = QStringLiteral("\"name\" is not a text");
        return std::nullopt;
    }
    // A missing address is accepted and leaves p.url as it was constructed; a value of another
    // type is an error, as with the name.
    const QJsonValue url = o.value(QStringLiteral("url"));
    if (url.isString())
        p.url = OutsideText::line(url.toString());
    else if (!url.isNull() && !url.isUndefined()) {
        *error = QStringLiteral("\"url\" is not a text");
        return std::nullopt;
    }
    // The date cannot reject a list: a missing, non-text or unparsable value falls back to the
    // present time.
    const QJsonValue created = o.value(QStringLiteral("createdAt"));
    const QDateTime createdAt = created.isString() ? IptvPlaylistModel::parseIso(created.toString()) : QDateTime();
    p.createdAt = createdAt.isValid() ? createdAt : now;
    p.userId = 0;
    return PlaylistMerge::Entry{p, idOk};
}

// Where the list the user chose (its id and address together) stands in `lists`; -1 when absent.
qsizetype indexOfList(const QList<IptvPlaylistModel> &lists, const IptvPlaylistModel &chosen)
{
    for (qsizetype i = 0; i < lists.size(); ++i)
        if (lists[i].id == chosen.id && lists[i].url == chosen.url)
            return i;
    return -1;
}

bool isChosen(const std::optional<IptvPlaylistModel> &list, const IptvPlaylistModel &chosen)
{
    // The same id-and-address test as indexOfList, for a list that may be absent; no list counts
    // as not chosen.
    return list && list->id == chosen.id && list->url == chosen.url;
}

// The JSON object of a portal answer, or nothing with the reason.
std::optional<QJsonObject> answerObject(const QByteArray &body, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("FormatException: ") + parseError.errorString();
        return std::nullopt;
    }
    // A JSON array parses without an error, so this needs its own test. Callers can then look up
    // keys directly.
    if (!doc.isObject()) {
        *error = QStringLiteral("answer is not a JSON object");
        return std::nullopt;
    }
    return doc.object();
}

bool isSuccess(const QJsonObject &o)
{
    // The value must be the boolean true: the number 1, the text "true" or a missing key all count
    // as no success.
    return o.value(QStringLiteral("success")) == QJsonValue(true);
}

// The portal's text, cut to a line; `fallback` when it sent none.
QString textOr(const QJsonValue &v, const QString &fallback)
{
    // An empty text counts as sent, so the fallback is not used for it.
    return v.isString() ? OutsideText::line(v.toString()) : fallback;
}
} // namespace

IptvNotifier::IptvNotifier(QObject *parent) : IptvNotifier(Options{}, parent) {}

// The models are children of the notifier and are deleted with it. They are created in the
// initializer list because the first load, started in the body, already publishes into them.
IptvNotifier::IptvNotifier(Options options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_channelsModel(new IptvChannelListModel(this)),
      m_favoritesModel(new IptvChannelListModel(this)),
      m_recentsModel(new IptvChannelListModel(this))
{
    // Services the caller left out are filled in here, before the connection and the first load
    // use them; later code reads secrets and epg without a null check.
    if (!m_options.secrets)
        m_options.secrets = SecretStore::shared();
    if (!m_options.auth)
        m_options.auth = &authProvider();
    if (!m_options.epg)
        m_options.epg = std::make_shared<IptvEpgService>(IptvEpgService::defaultOptions());
    // Every new session state reloads the lists (the portal's answer depends on it).
    connect(m_options.auth, &AuthNotifier::stateChanged, this, [this] { loadPlaylistsAndFavorites(); });
    // Neither task is awaited. Each runs up to its first real wait inside the constructor, so the
    // first "loading" state is published before the creator can have connected to the signals; it
    // has to read the current state instead.
    if (m_options.startLoading) {
        loadPlaylistsAndFavorites();
        loadEpg();
    }
}

IptvNotifier::~IptvNotifier() = default;

Preferences &IptvNotifier::prefs() const
{
    return m_options.preferences ? *m_options.preferences : Preferences::instance();
}

QString IptvNotifier::localFolder() const
{
    return m_options.localPlaylistsDir.isEmpty() ? LocalPlaylistFolder::defaultPath() : m_options.localPlaylistsDir;
}

std::optional<QString> IptvNotifier::_token() const
{
    return m_options.auth ? m_options.auth->token() : std::nullopt;
}

// Without a token this gives "Bearer " with nothing after it. updatePlaylist and deletePlaylist
// test the token before they send, with no wait in between, so their requests carry one.
QByteArray IptvNotifier::bearer() const
{
    return "Bearer " + _token().value_or(QString()).toUtf8();
}

QUrl IptvNotifier::portalUrl(const QString &path) const
{
    return QUrl(AppConfig::portalBaseUrl() + path);
}

// The parser receives these with every list it reads, in the order of the favourites.
QStringList IptvNotifier::favoriteUrls() const
{
    QStringList urls;
    urls.reserve(m_state.favorites.size());
    for (const auto &f : m_state.favorites)
        urls << f.streamUrl;
    return urls;
}

// The models are filled before the two signals go out, so a slot that reads a model sees the same
// state it was handed. Taking the state by value lets callers build it from m_state and still have
// m_state replaced here.
void IptvNotifier::publish(IptvState state)
{
    m_state = std::move(state);
    m_channelsModel->setChannels(m_state.channels);
    m_favoritesModel->setChannels(m_state.favorites);
    m_recentsModel->setChannels(m_state.recents);
    emit stateChanged(m_state);
    emit changed();
}

// ---------------------------------------------------------------- lists and favourites

QCoro::Task<void> IptvNotifier::loadPlaylistsAndFavorites()
{
    QPointer<IptvNotifier> self(this);
    // A shared copy keeps the secret store alive through the waits even if the notifier is
    // destroyed meanwhile; `self` tells whether that happened.
    std::shared_ptr<SecretStore> secrets = m_options.secrets;
    Preferences &store = prefs();
    publish(m_state.copyWith({.isLoading = true}));

    // Device identity. A missing or malformed id is replaced by the platform's hardware id, or
    // else a random one, and a key issued for the old id is dropped.
    const std::optional<QString> storedId = store.getString(kDeviceIdKey);
    std::optional<QString> deviceKey = co_await SecretMigration::take(*secrets, store, kDeviceKeyKey);
    if (!self)
        co_return;
    QString deviceId;
    // A valid stored id is used letter for letter, so one in lower case stays so, while a hardware
    // id is turned to upper case below before it is stored.
    if (storedId && DeviceIdentity::isValidId(*storedId)) {
        deviceId = *storedId;
    } else {
        const std::optional<QString> hardwareId = co_await PipHelper::getHardwareDeviceId();
        if (!self)
            co_return;
        // The platform's answer must pass the same pattern as a stored id; an absent, empty or
        // differently shaped one leads to a random id. The result is stored, so the next start
        // takes the branch above.
        if (hardwareId && !hardwareId->isEmpty() && DeviceIdentity::isValidId(*hardwareId))
            deviceId = hardwareId->toUpper();
        else
            deviceId = DeviceIdentity::makeRandomId();
        store.setString(kDeviceIdKey, deviceId);
        co_await SecretMigration::erase(*secrets, store, kDeviceKeyKey);
        if (!self)
            co_return;
        // The local copy was read before the erase and would otherwise still be published and sent
        // to the portal with the new id.
        deviceKey.reset();
    }
    {
        // Published before the portal is asked, so the id can be shown while the request runs. The
        // key is assigned directly, because an absent key must also replace one left from an
        // earlier load.
        IptvState s = m_state.copyWith({.deviceId = deviceId});
        s.deviceKey = deviceKey;
        publish(s);
    }

    // Stored recents, lists and favourites: a malformed element is skipped alone, and the damaged
    // stored text is kept aside before anything is written back.
    auto keepDamaged = [&store](const QString &key, const QJsonValue &raw) {
        // An empty name back means there is no backup to report.
        const QString backupKey = StoredLists::keepBackup(store, key, raw);
        if (!backupKey.isEmpty())
            Log::dev(kTag + QStringLiteral("Kept the stored value of \"%1\" under \"%2\".").arg(key, backupKey));
    };
    // The raw value is held next to the decoded entries because a backup needs the original,
    // including the elements that decoding skips.
    const QJsonValue rawRecents = store.rawValue(kRecentsKey);
    const auto recents = StoredLists::decodeChannels(rawRecents, false);
    for (const QString &e : recents.errors)
        Log::dev(kTag + QStringLiteral("Error decoding recents: ") + e);
    if (recents.damaged())
        keepDamaged(kRecentsKey, rawRecents);

    const QJsonValue rawLists = store.rawValue(kPlaylistsKey);
    const auto stored = StoredLists::decodePlaylists(rawLists);
    const QJsonValue rawFavorites = store.rawValue(kFavoritesKey);
    const auto favorites = StoredLists::decodeChannels(rawFavorites, true);
    for (const QString &e : stored.errors + favorites.errors)
        Log::dev(kTag + QStringLiteral("Error loading local playlists: ") + e);
    if (stored.damaged())
        keepDamaged(kPlaylistsKey, rawLists);
    if (favorites.damaged())
        keepDamaged(kFavoritesKey, rawFavorites);

    // The portal's lists for this device, merged by URL into the stored ones; every list gets an
    // id of its own (the built-in lists and a portal list may share one, and so may stored copies).
    const auto portalLists = co_await fetchDevicePlaylists(deviceId, deviceKey);
    if (!self)
        co_return;
    // A failed request and an answer with no lists are treated alike: the stored lists are used
    // and nothing is written back.
    const bool portalHasLists = portalLists && !portalLists->isEmpty();
    QList<IptvPlaylistModel> lists = PlaylistMerge::withDistinctIds(
        portalHasLists ? PlaylistMerge::merge(stored.items, *portalLists) : PlaylistMerge::entries(stored.items),
        QDateTime::currentMSecsSinceEpoch());
    // Saving before the legacy lists are removed is what keeps them in the text written here;
    // swapping the two steps would drop them from storage.
    if (portalHasLists) {
        if (!store.setString(kPlaylistsKey, StoredLists::encodePlaylists(lists)))
            Log::dev(kTag + QStringLiteral("Cloud sync error or offline: could not write the preferences file"));
    }

    // Old built-in lists are no longer offered (the stored text keeps them).
    const QStringList legacy = legacyPlaylistUrls();
    lists.removeIf([&legacy](const IptvPlaylistModel &p) { return legacy.contains(p.url); });

    // Guarantees at least one entry, which lists.first() below depends on.
    if (lists.isEmpty()) {
        lists = defaultPlaylists();
        store.setString(kPlaylistsKey, StoredLists::encodePlaylists(lists));
    }

    // The list being watched stays active (in its reloaded form); the first list only when it is gone.
    IptvPlaylistModel active = lists.first();
    // Matched by address alone, since the merge may have given the list another id or name, and
    // the reloaded copy with those new values becomes the active one. The state is read after the
    // waits, so a selection made in the meantime counts.
    if (m_state.activePlaylist) {
        const QString watched = m_state.activePlaylist->url;
        const auto it = std::find_if(lists.cbegin(), lists.cend(), [&watched](const IptvPlaylistModel &p) { return p.url == watched; });
        if (it != lists.cend())
            active = *it;
    }
    // Built from the state as it is now, so channels and a playing entry that arrived during the
    // waits are carried over.
    IptvState s = m_state.copyWith({.playlists = lists,
                                    .favorites = favorites.items,
                                    .recents = recents.items,
                                    .activePlaylist = active,
                                    .isLoading = false,
                                    .deviceId = deviceId});
    s.deviceKey = deviceKey;
    publish(s);
}

// Nothing means there was no usable answer; an empty list means the portal answered and has none.
// One unreadable element discards the whole answer, so no partial set is merged. The parameters
// are values because the coroutine may still need them after its caller has moved on.
QCoro::Task<std::optional<QList<PlaylistMerge::Entry>>> IptvNotifier::fetchDevicePlaylists(QString deviceId, std::optional<QString> deviceKey)
{
    QUrl url = portalUrl(QStringLiteral("/api/apps/iptv_player/device-playlists"));
    QUrlQuery query;
    // QUrlQuery expects its items already encoded and leaves a "+" as it stands, which a server
    // may read as a space, so both values are encoded first.
    query.addQueryItem(QStringLiteral("deviceId"), QString::fromLatin1(QUrl::toPercentEncoding(deviceId)));
    // Without a key the parameter is left out altogether, unlike in DeviceIdentity::uploadAddress,
    // which sends it empty.
    if (deviceKey)
        query.addQueryItem(QStringLiteral("key"), QString::fromLatin1(QUrl::toPercentEncoding(*deviceKey)));
    url.setQuery(query);

    HttpRequestOptions request;
    request.headers = {{"Content-Type", "application/json"}};
    request.deadlineMs = m_options.devicePlaylistsTimeoutMs;
    request.maxBodyBytes = PortalReplyCaps::kDevicePlaylistsBytes;
    const HttpResponse response = co_await HttpClient::fetch(url, request);

    // The error text may quote the request's address, which holds the device key, so it goes
    // through redaction before it is logged.
    auto failed = [](const QString &error) -> std::optional<QList<PlaylistMerge::Entry>> {
        Log::dev(kTag + QStringLiteral("Cloud sync error or offline: ") + UrlRedaction::redactText(error));
        return std::nullopt;
    };
    // A request that did not complete has no status worth reading, so this test comes first. It is
    // logged, whereas a status other than 200 ends quietly.
    if (!response.completed())
        co_return failed(response.errorString);
    if (response.status != 200)
        co_return std::nullopt;
    QString error;
    const auto answer = answerObject(response.body, &error);
    if (!answer)
        co_return failed(error);
    const QJsonValue playlists = answer->value(QStringLiteral("playlists"));
    if (!isSuccess(*answer) || !playlists.isArray())
        co_return std::nullopt;
    QList<PlaylistMerge::Entry> lists;
    for (const QJsonValue &element : playlists.toArray()) {
        const auto list = readPortalPlaylist(element, &error);
        if (!list)
            co_return failed(error);
        lists.append(*list);
    }
    co_return lists;
}

// ---------------------------------------------------------------- selecting and refreshing

QCoro::Task<void> IptvNotifier::selectPlaylist(IptvPlaylistModel playlist)
{
    co_await loadActiveList(std::move(playlist), ListOperation::Select);
}

QCoro::Task<void> IptvNotifier::refreshActivePlaylist()
{
    // With no active list a refresh ends without publishing anything. Otherwise the list is copied
    // into the parameter, so a state published during the load cannot change the list being
    // loaded.
    if (!m_state.activePlaylist)
        co_return;
    co_await loadActiveList(*m_state.activePlaylist, ListOperation::Refresh);
}

namespace {
// The DTT provider's lists as configured: the parser is told which lists are the provider's.
M3uParser::DttRules configuredDttRules()
{
    return {AppConfig::dttDomain(), AppConfig::extraChannelUrl(), AppConfig::extraChannelLogo()};
}
} // namespace

// Selecting and refreshing share one route: publish the parsing state, get the text, parse it,
// wait out the overlay, publish the channels. A missing file or a status other than 200 publishes
// its own message and returns early; other failures set `failure` and fall through to the texts at
// the end.
QCoro::Task<void> IptvNotifier::loadActiveList(IptvPlaylistModel playlist, ListOperation op)
{
    QPointer<IptvNotifier> self(this);
    const bool refresh = op == ListOperation::Refresh;
    // Only the newest selection or refresh publishes: quick switching ends on the last list.
    const quint64 generation = ++m_listGeneration;
    // `self` is tested first so that the counter is not read from a destroyed object. If list A
    // starts as generation 1 and list B as 2, A's answer finds 2 instead of 1 and is dropped.
    auto current = [&] { return self && m_listGeneration == generation; };

    // A refresh leaves the channels and the playing entry in place while it works. A selection
    // empties both at once, so the old list's channels do not stand under the new list's name.
    if (refresh) {
        publish(m_state.copyWith({.isParsing = true}));
    } else {
        IptvState s = m_state.copyWith({.channels = QList<IptvChannelModel>(), .activePlaylist = playlist, .isParsing = true});
        s.activeChannel.reset();
        publish(s);
    }

    // The counter has already been raised, so this shortcut also supersedes a download still
    // running for another list. It returns before the address would be saved as the last active
    // one.
    if (playlist.url == kYoutubeList) {
        publish(m_state.copyWith({.channels = M3uParser::_getYoutubeRecommendedChannels(favoriteUrls()), .isParsing = false}));
        co_return;
    }
    // A refresh does not change which list was last chosen. A failed write is logged and the load
    // goes on.
    if (!refresh && !prefs().setString(kLastActiveKey, playlist.url))
        Log::dev(kTag + QStringLiteral("Error saving last active playlist: could not write the preferences file"));

    const bool isLocal = playlist.url.startsWith(LocalPlaylistFolder::kScheme);
    // An operation that has been superseded stays silent and leaves isParsing to the newer one.
    // The channels are not touched, so after a failed refresh the earlier ones remain.
    auto publishError = [&](const QString &text) {
        if (current())
            publish(m_state.copyWith({.isParsing = false, .errorMessage = text}));
    };
    const QString missingFile = QStringLiteral("El archivo de la lista local no se encuentra en este dispositivo.");

    QByteArray content;
    QString failure; // set: the generic failure text follows
    // The loading overlay shows at least playlistMinimumMs from the request of a remote list
    // (once it answered); the list is read meanwhile, so only the rest of that time is waited.
    QElapsedTimer holdClock;
    // Becomes true once a remote request has completed. It stays false for local files and failed
    // connections, whose outcome is shown without a minimum time.
    bool holdDue = false;
    // Waits for the rest of the minimum time and answers false when the notifier was destroyed
    // meanwhile. With a minimum of 1000 ms and 400 ms gone, it waits 600 ms. It reads m_options
    // before waiting, so the caller must know that the object still exists.
    auto holdOverlay = [&]() -> QCoro::Task<bool> {
        if (holdDue && holdClock.elapsed() < m_options.playlistMinimumMs) {
            // A precise timer: a coarse one may end the wait a little before the full second.
            QTimer wait;
            wait.setTimerType(Qt::PreciseTimer);
            wait.setSingleShot(true);
            wait.start(int(m_options.playlistMinimumMs - holdClock.elapsed()));
            co_await qCoro(&wait, &QTimer::timeout);
        }
        // A parse failure passes through here twice, once after the parse and once before its
        // message; clearing the flag makes the second call return at once.
        holdDue = false;
        co_return bool(self);
    };
    if (isLocal) {
        QString reason;
        const auto path = LocalPlaylistFolder::resolve(localFolder(), playlist.url, &reason);
        if (!path)
            Log::dev(kTag + QStringLiteral("Refused local playlist name: ") + reason);
        // A refused name and a file that is gone give the user the same message; the reason for a
        // refusal goes to the log. A directory of that name counts as missing too.
        if (!path || !QFileInfo(*path).isFile()) {
            publishError(missingFile);
            co_return;
        }
        QFile file(*path);
        // The file exists but may still be unreadable; that is not a missing file, so it takes the
        // general failure route.
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
        else
            failure = QStringLiteral("FileSystemException: ") + file.errorString();
    } else {
        // The changed address serves this one request; playlist.url stays as it was for the parser
        // and the state.
        const QUrl url = PlaylistUrl::withCacheBuster(QUrl(playlist.url), QDateTime::currentMSecsSinceEpoch());
        QElapsedTimer clock;
        // Started before the request, so the download time counts towards the overlay's minimum.
        clock.start();
        HttpRequestOptions request;
        request.deadlineMs = m_options.playlistDeadlineMs;
        request.maxBodyBytes = m_options.playlistMaxBytes;
        const HttpResponse response = co_await HttpClient::fetch(url, request);
        if (!self)
            co_return;
        holdClock = clock;
        holdDue = response.completed();
        if (!response.completed()) {
            failure = response.errorString;
        } else if (response.status != 200) {
            // The message waits for the overlay as a successful list would. Whether this is still
            // the newest operation is checked inside publishError.
            if (!co_await holdOverlay())
                co_return;
            publishError((refresh ? QStringLiteral("No se pudo actualizar la lista. Código: ")
                                  : QStringLiteral("No se pudo descargar la lista. Código: "))
                         + QString::number(response.status));
            co_return;
        } else {
            content = response.body;
        }
    }

    // A superseded download is not parsed at all, which spares the work on a large list.
    if (failure.isEmpty() && current()) {
        // The favourites are read now, after the download, so changes made while it ran are taken
        // into account.
        const M3uParseResult parsed =
            co_await M3uParser::parseInBackground(content, favoriteUrls(), playlist.url, configuredDttRules());
        if (!current())
            co_return;
        // Sent before the overlay's remaining time is waited out, so listeners can start on the
        // channels early. At this moment m_state does not hold them yet.
        if (parsed.ok())
            emit channelsParsed(parsed.channels);
        // The first test covers destruction during the wait, the second a newer selection or
        // refresh that began in it.
        if (!co_await holdOverlay() || !current())
            co_return;
        if (!parsed.ok()) {
            failure = parsed.error;
        } else {
            Log::console(kTag + QStringLiteral("Total parsed: ") + QString::number(parsed.channels.size()));
            // The log gets the first 20 entries at most, however long the list is.
            for (qsizetype i = 0; i < parsed.channels.size() && i < 20; ++i) {
                const IptvChannelModel &c = parsed.channels[i];
                // The three texts are filled in by one arg call, so a channel name that itself
                // contains "%3" is not taken for a placeholder.
                Log::console(kTag + QStringLiteral("Channel %1: %2, Logo: %3, Category: %4")
                                        .arg(i)
                                        .arg(c.name, UrlRedaction::redactUrl(c.logoUrl.value_or(QStringLiteral("null"))),
                                             c.category.value_or(QStringLiteral("null"))));
            }
            // Starts from the present state, so favourites or recents changed during the parse are
            // not set back.
            IptvState s = m_state.copyWith({.channels = parsed.channels, .isParsing = false});
            // A selection cleared the playing entry at its start, so this check concerns a
            // refresh.
            if (refresh) {
                // The playing entry stays only when the new list still has it.
                if (s.activeChannel && !parsed.channels.containsStreamUrl(s.activeChannel->streamUrl))
                    s.activeChannel.reset();
            }
            publish(s);
            ProcessMemory::releaseFreedSoon(); // the parse's temporaries, the replaced list
            if (refresh)
                Log::console(kTag + QStringLiteral("Successfully refreshed active playlist."));
            co_return;
        }
    }
    // The order matters: the first test ensures the object exists before holdOverlay reads its
    // options, and the last one catches a newer operation begun during the wait. A superseded load
    // that skipped the parse ends here too.
    if (!current() || !co_await holdOverlay() || !current())
        co_return;

    Log::console(kTag + (refresh ? QStringLiteral("Error refreshing M3U: ") : QStringLiteral("Error parsing M3U: "))
                 + UrlRedaction::redactText(failure));
    if (refresh)
        publishError(isLocal ? QStringLiteral("Error al refrescar el archivo local M3U.")
                             : QStringLiteral("Error al conectar o refrescar el archivo M3U remoto."));
    else
        publishError(isLocal ? QStringLiteral("Error al procesar el archivo local M3U.")
                             : QStringLiteral("Error al conectar o procesar el archivo M3U remoto."));
}

// ---------------------------------------------------------------- editing and deleting

QCoro::Task<HttpResponse> IptvNotifier::sendToPortal(QByteArray method, QString path, QByteArray body)
{
    // The arguments are moved into the request before the wait, and no member is touched after it,
    // so the exchange may end after the notifier is gone.
    HttpRequestOptions request;
    request.method = std::move(method);
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", bearer()}};
    request.body = std::move(body);
    request.maxBodyBytes = PortalReplyCaps::kAnswerBytes;
    co_return co_await HttpClient::fetch(portalUrl(path), request);
}

// Returns the portal's object for status 200 with success true. In the other cases, unless the
// notifier is gone, the error message is already published and isLoading cleared, so a caller has
// nothing left to report.
QCoro::Task<std::optional<QJsonObject>> IptvNotifier::changeListOnPortal(QByteArray method, qint64 id, QByteArray body,
                                                                          ListChangeTexts texts)
{
    QPointer<IptvNotifier> self(this);
    const HttpResponse response =
        co_await sendToPortal(std::move(method), QStringLiteral("/api/apps/iptv_player/") + QString::number(id), std::move(body));
    if (!self)
        co_return std::nullopt;
    // The body is parsed whatever the status, because a refusal may explain itself under "error".
    // A reply that is not a JSON object, such as an HTML page with status 502, is reported as a
    // network error instead of a refusal.
    QString error = response.errorString;
    std::optional<QJsonObject> answer;
    if (response.completed())
        answer = answerObject(response.body, &error);
    if (!answer) {
        failListChange(texts, error);
        co_return std::nullopt;
    }
    if (response.status != 200 || !isSuccess(*answer)) {
        publish(m_state.copyWith({.isLoading = false, .errorMessage = textOr(answer->value(QStringLiteral("error")), texts.refused)}));
        co_return std::nullopt;
    }
    co_return answer;
}

// The details go to the log in redacted form, while the user sees the fixed network text.
// updatePlaylist also calls this for an accepted answer it cannot read.
void IptvNotifier::failListChange(const ListChangeTexts &texts, const QString &error)
{
    Log::dev(kTag + texts.logPrefix + UrlRedaction::redactText(error));
    publish(m_state.copyWith({.isLoading = false, .errorMessage = texts.networkError}));
}

// `chosen` is the list as it was before the edit and serves to find it again, so it must carry the
// old address. With a token the portal decides and the local copy follows; without one the
// preferences decide.
QCoro::Task<bool> IptvNotifier::updatePlaylist(IptvPlaylistModel chosen, QString name, QString url)
{
    QPointer<IptvNotifier> self(this);
    publish(m_state.copyWith({.isLoading = true}));

    if (_token()) {
        const ListChangeTexts texts{QStringLiteral("Error updating playlist: "), QStringLiteral("Error de red al actualizar la lista."),
                                    QStringLiteral("Error al actualizar la lista.")};
        // Both fields are sent, even when one of them is unchanged.
        OrderedJsonWriter body;
        body.beginObject().key(QStringLiteral("name")).value(name).key(QStringLiteral("url")).value(url).endObject();
        const std::optional<QJsonObject> answer = co_await changeListOnPortal("PUT", chosen.id, body.toJson(), texts);
        // No message is needed here: changeListOnPortal has published it.
        if (!self || !answer)
            co_return false;
        // An accepted answer without a readable list is a failure of the exchange.
        QString error;
        std::optional<IptvPlaylistModel> updated;
        const QJsonValue list = answer->value(QStringLiteral("playlist"));
        if (list.isObject())
            updated = IptvPlaylistModel::fromJson(list.toObject(), &error);
        else
            error = QStringLiteral("\"playlist\" is not a JSON object");
        if (!updated) {
            failListChange(texts, error);
            co_return false;
        }
        // The answer is outside text, so it gets the same treatment as the lists read in
        // readPortalPlaylist.
        updated->name = OutsideText::line(updated->name);
        updated->url = OutsideText::line(updated->url);
        // The chosen list becomes the portal's version, in memory and in the stored copy (which
        // the next start merges with the portal's lists again).
        QList<PlaylistMerge::Entry> entries = PlaylistMerge::entries(m_state.playlists);
        // Looked up after the wait, because a reload in the meantime may have moved the list or
        // taken it away.
        const qsizetype at = indexOfList(m_state.playlists, chosen);
        // The portal has accepted the change, so a list that vanished locally is no failure;
        // clearing the loading state is all that remains.
        if (at < 0) {
            publish(m_state.copyWith({.isLoading = false}));
            co_return true;
        }
        // The flag says that the id came from the portal, as idOk does in readPortalPlaylist.
        entries[at] = {*updated, true};
        // The result is read at the same index below, so this step has to keep the entries' order
        // and number.
        const QList<IptvPlaylistModel> lists = PlaylistMerge::withDistinctIds(entries, QDateTime::currentMSecsSinceEpoch());
        // The portal already has the change, so a failed write is logged and the edit still counts
        // as done.
        if (!prefs().setString(kPlaylistsKey, StoredLists::encodePlaylists(lists)))
            Log::dev(kTag + QStringLiteral("Error updating local playlist: could not write the preferences file"));
        IptvState s = m_state.copyWith({.playlists = lists, .isLoading = false});
        // The active list is a separate copy and must be replaced as well, or the next refresh
        // would load the old address. The channels shown are not reloaded here.
        if (isChosen(s.activePlaylist, chosen))
            s.activePlaylist = lists[at];
        publish(s);
        co_return true;
    }

    // Signed out: the change is made on this device only.
    QList<IptvPlaylistModel> lists = m_state.playlists;
    // There has been no wait since the copy was made, so a missing list means the caller's
    // `chosen` does not match the present state.
    const qsizetype at = indexOfList(lists, chosen);
    if (at < 0) {
        Log::dev(kTag + QStringLiteral("Error updating local playlist: Bad state: No element"));
        publish(m_state.copyWith({.isLoading = false, .errorMessage = QStringLiteral("Error al actualizar localmente.")}));
        co_return false;
    }
    lists[at].name = name;
    lists[at].url = url;
    // The preferences are the one place this change is kept, so a failed write cancels it. The
    // edit was made on a copy, and m_state still holds the old name and address.
    if (!prefs().setString(kPlaylistsKey, StoredLists::encodePlaylists(lists))) {
        Log::dev(kTag + QStringLiteral("Error updating local playlist: could not write the preferences file"));
        publish(m_state.copyWith({.isLoading = false, .errorMessage = QStringLiteral("Error al actualizar localmente.")}));
        co_return false;
    }
    IptvState s = m_state.copyWith({.playlists = lists, .isLoading = false});
    if (isChosen(s.activePlaylist, chosen))
        s.activePlaylist = lists[at];
    publish(s);
    co_return true;
}

// Runs once the shortened set of lists has been handed to the preferences. Problems here are
// logged and do not undo the deletion, and a file that is already gone needs no action.
void IptvNotifier::removeLocalFile(const IptvPlaylistModel &list)
{
    if (!list.url.startsWith(LocalPlaylistFolder::kScheme))
        return;
    QString reason;
    // The address goes through the same resolve as when the list is read, and a name it refuses
    // deletes nothing.
    const auto path = LocalPlaylistFolder::resolve(localFolder(), list.url, &reason);
    if (!path) {
        Log::dev(kTag + QStringLiteral("Error deleting local file for playlist: ") + reason);
    } else if (QFileInfo::exists(*path)) {
        QFile file(*path);
        if (file.remove())
            Log::console(kTag + QStringLiteral("Deleted local playlist file: ") + *path);
        else
            Log::dev(kTag + QStringLiteral("Error deleting local file for playlist: ") + file.errorString());
    }
}

// Both routes, with and without a token, share the two helpers below: remainingLists gives the set
// to store, publishRemaining removes the file and updates the screen. The helpers refer to
// `chosen`, which lives in the coroutine and so stays valid through the wait.
QCoro::Task<bool> IptvNotifier::deletePlaylist(IptvPlaylistModel chosen)
{
    QPointer<IptvNotifier> self(this);
    publish(m_state.copyWith({.isLoading = true}));

    // The lists without the chosen one, as they stand when the deletion is confirmed.
    auto remainingLists = [this, &chosen] {
        QList<IptvPlaylistModel> remaining = m_state.playlists;
        const qsizetype at = indexOfList(remaining, chosen);
        // A list that is no longer there leaves the set unchanged, and the deletion still ends as
        // done.
        if (at >= 0)
            remaining.removeAt(at);
        return remaining;
    };
    // A list read from a file on this device takes its file with it, once the deletion is done.
    auto publishRemaining = [&](const QList<IptvPlaylistModel> &remaining) {
        // The list must be found and its file removed before the publish below, since afterwards
        // m_state no longer contains it.
        const qsizetype at = indexOfList(m_state.playlists, chosen);
        if (at < 0)
            Log::dev(kTag + QStringLiteral("Error deleting local file for playlist: Bad state: No element"));
        else
            removeLocalFile(m_state.playlists[at]);
        IptvState s = m_state.copyWith({.playlists = remaining, .isLoading = false});
        // Deleting the active list leaves no list active; no other one is picked here. Deleting
        // any other list keeps the channels and the playing entry.
        if (isChosen(m_state.activePlaylist, chosen)) {
            s.activePlaylist.reset();
            s.channels.clear();
            s.activeChannel.reset();
            // A download of the deleted list still running must not bring its channels back.
            ++m_listGeneration;
            // The superseded download no longer publishes and so would not end the parsing state
            // itself.
            s.isParsing = false;
        }
        publish(s);
    };

    if (_token()) {
        const ListChangeTexts texts{QStringLiteral("Error deleting playlist: "), QStringLiteral("Error de red al eliminar la lista."),
                                    QStringLiteral("Error al eliminar la lista.")};
        const std::optional<QJsonObject> answer = co_await changeListOnPortal("DELETE", chosen.id, QByteArray(), texts);
        if (!self || !answer)
            co_return false;
        // The stored copy loses the list too, or the next start would merge it back.
        const QList<IptvPlaylistModel> remaining = remainingLists();
        // The portal has already deleted the list, so a failed write is logged and the removal
        // goes ahead on screen.
        if (!prefs().setString(kPlaylistsKey, StoredLists::encodePlaylists(remaining)))
            Log::dev(kTag + QStringLiteral("Error deleting local playlist: could not write the preferences file"));
        publishRemaining(remaining);
        co_return true;
    }

    const QList<IptvPlaylistModel> remaining = remainingLists();
    // Writing comes first: when it fails, the list, its file and the screen all stay as they were.
    if (!prefs().setString(kPlaylistsKey, StoredLists::encodePlaylists(remaining))) {
        Log::dev(kTag + QStringLiteral("Error deleting local playlist: could not write the preferences file"));
        publish(m_state.copyWith({.isLoading = false, .errorMessage = QStringLiteral("Error al borrar localmente.")}));
        co_return false;
    }
    publishRemaining(remaining);
    co_return true;
}

// ---------------------------------------------------------------- programme guide

QCoro::Task<void> IptvNotifier::loadEpg()
{
    QPointer<IptvNotifier> self(this);
    // A shared copy keeps the guide service alive during the load even if the notifier is
    // destroyed.
    std::shared_ptr<IptvEpgService> epg = m_options.epg;
    const bool loaded = co_await epg->loadEpg();
    // The number carries no meaning of its own; its change tells watchers of the state that
    // getEpgForChannel may now answer differently. A failed load publishes nothing.
    if (self && loaded)
        publish(m_state.copyWith({.epgVersion = m_state.epgVersion + 1}));
}

QList<IptvEpgProgram> IptvNotifier::getEpgForChannel(const IptvChannelModel &channel) const
{
    // The constructor fills in a service when none was given, so no null check is needed.
    return m_options.epg->getEpgForChannel(channel);
}

// ---------------------------------------------------------------- parsing and guide functions

QList<IptvChannelModel> IptvNotifier::_parseM3UStatic(const QVariantMap &input)
{
    const QVariant url = input.value(QStringLiteral("playlistUrl"));
    // A missing or null address becomes nothing, while an empty text is passed on as an address.
    const std::optional<QString> playlistUrl = url.isValid() && !url.isNull() ? std::optional<QString>(url.toString()) : std::nullopt;
    // Parses within the call, unlike the background parse in loadActiveList. Missing content is
    // parsed as empty text, and of the result just the channels are returned, so a caller does not
    // learn of a parse error.
    return M3uParser::_parseM3UStatic(input.value(QStringLiteral("content")).toString().toUtf8(),
                                      input.value(QStringLiteral("favoriteUrls")).toStringList(), playlistUrl,
                                      configuredDttRules())
        .channels.toList();
}

// From here down the functions pass their arguments on unchanged, so their rules are to be changed
// in the parser or the guide service.
std::optional<QString> IptvNotifier::_extractAttribute(const QString &line, const QString &attribute)
{
    return M3uParser::_extractAttribute(line, attribute);
}

bool IptvNotifier::_isForeignChannel(const std::optional<QString> &groupTitle)
{
    return M3uParser::_isForeignChannel(groupTitle);
}

QList<IptvChannelModel> IptvNotifier::_getYoutubeRecommendedChannels(const QStringList &favoriteUrls)
{
    return M3uParser::_getYoutubeRecommendedChannels(favoriteUrls);
}

std::optional<QDateTime> IptvNotifier::_parseXmltvDateStatic(const QString &text)
{
    return IptvEpgService::_parseXmltvDateStatic(text);
}

QString IptvNotifier::_normalizeName(const QString &text)
{
    return IptvEpgService::_normalizeName(text);
}
