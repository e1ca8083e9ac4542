/*
 * Builds the surroundings an IptvNotifier needs and then the notifier itself, in steps a test can
 * interrupt. The constructor points the environment at the loopback server and fills the options;
 * a test may then add routes, change options or store lists before make() creates the notifier,
 * and load() runs its loading to the end. Preferences, secrets and the folder belong to the
 * fixture, so they carry over when make() is called again.
 */
#pragma once
// One IptvNotifier wired to a portal and list host fake on loopback, its own
// preferences file, an in-memory secret store and a local playlists folder.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "core/preferences.h"
#include "core/secrets/in_memory_secret_store.h"
#include "loopback_http_server.h"
#include "providers/auth_notifier.h"
#include "test_helpers.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

inline const QByteArray kTestUserJson = "{\"id\":7,\"username\":\"ana\"}";

inline QByteArray m3u(const QStringList &names, const QString &urlPrefix = QStringLiteral("http://media.test/"))
{
    QByteArray out = "#EXTM3U\n";
    for (const QString &n : names) {
        out += "#EXTINF:-1 tvg-id=\"" + n.toUtf8() + ".id\" group-title=\"Noticias\"," + n.toUtf8() + "\n";
        out += (urlPrefix + n).toUtf8() + "\n";
    }
    return out;
}

struct NotifierFixture
{
    // Members are destroyed in reverse order, so iptv goes before the auth and prefs objects it
    // was given as raw pointers, and the folder goes last.
    QTemporaryDir dir;
    LoopbackHttpServer server;
    std::unique_ptr<Preferences> prefs;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<AuthNotifier> auth;
    std::unique_ptr<IptvNotifier> iptv;
    IptvNotifier::Options options;

    NotifierFixture()
    {
        // These variables are process-wide and stay set afterwards; the next fixture overwrites
        // them with its own server's address.
        qputenv("VIREMO_PORTAL_URL", server.baseUrl().toUtf8());
        qputenv("VIREMO_DTT_BASE_URL", server.baseUrl().toUtf8());
        qputenv("VIREMO_XMLTV_URL", (server.baseUrl() + "/guiatv.xml").toUtf8());
        qputenv("VIREMO_LEGACY_LIST_HOST", (server.baseUrl() + "/legacy").toUtf8());
        prefs = std::make_unique<Preferences>(dir.filePath("prefs.json"));
        QDir(dir.path()).mkpath("iptv_playlists");
        // Unknown paths answer like the portal does; until a test says otherwise
        // the portal knows no list for this device.
        server.fallback([](const LoopbackRequest &) { return LoopbackResponse::json(404, "{}"); });
        server.routePrefixJson("/api/apps/iptv_player/device-playlists", 200, "{\"success\":true,\"playlists\":[]}");
        options.secrets = secrets;
        options.preferences = prefs.get();
        options.localPlaylistsDir = playlistsDir();
        options.devicePlaylistsTimeoutMs = 2000;
        options.playlistMinimumMs = 0;
        // Loading is left to load(), so a test can finish its setup first.
        options.startLoading = false;
    }

    QString playlistsDir() const { return dir.filePath("iptv_playlists"); }
    QString url(const QString &path) const { return server.baseUrl() + path; }

    // Signed out, or signed in with "tok-123" once the portal validated it.
    void makeAuth(bool signedIn)
    {
        AuthNotifier::Options o;
        o.secrets = secrets;
        o.preferences = prefs.get();
        o.restoreOnStart = signedIn;
        // The stored token, stored user and validate route must be in place before AuthNotifier is
        // constructed, because it is told to restore on start.
        if (signedIn) {
            secrets->setValue("auth_token", "tok-123");
            prefs->setString("auth_user", QString::fromUtf8(kTestUserJson));
            server.routePrefixJson("/api/auth/validate", 200, "{\"success\":true,\"user\":{\"id\":7,\"username\":\"ana\"}}");
        }
        auth = std::make_unique<AuthNotifier>(o);
        // A failed check returns from makeAuth() only; the caller carries on.
        QVERIFY(waitUntil([this] { return !auth->isLoading(); }, 20000));
        QCOMPARE(auth->isSignedIn(), signedIn);
    }

    IptvNotifier &make(bool signedIn = false)
    {
        // An existing auth is kept and signedIn is then ignored: makeAuth(true) followed by make()
        // stays signed in.
        if (!auth)
            makeAuth(signedIn);
        options.auth = auth.get();
        IptvEpgService::Options epg;
        epg.jsonGuideUrl = QUrl(url("/epg/TV.json"));
        epg.xmltvUrl = QUrl(url("/guiatv.xml"));
        options.epg = std::make_shared<IptvEpgService>(epg);
        // A second call replaces the notifier, so references returned earlier become invalid.
        iptv = std::make_unique<IptvNotifier>(options);
        return *iptv;
    }

    // Needs make() first, as iptv is null until then. Waiting spins an event loop until the
    // coroutine finishes.
    void load() { QCoro::waitFor(iptv->loadPlaylistsAndFavorites()); }

    void storeLists(const QList<IptvPlaylistModel> &lists)
    {
        // Joins the lists into a JSON array, "[]" when there are none, and replaces whatever was
        // stored under the key.
        QByteArray text = "[";
        for (int i = 0; i < lists.size(); ++i)
            text += (i ? "," : "") + lists[i].toJsonText();
        prefs->setString("iptv_local_playlists", QString::fromUtf8(text + "]"));
    }

    QByteArray prefsFileText() const
    {
        // Reads the file on disk rather than the object's values, so it shows what was really
        // written; a file that can't be opened gives an empty result.
        QFile f(prefs->filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static IptvPlaylistModel list(qint64 id, const QString &name, const QString &url)
    {
        // The fixed date keeps lists built from the same arguments identical between runs.
        return IptvPlaylistModel{id, 0, name, url, QDateTime(QDate(2024, 5, 1), QTime(10, 0))};
    }
};
