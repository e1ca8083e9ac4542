#pragma once
// Addresses of the outside services the app talks to. Each has a default and
// can be pointed elsewhere by an environment variable (tests point them at
// loopback servers they start themselves).
#include <QString>
#include <QStringList>

namespace AppConfig {

QString portalBaseUrl();        // VIREMO_PORTAL_URL
QString dttBaseUrl();           // VIREMO_DTT_BASE_URL: scheme and host of the public DTT list provider
QString dttDomain();            // the DTT provider's host, tested by "is this a DTT list"
QString dttTvListUrl();         // dttBaseUrl + "/lists/tv.m3u"
QString dttRadioListUrl();      // dttBaseUrl + "/lists/radio.m3u"
QString jsonGuideUrl();         // dttBaseUrl + "/epg/TV.json"
QString xmltvUrl();             // VIREMO_XMLTV_URL: the "guiatv.xml" fallback guide
QString extraChannelUrl();      // VIREMO_EXTRA_CHANNEL_URL: the built-in extra channel (carries a token; never log it)
QString extraChannelLogo();     // VIREMO_EXTRA_CHANNEL_LOGO
QString speedTestBaseUrl();      // VIREMO_SPEEDTEST_URL: the speed test's download host ("/__down?bytes=N" sends N bytes)
QString legacyListHost();       // VIREMO_LEGACY_LIST_HOST: host of the old public list collection removed at load
QString videoServiceDomain();   // main domain of the video service ("youtube.com")
QString videoServiceShortDomain(); // its short-link domain ("youtu.be")
QString appVersion();           // "1.0.1"

} // namespace AppConfig
