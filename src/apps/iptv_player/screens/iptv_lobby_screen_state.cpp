/*
 * Runs the lobby where a playlist is picked and handed to the player screen. The lists, loading
 * flags and device link are read live from the notifier, whose changed signal is passed on as
 * listsChanged. A chosen card and the automatic pick both wait for the notifier's selectPlaylist
 * and navigate when it leaves no error. The work that waits is written as coroutines that can
 * outlast this object, so they hold a copy of m_alive and check it after a wait before touching a
 * member. Edits and deletions go through the notifier in the same way.
 */
#include "apps/iptv_player/screens/iptv_lobby_screen_state.h"

#include "apps/iptv_player/providers/device_identity.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "apps/iptv_player/screens/player_screen_channel_index.h"
#include "core/app_config.h"
#include "core/log.h"
#include "core/navigation/navigator.h"
#include "core/platform/url_launcher.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/ui/snack_bar_service.h"
#include "core/url_redaction.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtQml>
#include <cmath>

namespace {

// The timer lives in the coroutine's frame, so it stays valid while the caller is suspended.
QCoro::Task<> sleepMs(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

IptvLobbyScreenState::IptvLobbyScreenState(QObject *parent) : QObject(parent) {}

// Coroutines that are still waiting share this flag and stop at their next check instead of using
// the destroyed object.
IptvLobbyScreenState::~IptvLobbyScreenState() { *m_alive = false; }

void IptvLobbyScreenState::attach(IptvNotifier *notifier)
{
    // Without this, a replaced notifier that still lives would go on raising listsChanged.
    if (m_changed)
        disconnect(m_changed);
    m_notifier = notifier;
    if (notifier)
        m_changed = connect(notifier, &IptvNotifier::changed, this, &IptvLobbyScreenState::listsChanged);
}

void IptvLobbyScreenState::setNotifier(IptvNotifier *notifier)
{
    attach(notifier);
    emit listsChanged();
}

// The property getters come through here, so the first use attaches quietly: setNotifier would
// raise listsChanged while a property is being read.
IptvNotifier *IptvLobbyScreenState::notifier() const
{
    // The lobby is the first screen that reads the IPTV provider: this creates it.
    if (!m_notifier)
        const_cast<IptvLobbyScreenState *>(this)->attach(&iptvProvider());
    return m_notifier;
}

bool IptvLobbyScreenState::_isSystemPlaylist(const QString &url)
{
    return url == AppConfig::dttTvListUrl() || url == AppConfig::dttRadioListUrl();
}

QString IptvLobbyScreenState::_getSystemPlaylistName(const QString &url, const QString &storedName)
{
    if (url == AppConfig::dttTvListUrl())
        return QStringLiteral("TDT Channels TV");
    if (url == AppConfig::dttRadioListUrl())
        return QStringLiteral("TDT Channels Radio");
    return storedName;
}

QString IptvLobbyScreenState::_getSystemPlaylistDescription(const QString &url)
{
    if (url == AppConfig::dttTvListUrl())
        return QStringLiteral("Canales públicos de televisión en abierto (España)");
    if (url == AppConfig::dttRadioListUrl())
        return QStringLiteral("Emisoras de radio pública y comercial de España");
    return QStringLiteral("Lista de reproducción M3U");
}

// Rounds up, so a column gets at most 450 of the width: 450 gives 1 column, 451 gives 2 and 1000
// gives 3.
int IptvLobbyScreenState::gridColumns(double width)
{
    if (width <= 0)
        return 1; // the grid needs a positive width
    return int(std::ceil(width / 450.0));
}

double IptvLobbyScreenState::cellWidth(double width)
{
    // Whole pixels: n cells plus the gaps must never exceed the width, or the grid's Flow
    // wraps the last card of a row on a rounding error (seen from 7 columns up).
    const int n = gridColumns(width);
    // A width of 1000 has 3 columns: (1000 - 32) / 3 is 322.67, cut to 322, and 3 * 322 + 32 = 998
    // fits. Zero and negative widths end at 0.
    return std::max(0.0, std::floor((width - (n - 1) * 16.0) / n));
}

// Both id and url travel with the card, because selectPlaylistAction, saveEdit and confirmDelete
// need the pair back to name the list.
QVariantMap IptvLobbyScreenState::cardFor(const IptvPlaylistModel &p) const
{
    const bool system = _isSystemPlaylist(p.url);
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("url"), p.url},
            {QStringLiteral("isSystem"), system},
            {QStringLiteral("title"), system ? _getSystemPlaylistName(p.url, p.name) : p.name},
            {QStringLiteral("badge"), system ? kSystemBadge : kPrivateBadge},
            {QStringLiteral("description"), _getSystemPlaylistDescription(p.url)}};
}

