#pragma once
// What the window benchmarks on a list share: the process set up as the app sets it up, a list
// and a guide served on loopback by a child process of the benchmark itself (so that the
// server's copies count neither in the app's memory nor in its stalls), the app pointed at them
// with the list saved as a private one, the real root view on the lobby, and keys sent to it.
// The benchmark's main() starts with `if (ServedListWindow::isServerCall(argc, argv))`.
#include "app_main.h"
#include "apps/iptv_player/models/iptv_playlist_model.h"
#include "core/navigation/navigator.h"
#include "core/platform/embedded_web_player.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "core/secrets/in_memory_secret_store.h"
#include "core/secrets/secret_store.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickView>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

namespace ServedListWindow {

// The guide's file, served at /guiatv.xml.
inline const QString kGuideFile = QStringLiteral("guiatv.xml");

// A user folder of its own, no sound card, OpenGL (run under Xvfb for a real window) and the
// web engine's process set-up. Call before the application object exists.
inline void prepareProcess()
{
    isolateUserDirs();
    qputenv("VIREMO_AUDIO_OUTPUT", "null");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    EmbeddedWebPlayer::prepareProcess();
}

// Runs the event loop in short slices until `done` holds; false after `timeoutMs`.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs)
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

// Whether this run is the server child: `<program> --serve <dir> <list file>`.
inline bool isServerCall(int argc, char **argv) { return argc > 3 && qstrcmp(argv[1], "--serve") == 0; }

// The server child: serves the list and the guide of `dir` (with no device lists on the
// portal) and prints its address. Ends with its parent: stdin closes when the benchmark exits.
inline int serve(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString listFile = QString::fromLocal8Bit(argv[3]);
    auto read = [&](const QString &name) {
        QFile f(dir + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray list = read(listFile), guide = read(kGuideFile);
    const QString listPath = QLatin1Char('/') + listFile, guidePath = QLatin1Char('/') + kGuideFile;
    LoopbackHttpServer server([&](const LoopbackRequest &r) -> LoopbackResponse {
        if (r.path == listPath)
            return {200, {{"Content-Type", "audio/x-mpegurl"}}, list};
        if (r.path == guidePath)
            return {200, {{"Content-Type", "application/xml"}}, guide};
        if (r.path.startsWith("/api/apps/iptv_player/device-playlists"))
            return LoopbackResponse::json(200, "{\"success\":true,\"playlists\":[]}");
        return {404};
    });
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    QSocketNotifier parentGone(0, QSocketNotifier::Read);
    QObject::connect(&parentGone, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    return app.exec();
}

// The list (as `listFile`) and the guide written into `dir` for the server; false, said on
// stderr, when they cannot be.
inline bool writeServedFiles(const QTemporaryDir &dir, const QString &listFile, const QByteArray &list, const QByteArray &guide)
{
    QFile l(dir.filePath(listFile)), g(dir.filePath(kGuideFile));
    if (!l.open(QIODevice::WriteOnly) || l.write(list) != list.size() || !g.open(QIODevice::WriteOnly)
        || g.write(guide) != guide.size()) {
        std::fprintf(stderr, "cannot write the served files\n");
        return false;
    }
    return true;
}

// This program started again as the server of `dir`, and the app pointed at it: its portal and
// guide there, its `listFile` saved as the private list `listName` (id 10: the lobby's card
// "playlistCard_10"). False, said on stderr, when the server did not start.
inline bool startServerForApp(QProcess &server, const QTemporaryDir &dir, const QString &listFile, const QString &listName)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), dir.path(), listFile});
    if (!server.waitForReadyRead(30000)) {
        std::fprintf(stderr, "the server did not start\n");
        return false;
    }
    const QString base = QString::fromUtf8(server.readLine().trimmed());
    qputenv("VIREMO_PORTAL_URL", base.toUtf8());
    qputenv("VIREMO_DTT_BASE_URL", base.toUtf8());
    qputenv("VIREMO_XMLTV_URL", (base + "/" + kGuideFile).toUtf8());
    SecretStore::setShared(std::make_shared<InMemorySecretStore>());
    const IptvPlaylistModel list{10, 0, listName, base + "/" + listFile, QDateTime(QDate(2024, 1, 1), QTime(9, 0))};
    Preferences::instance().setString("iptv_local_playlists", "[" + QString::fromUtf8(list.toJsonText()) + "]");
    return true;
}

// The real root view at 1280x720, shown, with the lobby pushed as from the menu.
inline void showLobby(QQuickView &view)
{
    view.setColor(QColor(0xFF060606));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    AppMain::runRootView(&view);
    view.show();
    Navigator::navigatorKey()->push(QmlModules::lobbyScreen(), {{"fromMenu", true}, {"returnToPlayer", false}});
}

// Return pressed and released on the window.
inline void pressReturn(QQuickWindow *window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

// The server child told to end (its stdin closed), killed if it lingers.
inline void stopServer(QProcess &server)
{
    server.closeWriteChannel();
    if (!server.waitForFinished(5000))
        server.kill();
}

} // namespace ServedListWindow
