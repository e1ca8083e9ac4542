// A big list opened as the user opens it: the real root view, the lobby, Enter on the list's
// card, the list and the guide served on loopback by another thread. Prints key=value lines:
// the time from Enter on the card to the first channel rows drawn on the player screen, and
// the resident memory once the list and its guide are loaded, beside their targets and the
// figures measured before this benchmark's changes. Figures, never assertions.
#include "app_main.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "core/navigation/navigator.h"
#include "core/platform/embedded_web_player.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/secrets/in_memory_secret_store.h"
#include "core/secrets/secret_store.h"
#include "loopback_http_server.h"
#include "quick_test_helpers.h"
#include "test_helpers.h"

#include "generated_playlist.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

namespace {

// An M3U text shaped like the big IPTV lists, with guide ids (see generated_playlist.h).
QByteArray makeList(int count) { return generatedPlaylistText(count, true); }

// An XMLTV guide: `channels` channels of the list (ids c0.tv, c1.tv, …), half-hour programmes
// over `hours` hours from now.
QByteArray makeGuide(int channels, int hours)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    for (int c = 0; c < channels; ++c)
        xml += "<channel id=\"c" + QByteArray::number(c) + ".tv\"><display-name>Canal " + QByteArray::number(c) + "</display-name></channel>\n";
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int c = 0; c < channels; ++c)
        for (int h = 0; h < hours * 2; ++h) {
            const QByteArray from = start.addSecs(h * 1800).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            const QByteArray to = start.addSecs((h + 1) * 1800).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            xml += "<programme start=\"" + from + " +0000\" stop=\"" + to + " +0000\" channel=\"c" + QByteArray::number(c)
                   + ".tv\"><title>Programa " + QByteArray::number(h) + "</title><desc>Noticias y deportes de la jornada</desc></programme>\n";
        }
    return xml + "</tv>\n";
}

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    isolateUserDirs();
    qputenv("VIREMO_AUDIO_OUTPUT", "null");
    // The window as the app makes it: OpenGL (run under Xvfb for a real window), the web
    // engine's process set-up.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    EmbeddedWebPlayer::prepareProcess();
    QGuiApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int guideChannels = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2000;

    // The server answers from its own thread, as a separate server would.
    const QByteArray list = makeList(entries);
    const QByteArray guide = makeGuide(guideChannels, 24);
    QThread serverThread;
    QObject serverSide; // the server is made and deleted on its thread
    serverSide.moveToThread(&serverThread);
    serverThread.start();
    LoopbackHttpServer *server = nullptr;
    QMetaObject::invokeMethod(
        &serverSide,
        [&] {
            server = new LoopbackHttpServer([&](const LoopbackRequest &r) -> LoopbackResponse {
                if (r.path == "/big.m3u")
                    return {200, {{"Content-Type", "audio/x-mpegurl"}}, list};
                if (r.path == "/guiatv.xml")
                    return {200, {{"Content-Type", "application/xml"}}, guide};
                if (r.path.startsWith("/api/apps/iptv_player/device-playlists"))
                    return LoopbackResponse::json(200, "{\"success\":true,\"playlists\":[]}");
                return {404};
            });
        },
        Qt::BlockingQueuedConnection);
    const QString base = server->baseUrl();
    qputenv("VIREMO_PORTAL_URL", base.toUtf8());
    qputenv("VIREMO_DTT_BASE_URL", base.toUtf8());
    qputenv("VIREMO_XMLTV_URL", (base + "/guiatv.xml").toUtf8());
    SecretStore::setShared(std::make_shared<InMemorySecretStore>());
    const IptvPlaylistModel big{10, 0, "Lista Grande", base + "/big.m3u", QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
    Preferences::instance().setString("iptv_local_playlists", "[" + QString::fromUtf8(big.toJsonText()) + "]");

    std::printf("entries=%d\nguide_channels=%d\nlist_mb=%.1f\nguide_mb=%.1f\n", entries, guideChannels, list.size() / 1048576.0,
                guide.size() / 1048576.0);
    // Connected before the root view: runs before the screen is built.
    QElapsedTimer clock;
    double pushed = -1;
    QObject::connect(Navigator::navigatorKey(), &Navigator::pushRequested, [&] {
        if (pushed < 0 && clock.isValid())
            pushed = clock.nsecsElapsed() / 1e6;
    });
    QQuickView view;
    view.setColor(QColor(0xFF060606));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    AppMain::runRootView(&view);
    view.show();
    Navigator *nav = Navigator::navigatorKey();
    nav->push(QmlModules::lobbyScreen(), {{"fromMenu", true}, {"returnToPlayer", false}});
    QQuickItem *card = nullptr;
    if (!waitFor([&] { return (card = findItemByName(view.contentItem(), "playlistCard_10")) && card->isVisible(); }, 20000)) {
        std::fprintf(stderr, "the list's card never showed\n");
        return 1;
    }
    QQuickItem *body = findItemByName(card, "cardBody");
    body->forceActiveFocus();
    waitFor([&] { return iptvProvider().state().epgVersion > 0; }, 60000); // the guide loads at start
    std::printf("rss_lobby_mb=%.1f\n", residentMb());

    // Enter on the card; done when a frame has been drawn with the player screen's first row.
    bool rowShown = false, drawn = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { drawn = rowShown; });
    // Where the time goes: the list published (download, the overlay's hold and the parse),
    // the player screen asked for, and the first row built.
    double published = -1, rowBuilt = -1;
    double publishDone = -1;
    QObject::connect(&iptvProvider(), &IptvNotifier::stateChanged, &view, [&](const IptvState &st) {
        if (published < 0 && clock.isValid() && !st.isParsing && !st.channels.isEmpty()) {
            published = clock.nsecsElapsed() / 1e6;
            QMetaObject::invokeMethod(&view, [&] { publishDone = clock.nsecsElapsed() / 1e6; }, Qt::QueuedConnection);
        }
    });
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    QCoreApplication::sendEvent(&view, &release);
    const bool ok = waitFor([&] {
        if (!rowShown) {
            QQuickItem *row = findItemByName(view.contentItem(), "channelRow_0");
            rowShown = row && row->isVisible() && !iptvProvider().state().isParsing;
            if (rowShown) {
                rowBuilt = clock.nsecsElapsed() / 1e6;
                view.update();
            }
        }
        return drawn;
    }, 60000);
    const double firstRows = clock.nsecsElapsed() / 1e6;
    if (!ok) {
        std::fprintf(stderr, "the player screen's rows never showed\n");
        return 1;
    }
    std::printf("channels=%lld\n", qlonglong(iptvProvider().state().channels.size()));
    std::printf("card_to_list_published_ms=%.0f\ncard_to_publish_handled_ms=%.0f\ncard_to_player_pushed_ms=%.0f\n"
                "card_to_first_row_built_ms=%.0f\n", published, publishDone, pushed, rowBuilt);
    // "before": this benchmark under Xvfb (software OpenGL) before the list was read and indexed
    // while the loading overlay shows.
    std::printf("card_to_first_rows_ms=%.0f\ncard_to_first_rows_target_ms=1300\ncard_to_first_rows_before_ms=2150\n", firstRows);

    // Settle: the screen's deferred work and the views' first frames.
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 1500; }, 5000);
    std::printf("rss_list_and_guide_mb=%.1f\nrss_target_mb=250\nrss_before_mb=325\n", residentMb());

    QMetaObject::invokeMethod(&serverSide, [&] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