QVariantList IptvLobbyScreenState::privatePlaylists() const
{
    QVariantList out;
    for (const auto &p : notifier()->state().playlists)
        if (!_isSystemPlaylist(p.url))
            out << cardFor(p);
    return out;
}

QVariantList IptvLobbyScreenState::systemPlaylists() const
{
    QVariantList out;
    for (const auto &p : notifier()->state().playlists)
        if (_isSystemPlaylist(p.url))
            out << cardFor(p);
    return out;
}

bool IptvLobbyScreenState::isLoading() const { return notifier()->state().isLoading; }
bool IptvLobbyScreenState::isParsing() const { return notifier()->state().isParsing; }
QString IptvLobbyScreenState::deviceId() const { return notifier()->state().deviceId; }
QString IptvLobbyScreenState::deviceKey() const { return notifier()->state().deviceKey.value_or(QString()); }
QString IptvLobbyScreenState::uploadAddress() const { return DeviceIdentity::uploadAddress(deviceId(), deviceKey()); }
QString IptvLobbyScreenState::uploadLinkText() const { return AppConfig::portalBaseUrl() + QStringLiteral("/upload"); }

QUrl IptvLobbyScreenState::playerScreen() { return QmlModules::playerScreen(); }

// The load is requested first, as _checkAndAutoLoad waits for isLoading to clear before it looks
// at the lists.
void IptvLobbyScreenState::start()
{
    notifier()->loadPlaylistsAndFavorites();
    if (!fromMenu)
        _checkAndAutoLoad();
}

void IptvLobbyScreenState::reload() { notifier()->loadPlaylistsAndFavorites(); }

void IptvLobbyScreenState::syncFromCloud()
{
    notifier()->loadPlaylistsAndFavorites();
    SnackBarService::instance()->show(QStringLiteral("Sincronizando listas desde la nube..."), SnackBarService::kGreen, 4000);
}

void IptvLobbyScreenState::openUploadPage(bool fromDialogLink)
{
    const QUrl address(uploadAddress());
    if (!UrlLauncher::instance()->launch(address)) {
        // The address carries the device key: the line shows it masked.
        Log::console((fromDialogLink ? QStringLiteral("Error launching url: ") : QStringLiteral("Error launching upload url: "))
                     + QStringLiteral("Could not launch ") + UrlRedaction::redactUrl(address.toString()));
    }
}

// With returnToPlayer the lobby is popped rather than a new player pushed on top. Both ways end in
// playerOpened.
void IptvLobbyScreenState::openPlayerOrReturn()
{
    if (returnToPlayer)
        Navigator::navigatorKey()->pop();
    else
        Navigator::navigatorKey()->push(playerScreen(), {{QStringLiteral("initialMode"), QStringLiteral("Live TV")}});
    emit playerOpened();
}

// Looks the list up in the current state; when none matches both id and address, nothing happens.
void IptvLobbyScreenState::selectPlaylistAction(qint64 playlistId, const QString &playlistUrl)
{
    if (m_selecting)
        return; // a second Enter while the first selection runs opens nothing more
    for (const auto &p : notifier()->state().playlists) {
        if (p.id == playlistId && p.url == playlistUrl) {
            _selectPlaylist(p);
            return;
        }
    }
}

// The caller keeps the connection and drops it after its selection. Left in place, each selection
// would add another one and a single parse would call prepare several times.
QMetaObject::Connection IptvLobbyScreenState::prepareIndexWhileLoading(IptvNotifier *notifier)
{
    // The player screen's index of the new list is built on a worker thread while the
    // loading overlay still shows, so the screen opens on it at once.
    return connect(notifier, &IptvNotifier::channelsParsed, this,
                   [](const IptvChannelList &channels) { PlayerScreenChannelIndex::prepare(channels); });
}

// Takes the playlist by value, because the caller's reference into the notifier's state need not
// last through the wait.
QCoro::Task<> IptvLobbyScreenState::_selectPlaylist(IptvPlaylistModel playlist)
{
    auto alive = m_alive;
    m_selecting = true;
    emit selectingChanged();
    QPointer<IptvNotifier> n = notifier();
    const auto prepare = prepareIndexWhileLoading(n);
    co_await n->selectPlaylist(playlist);
    // Has to come before any member is used. No disconnect is needed on this way out, as Qt drops
    // the connection together with its receiver.
    if (!*alive)
        co_return;
    disconnect(prepare);
    m_selecting = false;
    emit selectingChanged();
    // Checked only after m_selecting is released, so the cards respond again even when the
    // notifier has gone.
    if (!n)
        co_return;
    const auto error = n->state().errorMessage;
    if (!error)
        openPlayerOrReturn();
    else
        SnackBarService::instance()->show(*error, SnackBarService::kRed, 4000);
}

