// A big list opened as the user opens it: the real root view, the lobby, Enter on the list's
// card, the list and the guide served on loopback by a child process. Prints key=value lines:
// the time from Enter on the card to the first channel rows drawn on the player screen, and
// the resident memory once the list and its guide are loaded, beside their targets and the
// figures measured before this benchmark's changes. Figures, never assertions on them; a step
// that never happened (no guide, no list, no rows) fails the run.
#include "bench_checks.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "media/mpv/mpv_library.h"
#include "quick_test_helpers.h"
#include "served_list_window.h"

#include "generated_playlist.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

using ServedListWindow::waitFor;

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

// Resident memory of the mapped files whose path contains one of `parts` (their code and data).
double residentOfFilesMb(const QList<QByteArray> &parts)
{
    QFile f(QStringLiteral("/proc/self/smaps"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    double kb = 0;
    bool counted = false;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (!line.isEmpty() && std::isxdigit(uchar(line[0])) && line.contains('-')) {
            counted = std::any_of(parts.begin(), parts.end(), [&](const QByteArray &p) { return line.contains(p); });
        } else if (counted && line.startsWith("Rss:")) {
            kb += line.mid(4).trimmed().split(' ').first().toDouble();
        }
    }
    return kb / 1024.0;
}

const QString kListFile = QStringLiteral("big.m3u");

} // namespace

int main(int argc, char **argv)
{
    if (ServedListWindow::isServerCall(argc, argv))
        return ServedListWindow::serve(argc, argv);
    ServedListWindow::prepareProcess();
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    const int guideChannels = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2000;

    // The list and the guide, written for the server and not kept here.
    QTemporaryDir served;
    {
        const QByteArray list = makeList(entries);
        const QByteArray guide = makeGuide(guideChannels, 24);
        if (!ServedListWindow::writeServedFiles(served, kListFile, list, guide))
            return 1;
        std::printf("entries=%d\nguide_channels=%d\nlist_mb=%.1f\nguide_mb=%.1f\n", entries, guideChannels,
                    list.size() / 1048576.0, guide.size() / 1048576.0);
    }
    QGuiApplication app(argc, argv);
    QProcess serverProcess;
    if (!ServedListWindow::startServerForApp(serverProcess, served, kListFile, QStringLiteral("Lista Grande")))
        return 1;

    // Connected before the root view: runs before the screen is built.
    QElapsedTimer clock;
    double pushed = -1;
    QObject::connect(Navigator::navigatorKey(), &Navigator::pushRequested, [&] {
        if (pushed < 0 && clock.isValid())
            pushed = clock.nsecsElapsed() / 1e6;
    });
    QQuickView view;
    ServedListWindow::showLobby(view);
    QQuickItem *card = nullptr;
    if (!waitFor([&] { return (card = findItemByName(view.contentItem(), "playlistCard_10")) && card->isVisible(); }, 20000)) {
        std::fprintf(stderr, "the list's card never showed\n");
        return 1;
    }
    QQuickItem *body = findItemByName(card, "cardBody");
    body->forceActiveFocus();
    // The guide loads at start.
    if (!BenchChecks::expect(waitFor([&] { return iptvProvider().state().epgVersion > 0; }, 60000), "the guide loaded"))
        return BenchChecks::exitCode();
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
    ServedListWindow::pressReturn(&view);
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
    std::printf("channels=%lld\n", BenchChecks::count("channels", iptvProvider().state().channels.size()));
    std::printf("card_to_list_published_ms=%.0f\ncard_to_publish_handled_ms=%.0f\ncard_to_player_pushed_ms=%.0f\n"
                "card_to_first_row_built_ms=%.0f\n", BenchChecks::figure("card_to_list_published_ms", published),
                BenchChecks::figure("card_to_publish_handled_ms", publishDone), BenchChecks::figure("card_to_player_pushed_ms", pushed),
                BenchChecks::figure("card_to_first_row_built_ms", rowBuilt));
    // "before": this benchmark under Xvfb (software OpenGL) before the list was read and indexed
    // while the loading overlay shows.
    std::printf("card_to_first_rows_ms=%.0f\ncard_to_first_rows_target_ms=1300\ncard_to_first_rows_before_ms=2150\n", firstRows);

    // Settle: the screen's deferred work and the views' first frames.
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > 1500; }, 5000);
    // "before": at the start of this work, measured with the server's copies of the list and the
    // guide (33 MB) inside this process. Software OpenGL's share is the driver's code only (its
    // buffers and compiled shaders are in the rest).
    std::printf("rss_list_and_guide_mb=%.1f\nrss_target_mb=250\nrss_before_mb=335\n", residentMb());
    std::printf("rss_software_gl_code_mb=%.1f\nmedia_engine_loaded=%d\n",
                residentOfFilesMb({"/libLLVM", "/swrast_dri", "/libGLX_mesa", "/libglapi"}), MpvLibrary::isLoaded() ? 1 : 0);

    ServedListWindow::stopServer(serverProcess);
    return BenchChecks::exitCode();
}
