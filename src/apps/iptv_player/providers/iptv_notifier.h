#pragma once
// The IPTV data layer: the only code that changes IptvState. Loads the device
// identity, the stored and portal playlists, favourites and recents; downloads
// or reads and parses the selected playlist; edits and deletes playlists; keeps
// favourites, recents, the playing entry and watch progress; owns the programme
// guide. Every change publishes a new IptvState (stateChanged) and refreshes the
// QML-facing properties.
#include "apps/iptv_player/models/iptv_channel_model.h"
#include "apps/iptv_player/models/iptv_epg_program.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "apps/iptv_player/models/iptv_state.h"
#include "apps/iptv_player/providers/playlist_merge.h"
#include "core/secrets/secret_store.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <memory>
#include <QtQml/qqml.h>

class AuthNotifier;
struct HttpResponse;
class IptvChannelListModel;
class IptvEpgService;
class Preferences;

class QJSEngine;
class QQmlEngine;

class IptvNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList playlists READ playlistsList NOTIFY changed)
    Q_PROPERTY(QObject *channels READ channelsModel CONSTANT)
    Q_PROPERTY(QObject *favorites READ favoritesModel CONSTANT)
    Q_PROPERTY(QObject *recents READ recentsModel CONSTANT)
    Q_PROPERTY(QVariantMap activePlaylist READ activePlaylistMap NOTIFY changed)
    Q_PROPERTY(bool hasActivePlaylist READ hasActivePlaylist NOTIFY changed)
    Q_PROPERTY(QVariantMap activeChannel READ activeChannelMap NOTIFY changed)
    Q_PROPERTY(bool hasActiveChannel READ hasActiveChannel NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isParsing READ isParsing NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY changed)
    Q_PROPERTY(int epgVersion READ epgVersion NOTIFY changed)
public:
    struct Options
    {
        AuthNotifier *auth = nullptr;          // authProvider() when null
        std::shared_ptr<SecretStore> secrets;  // the shared store when null
        Preferences *preferences = nullptr;    // the process-wide store when null
        QString localPlaylistsDir;             // the documents directory's "iptv_playlists" when empty
        std::shared_ptr<IptvEpgService> epg;   // a guide service on the configured addresses when null
        int devicePlaylistsTimeoutMs = 6000;
        int playlistDeadlineMs = 15000;        // whole answer of a playlist download
        qint64 playlistMaxBytes = qint64(512) * 1024 * 1024; // a longer download fails (far above real lists)
        int playlistMinimumMs = 1000;          // a download never appears to take less
        bool startLoading = true;              // construction starts the list and guide loads
    };

    explicit IptvNotifier(QObject *parent = nullptr);
    explicit IptvNotifier(Options options, QObject *parent = nullptr);
    ~IptvNotifier() override;

    const IptvState &state() const { return m_state; }
    // Tests and benchmarks put a prepared state in place, published as a load would publish it.
    void publishForTesting(IptvState state) { publish(std::move(state)); }

    // Lists, favourites, recents and device identity; never throws, never publishes an error.
    QCoro::Task<void> loadPlaylistsAndFavorites();
    // errorMessage none at the end means the list's channels are loaded.
    QCoro::Task<void> selectPlaylist(IptvPlaylistModel playlist);
    QCoro::Task<void> refreshActivePlaylist();
    // Edit and delete act on the one list the user chose: its id and address together name it.
    QCoro::Task<bool> updatePlaylist(IptvPlaylistModel playlist, QString name, QString url);
    QCoro::Task<bool> deletePlaylist(IptvPlaylistModel playlist);

    // The entry becomes the active channel and the first of the recents, in one published state.
    void selectChannel(const IptvChannelModel &channel);
    void clearActiveChannel();
    QCoro::Task<void> toggleFavorite(IptvChannelModel channel);
    QCoro::Task<void> saveWatchProgress(QString streamUrl, int seconds);

    // Programme guide: loaded once at construction; each successful load raises epgVersion.
    QCoro::Task<void> loadEpg();
    QList<IptvEpgProgram> getEpgForChannel(const IptvChannelModel &channel) const;

    // The session's bearer token at this moment (none: signed out).
    std::optional<QString> _token() const;

    // ---- QML ----
    QVariantList playlistsList() const;
    QObject *channelsModel() const;
    QObject *favoritesModel() const;
    QObject *recentsModel() const;
    QVariantMap activePlaylistMap() const;
    bool hasActivePlaylist() const { return m_state.activePlaylist.has_value(); }
    QVariantMap activeChannelMap() const;
    bool hasActiveChannel() const { return m_state.activeChannel.has_value(); }
    bool isLoading() const { return m_state.isLoading; }
    bool isParsing() const { return m_state.isParsing; }
    QString errorMessage() const { return m_state.errorMessage.value_or(QString()); }
    QString deviceId() const { return m_state.deviceId; }
    QString deviceKey() const { return m_state.deviceKey.value_or(QString()); }
    int epgVersion() const { return m_state.epgVersion; }

    Q_INVOKABLE void reloadPlaylists();
    // A list is named by its id and address together.
    Q_INVOKABLE void selectPlaylistById(qint64 id, const QString &address);
    Q_INVOKABLE void refreshActive();
    // Answer through playlistUpdateFinished / playlistDeleteFinished.
    Q_INVOKABLE void requestUpdatePlaylist(qint64 id, const QString &address, const QString &name, const QString &url);
    Q_INVOKABLE void requestDeletePlaylist(qint64 id, const QString &address);
    // Entries as maps with the record's JSON keys (the channel models' get(row) gives them).
    Q_INVOKABLE void selectChannelEntry(const QVariantMap &entry);
    Q_INVOKABLE void toggleFavoriteEntry(const QVariantMap &entry);
    Q_INVOKABLE void clearChannel() { clearActiveChannel(); }
    Q_INVOKABLE void reportWatchProgress(const QString &streamUrl, int seconds);
    // Programmes as maps: title, description, start, stop.
    Q_INVOKABLE QVariantList epgForEntry(const QVariantMap &entry) const;

    // The parsing and guide functions under the names the rest of the app knows them by; they
    // run on the background worker and share nothing with the notifier.
    // `input`: "content" (text), "favoriteUrls" (list of texts), "playlistUrl" (text or none).
    static QList<IptvChannelModel> _parseM3UStatic(const QVariantMap &input);
    static std::optional<QString> _extractAttribute(const QString &line, const QString &attribute);
    static bool _isForeignChannel(const std::optional<QString> &groupTitle);
    static QList<IptvChannelModel> _getYoutubeRecommendedChannels(const QStringList &favoriteUrls);
    static std::optional<QDateTime> _parseXmltvDateStatic(const QString &text);
    static QString _normalizeName(const QString &text);

