#pragma once
// What the screen benchmarks drive by hand: preferences in a folder of their own, a signed-out
// account and a list provider that loads nothing by itself (lists are published by the
// benchmark), with the guide service given, if any.
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "core/preferences.h"
#include "core/secrets/in_memory_secret_store.h"
#include "providers/auth_notifier.h"

#include <QTemporaryDir>
#include <memory>

struct IdleNotifiers
{
    explicit IdleNotifiers(const QTemporaryDir &dir, std::shared_ptr<IptvEpgService> epg = nullptr)
        : secrets(freshStore(dir)), auth(authOptions(secrets)), iptv(iptvOptions(dir, secrets, &auth, std::move(epg)))
    {
    }

    std::shared_ptr<InMemorySecretStore> secrets;
    AuthNotifier auth;
    IptvNotifier iptv;

private:
    // The preferences are reset first: both notifiers read them as they are made.
    static std::shared_ptr<InMemorySecretStore> freshStore(const QTemporaryDir &dir)
    {
        Preferences::resetInstance(dir.filePath(QStringLiteral("prefs.json")));
        return std::make_shared<InMemorySecretStore>();
    }
    static AuthNotifier::Options authOptions(const std::shared_ptr<InMemorySecretStore> &secrets)
    {
        AuthNotifier::Options a;
        a.secrets = secrets;
        a.preferences = &Preferences::instance();
        a.restoreOnStart = false;
        return a;
    }
    static IptvNotifier::Options iptvOptions(const QTemporaryDir &dir, const std::shared_ptr<InMemorySecretStore> &secrets,
                                             AuthNotifier *auth, std::shared_ptr<IptvEpgService> epg)
    {
        IptvNotifier::Options o;
        o.auth = auth;
        o.secrets = secrets;
        o.preferences = &Preferences::instance();
        o.localPlaylistsDir = dir.filePath(QStringLiteral("lists"));
        o.startLoading = false;
        o.epg = std::move(epg); // null: the service on the configured addresses
        return o;
    }
};
