// How fast the player screen derives its view on a huge list. Prints key=value lines:
// times in milliseconds (median and worst of several runs) for a mode change, a category
// change, each search keystroke and a 1 s tick, and the time from publishing a newly
// selected list to the first channel rows drawn in the real views. Fails when the screen
// derived nothing from the list.
#include "bench_timing.h"
#include "generated_playlist.h"
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "idle_notifiers.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/preferences.h"
#include "core/qml_modules.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char *kScene = R"QML(
import QtQuick
import Viremo.Player
Item {
    width: 1280; height: 720
    required property var screenState
    CategorySidebar { id: sidebar; screenState: parent.screenState; height: parent.height }
    ChannelList { objectName: "list"; screenState: parent.screenState; x: sidebar.width; width: 330; height: parent.height }
}
)QML";

} // namespace

int main(int argc, char **argv)
{
    isolateUserDirs();
    qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    IdleNotifiers notifiers(dir);
    IptvNotifier &iptv = notifiers.iptv;

    IptvPlayerScreenState screen(&iptv);
    const bool withViews = qEnvironmentVariableIsEmpty("BENCH_NO_VIEWS");
    std::printf("views=%d\n", withViews ? 1 : 0);
    QQuickView view;
    QmlModules::addImportPath(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("screenState"), QVariant::fromValue<QObject *>(&screen)}}));
    if (!root) {
        std::fprintf(stderr, "scene failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (withViews) {
        root->setParentItem(view.contentItem());
        view.show();
        view.grabWindow();
    } else {
        delete root;
        root = nullptr;
    }

    const IptvChannelList channels = generatedPlaylist(entries);
    std::printf("entries=%d\n", entries);
    // The screen's own share of a new list: lower-cased names, per-type rows and categories.
    std::printf("index_build_ms=%.3f\n", timeMs([&] { PlayerScreenChannelIndex index(channels); }));

    // A list is selected: the notifier publishes its channels; the screen derives, the views
    // draw their first rows.
    double derive = 0;
    const double firstList = timeMs([&] {
        derive = timeMs([&] {
            IptvState s = iptv.state();
            s.channels = channels;
            iptv.publishForTesting(s);
        });
        QCoreApplication::processEvents();
        if (withViews)
            view.grabWindow();
    });
    std::printf("first_list_derive_ms=%.3f\nfirst_list_shown_ms=%.3f\n", BenchChecks::figure("first_list_derive_ms", derive),
                BenchChecks::figure("first_list_shown_ms", firstList));
    std::printf("live_categories=%lld\nlive_shown=%lld\n", BenchChecks::count("live_categories", screen.liveList()->categories().size()),
                BenchChecks::count("live_shown", screen.liveList()->shownCount()));

    const int resetsBefore = screen.liveList()->shownModel()->replaceCount();
    Stats tick;
    for (int i = 0; i < 50; ++i)
        tick.add(timeMs([&] { screen.rebuild(); }));
    print("tick_rebuild", tick);
    std::printf("tick_model_resets=%d\n", screen.liveList()->shownModel()->replaceCount() - resetsBefore);

    Stats mode;
    const QStringList modes{IptvPlayerScreenState::kModeRadios, IptvPlayerScreenState::kModeMovies, IptvPlayerScreenState::kModeSeries,
                            IptvPlayerScreenState::kModeFavorites, IptvPlayerScreenState::kModeLive};
    for (int round = 0; round < 4; ++round)
        for (const QString &m : modes)
            mode.add(timeMs([&] { screen.liveList()->setCurrentMode(m); }));
    print("mode_change", mode);

    Stats category;
    const QStringList cats = screen.liveList()->categories();
    for (int i = 0; i < 40 && !cats.isEmpty(); ++i) {
        const QString c = cats[(i * 7) % cats.size()];
        category.add(timeMs([&] { screen.liveList()->chooseCategory(c, false); }));
    }
    print("category_change", category);

    Stats keystroke;
    const QStringList typing{"c", "ca", "can", "cana", "canal", "canal ", "canal n", "canal ne", "canal new", "canal ne", "canal n",
                             "canal", "", "9", "99", "999", "99", "9", "", "hd 1", "hd 12", "hd 123"};
    Stats firstKey; // a first letter scans every entry of the mode; later ones narrow
    for (int round = 0; round < 3; ++round)
        for (const QString &q : typing) {
            const double ms = timeMs([&] { screen.liveList()->setSearchText(q); });
            keystroke.add(ms);
            if (q.size() == 1)
                firstKey.add(ms);
        }
    print("search_keystroke", keystroke);
    print("search_first_letter", firstKey);

    // The same keystrokes with the views drawing each result.
    if (!withViews)
        return BenchChecks::exitCode();
    Stats drawn;
    for (const QString &q : typing)
        drawn.add(timeMs([&] {
            screen.liveList()->setSearchText(q);
            QCoreApplication::processEvents();
            view.grabWindow();
        }));
    print("search_keystroke_drawn", drawn);

    delete root;
    return BenchChecks::exitCode();
}
