/*
 * Supplies the service addresses and fixed names the app uses, many of them replaceable through an
 * environment variable. envOr() chooses between variable and default, and trimSlash() cleans base
 * addresses so that paths starting with a slash can be appended. Nothing is stored: a variable is
 * read again on each call.
 */
#include "core/app_config.h"

#include <QUrl>

namespace {
QString envOr(const char *name, const QString &fallback)
{
    // qgetenv gives an empty array for an unset variable and for an empty one, so setting a
    // variable to nothing selects the default.
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromUtf8(v);
}
QString trimSlash(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
} // namespace

namespace AppConfig {

QString portalBaseUrl() { return trimSlash(envOr("VIREMO_PORTAL_URL", QStringLiteral("https://portal.viremo.tv"))); }
QString dttBaseUrl() { return trimSlash(envOr("VIREMO_DTT_BASE_URL", QStringLiteral("https://www.tdtchannels.com"))); }
QString dttDomain()
{
    const QUrl u(dttBaseUrl());
    const QString host = u.host();
    // Text without a scheme, such as a bare host name, parses as a path and has no host; the whole
    // base text is used then.
    if (host.isEmpty())
        return dttBaseUrl();
    // The playlists are tested with "contains": include the port when one is set so that
    // loopback test servers on different ports are told apart.
    return u.port() > 0 ? host + QLatin1Char(':') + QString::number(u.port()) : host;
}
QString dttTvListUrl() { return dttBaseUrl() + QStringLiteral("/lists/tv.m3u"); }
QString dttRadioListUrl() { return dttBaseUrl() + QStringLiteral("/lists/radio.m3u"); }
QString jsonGuideUrl() { return dttBaseUrl() + QStringLiteral("/epg/TV.json"); }
// A complete file address, so it is not trimmed, and it does not follow VIREMO_DTT_BASE_URL as the
// lists and the JSON guide do.
QString xmltvUrl() { return envOr("VIREMO_XMLTV_URL", QStringLiteral("https://www.tdtchannels.com/epg/guiatv.xml")); }
QString extraChannelUrl()
{
    return envOr("VIREMO_EXTRA_CHANNEL_URL", QStringLiteral("https://apuntmedia.akamaized.net/hls/live/2034262/apuntlive/playlist.m3u8"));
}
QString extraChannelLogo()
{
    return envOr("VIREMO_EXTRA_CHANNEL_LOGO", QStringLiteral("https://www.apuntmedia.es/assets/logo-apunt.png"));
}
QString speedTestBaseUrl() { return trimSlash(envOr("VIREMO_SPEEDTEST_URL", QStringLiteral("https://speed.cloudflare.com"))); }
QString legacyListHost() { return trimSlash(envOr("VIREMO_LEGACY_LIST_HOST", QStringLiteral("https://iptv-org.github.io"))); }
QString videoServiceDomain() { return QStringLiteral("youtube.com"); }
QString videoServiceShortDomain() { return QStringLiteral("youtu.be"); }
// VIREMO_VERSION has to be a macro that expands to a string literal, since QStringLiteral takes
// nothing else.
QString appVersion() { return QStringLiteral(VIREMO_VERSION); }

} // namespace AppConfig
