/*
 * Builds a screen state and what it stands on in dependency order: service addresses, preferences,
 * the auth notifier, then the channel notifier with the shared options. The constructor stops
 * before the screen, which open() makes over the notifier in place at that moment. Channels and
 * the parsing flag go in by copying the notifier's state, changing it and publishing it, so the
 * other fields carry over. Preferences are one process-wide instance, so a second fixture alive at
 * the same time would redirect the first one's settings.
 */
#pragma once
// A player screen state over its own notifier (nothing loads by itself), an isolated
// preferences file and an in-memory secret store; channels are put in place directly.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "core/preferences.h"
#include "core/secrets/in_memory_secret_store.h"
#include "providers/auth_notifier.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <memory>

inline IptvChannelModel channel(const QString &name, std::optional<QString> category,
                                const QString &type = IptvChannelModel::kTypeLive)
{
    IptvChannelModel c;
    c.name = name;
    c.streamUrl = QStringLiteral("http://127.0.0.1:9/") + type.left(1) + QLatin1Char('/') + name;
    c.category = std::move(category);
    c.type = type;
    return c;
}

// Gives the lower-case hex SHA-256 of the PIN's UTF-8 bytes, 64 characters for any PIN. lock()
// stores its argument as it is, so a caller wanting a digest in the preferences passes this
// result.
inline QString pinDigest(const QString &pin)
{
    return QString::fromLatin1(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex());
}

struct PlayerScreenFixture
{
    // Declared first and so destroyed last, after the objects set up with paths inside it.
    QTemporaryDir dir;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<AuthNotifier> auth;
    // Kept after construction so that useXmltvGuide() can build a second notifier with the same
    // auth, secrets and folders.
    IptvNotifier::Options options;
    std::unique_ptr<IptvNotifier> iptv;
    std::unique_ptr<IptvPlayerScreenState> screen;

    PlayerScreenFixture()
    {
        // Every outside address points at a closed loopback port.
        qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
        qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
        qputenv("VIREMO_XMLTV_URL", "http://127.0.0.1:9/guiatv.xml");
        // Must run before the instance() calls below, whose addresses go into both option sets.
        Preferences::resetInstance(dir.filePath(QStringLiteral("prefs.json")));
        AuthNotifier::Options a;
        a.secrets = secrets;
        a.preferences = &Preferences::instance();
        a.restoreOnStart = false;
        auth = std::make_unique<AuthNotifier>(a);
        options.auth = auth.get();
        options.secrets = secrets;
        options.preferences = &Preferences::instance();
        options.localPlaylistsDir = dir.filePath(QStringLiteral("iptv_playlists"));
        options.startLoading = false;
        iptv = std::make_unique<IptvNotifier>(options);
    }

    // Makes the notifier again with its guide read from this XMLTV address (before open()).
    void useXmltvGuide(const QUrl &xmltvUrl)
    {
        IptvEpgService::Options e;
        e.jsonGuideUrl = QUrl(QStringLiteral("http://127.0.0.1:9/epg/TV.json"));
        e.xmltvUrl = xmltvUrl;
        options.epg = std::make_shared<IptvEpgService>(e);
        // The assignment destroys the earlier notifier, and a screen already opened would be left
        // with a raw pointer to it.
        iptv = std::make_unique<IptvNotifier>(options);
    }

    ~PlayerScreenFixture()
    {
        // The screen was built on the notifier's raw pointer, so it goes first.
        screen.reset();
        iptv.reset();
    }

    IptvPlayerScreenState &open()
    {
        screen = std::make_unique<IptvPlayerScreenState>(iptv.get());
        return *screen;
    }

    // Replaces the whole channel list. Leaving out the second argument also clears a parsing flag
    // set earlier.
    void setChannels(const IptvChannelList &channels, bool parsing = false)
    {
        IptvState s = iptv->state();
        s.channels = channels;
        s.isParsing = parsing;
        iptv->publishForTesting(s);
    }

    void setParsing(bool parsing)
    {
        IptvState s = iptv->state();
        s.isParsing = parsing;
        iptv->publishForTesting(s);
    }

    void lock(const QStringList &categories, const QString &storedPin)
    {
        Preferences::instance().setStringList(PreferenceKeys::lockedCategories, categories);
        Preferences::instance().setString(PreferenceKeys::parentalPin, storedPin);
    }
};