signals:
    // Every published state, in order.
    void stateChanged(const IptvState &state);
    // The same moment for QML bindings.
    void changed();
    // A selected or refreshed list was read; it is published once the loading overlay's
    // minimum time is over. Screens may start their own work on it meanwhile.
    void channelsParsed(const IptvChannelList &channels);
    void playlistUpdateFinished(bool ok);
    void playlistDeleteFinished(bool ok);

private:
    enum class ListOperation { Select, Refresh };
    QCoro::Task<void> loadActiveList(IptvPlaylistModel playlist, ListOperation op);
    QCoro::Task<std::optional<QList<PlaylistMerge::Entry>>> fetchDevicePlaylists(QString deviceId, std::optional<QString> deviceKey);
    QCoro::Task<void> syncFavorite(IptvChannelModel channel, bool wasFavorite);
    // A signed-in JSON request to the portal (bearer authorization, no time-out).
    QCoro::Task<HttpResponse> sendToPortal(QByteArray method, QString path, QByteArray body);
    // What a failed change of a list on the portal logs and shows.
    struct ListChangeTexts
    {
        QString logPrefix;    // the developer log line, before the failure
        QString networkError; // shown when the exchange failed or its answer could not be read
        QString refused;      // shown when the portal refused without its own "error" text
    };
    // A change of one list on the portal: the answer when the portal accepted it (HTTP 200 and
    // success); none otherwise, the failure published with isLoading cleared.
    QCoro::Task<std::optional<QJsonObject>> changeListOnPortal(QByteArray method, qint64 id, QByteArray body,
                                                               ListChangeTexts texts);
    void failListChange(const ListChangeTexts &texts, const QString &error);
    void removeLocalFile(const IptvPlaylistModel &list);

    void publish(IptvState state);
    Preferences &prefs() const;
    QString localFolder() const;
    QStringList favoriteUrls() const;
    QByteArray bearer() const;
    QUrl portalUrl(const QString &path) const;

    Options m_options;
    IptvState m_state;
    quint64 m_listGeneration = 0; // the newest select/refresh; older ones publish nothing
    IptvChannelListModel *m_channelsModel;
    IptvChannelListModel *m_favoritesModel;
    IptvChannelListModel *m_recentsModel;
};

// QML reaches the one app-wide instance as the singleton IptvProvider (module Viremo).
struct IptvNotifierQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(IptvNotifier)
    QML_NAMED_ELEMENT(IptvProvider)
    QML_SINGLETON
public:
    static IptvNotifier *create(QQmlEngine *, QJSEngine *);
};