// Picks a list without the user, at most once per object: the active one, else the one last used,
// else the public TV list, else the first. With no active list and a stored address that matches
// the second of three, the second is taken and the later steps are skipped because pick is set.
QCoro::Task<> IptvLobbyScreenState::_checkAndAutoLoad()
{
    if (_autoLoadDone)
        co_return;
    // Set before the first wait, so a second start during that wait returns at once.
    _autoLoadDone = true;
    auto alive = m_alive;
    QPointer<IptvNotifier> n = notifier();
    // Polls every 100 ms. Screen and notifier are both checked again after each sleep, since
    // either can be destroyed meanwhile.
    while (n && n->state().isLoading) {
        co_await sleepMs(100);
        if (!*alive)
            co_return;
    }
    if (!n)
        co_return;
    const IptvState &state = n->state();
    // A copy, so the choice does not depend on the state's own lists while selectPlaylist runs.
    std::optional<IptvPlaylistModel> pick = state.activePlaylist;
    if (!pick) {
        const QString last = Preferences::instance().getString(PreferenceKeys::lastActivePlaylistUrl).value_or(QString());
        for (const auto &p : state.playlists)
            if (!pick && !last.isEmpty() && p.url == last)
                pick = p;
    }
    if (!pick)
        for (const auto &p : state.playlists)
            if (!pick && p.url == AppConfig::dttTvListUrl())
                pick = p;
    if (!pick && !state.playlists.isEmpty())
        pick = state.playlists.first();
    if (!pick)
        co_return;
    // Also makes selectPlaylistAction ignore the cards until the automatic selection ends.
    m_selecting = true;
    emit selectingChanged();
    const auto prepare = prepareIndexWhileLoading(n);
    co_await n->selectPlaylist(*pick);
    if (!*alive)
        co_return;
    disconnect(prepare);
    m_selecting = false;
    emit selectingChanged();
    // Pushes the player directly, without consulting returnToPlayer or raising playerOpened. After
    // an error the lobby simply stays.
    if (n && !n->state().errorMessage)
        Navigator::navigatorKey()->push(playerScreen(), {{QStringLiteral("initialMode"), QStringLiteral("Live TV")}});
}

QString IptvLobbyScreenState::validateName(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Por favor ingresa un nombre.") : QString();
}

// An empty result means valid. The scheme is tested on the text as typed, so a leading space is
// refused, while a trailing one passes and is trimmed by saveEdit.
QString IptvLobbyScreenState::validateUrl(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Por favor ingresa la URL de la lista.");
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        return QStringLiteral("Ingresa una URL válida (http/https).");
    return QString();
}

QString IptvLobbyScreenState::deleteMessage(const QString &name)
{
    return QStringLiteral("¿Seguro que deseas eliminar la lista \"") + name
           + QStringLiteral("\"? Esto no afectará las transmisiones físicas del proveedor, pero se borrará de tu panel.");
}

namespace {
// Only the id and address are filled in; the other fields keep their defaults and say nothing
// about the real list.
IptvPlaylistModel chosenList(qint64 id, const QString &url)
{
    IptvPlaylistModel list;
    list.id = id;
    list.url = url;
    return list;
}
} // namespace

void IptvLobbyScreenState::saveEdit(qint64 playlistId, const QString &playlistUrl, const QString &name, const QString &url)
{
    if (!validateName(name).isEmpty() || !validateUrl(url).isEmpty())
        return; // the dialog shows the messages; nothing reaches the data layer
    runSave(chosenList(playlistId, playlistUrl), name.trimmed(), url.trimmed());
}

// The arguments are held by value because the temporaries made in saveEdit are gone before the
// update finishes.
QCoro::Task<> IptvLobbyScreenState::runSave(IptvPlaylistModel playlist, QString name, QString url)
{
    auto alive = m_alive;
    QPointer<IptvNotifier> n = notifier();
    const bool ok = co_await n->updatePlaylist(playlist, name, url);
    // The notifier has to be alive as well, since the failure text is read from its state.
    if (!*alive || !n)
        co_return;
    if (ok)
        SnackBarService::instance()->show(QStringLiteral("Lista actualizada correctamente."), SnackBarService::kGreen, 4000);
    else
        SnackBarService::instance()->show(n->state().errorMessage.value_or(QStringLiteral("Error al actualizar la lista.")),
                                          SnackBarService::kRed, 4000);
}

void IptvLobbyScreenState::confirmDelete(qint64 playlistId, const QString &playlistUrl)
{
    runDelete(chosenList(playlistId, playlistUrl));
}

QCoro::Task<> IptvLobbyScreenState::runDelete(IptvPlaylistModel playlist)
{
    auto alive = m_alive;
    QPointer<IptvNotifier> n = notifier();
    const bool ok = co_await n->deletePlaylist(playlist);
    // The notifier is not used after the wait, so the result and the screen's own life are enough
    // to decide.
    if (ok && *alive)
        SnackBarService::instance()->show(QStringLiteral("Lista eliminada correctamente."), SnackBarService::kRed, 4000);
}
