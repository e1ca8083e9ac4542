#pragma once
// What the window journeys start from: the portal with no lists of the account's own, and a
// private list "Mi Lista" served by the test's media server that the app finds saved (the
// lobby's first card). Needs the screen tests' folders on the include path, as every journey has.
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "guide_xmltv.h"
#include "real_window_app.h"
#include "screen_media_server.h"

#include <QJsonObject>

// The preferences of a user who saved the private list "Mi Lista" at `url`.
inline QJsonObject savedPrivateList(const QString &url)
{
    const IptvPlaylistModel mine{10, 0, "Mi Lista", url, QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
    return {{"iptv_local_playlists", "[" + QString::fromUtf8(mine.toJsonText()) + "]"}};
}

// Two channels with a guide ("Uno" and "Dos" in "Cultura") and a film ("Pelicula Prueba" in
// "Cine Accion"), all on one HLS stream, served as the saved private list; then the app started
// against `media`. False at the first step that failed.
inline bool startOnTwoChannelsAndAFilm(ScreenMediaServer &media, RealWindowApp &app)
{
    if (!media.ok() || !media.makeHls(QStringLiteral("uno"), 120))
        return false;
    const QByteArray base = media.base().toUtf8();
    media.setText("/api/apps/iptv_player/device-playlists", "{\"success\":true,\"playlists\":[]}");
    media.setText("/mine.m3u", "#EXTM3U\n"
                               "#EXTINF:-1 tvg-id=\"g0\" group-title=\"Cultura\",Uno\n" + base + "/live/uno.m3u8\n"
                               "#EXTINF:-1 tvg-id=\"g1\" group-title=\"Cultura\",Dos\n" + base + "/live/uno.m3u8?dos\n"
                               "#EXTINF:-1 group-title=\"Cine Accion\",Pelicula Prueba\n" + base + "/live/uno.m3u8?film\n");
    media.setText("/guiatv.xml", guideXmltv({QStringLiteral("Uno"), QStringLiteral("Dos")}, QDateTime::currentDateTime()));
    return app.writePreferences(savedPrivateList(media.base() + "/mine.m3u")) && app.start(media.base());
}
