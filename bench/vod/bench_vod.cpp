// How fast the videoclub derives its views on a huge on-demand list. Prints key=value lines:
// times in milliseconds (median and worst of several runs). Fails when a step derived nothing.
#include "bench_timing.h"
#include "apps/iptv_player/parsing/m3u_parser.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "idle_notifiers.h"
#include "apps/iptv_player/screens/iptv_player_screen_state.h"
#include "apps/iptv_player/screens/player/vod/series_grouping.h"
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/preferences.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// 60% films in ~800 categories, 40% episodes of ~4,000 series written with the four marker
// forms, as M3U text read by the app's own parser.
IptvChannelList generate(int count, QStringList *filmUrls)
{
    const int films = count * 6 / 10;
    // The lower bound of 1 matters for lists under 25 entries, where the division gives 0 and the
    // remainder taken below would divide by zero.
    const int seriesCount = std::max(1, count / 25);
    const int filmCategories = std::max(1, count / 125);
    // A fixed seed gives the same list on each run, so figures of different runs can be compared.
    QRandomGenerator rng(7);
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < count; ++i) {
        QString name;
        QString group;
        QString url;
        if (i < films) {
            name = QStringLiteral("Película %1 (%2)").arg(i).arg(1950 + int(rng.bounded(70)));
            group = QStringLiteral("Cine %1").arg(rng.bounded(filmCategories));
            // The row number makes each address unique, so a saved resume address belongs to a
            // single row.
            url = QStringLiteral("http://127.0.0.1:9/movie/u/p/%1.mp4").arg(i);
            filmUrls->append(url);
        } else {
            // Episodes are dealt round the series, one each per pass; the pass picks the season,
            // and three passes raise the episode number. With 100,000 entries there are 4,000
            // series: e = 4001 gives series 1, season 2, episode 1, and each series ends up with
            // 10 episodes.
            const int e = i - films;
            const int s = e % seriesCount;
            const int season = 1 + (e / seriesCount) % 3;
            const int episode = 1 + e / (seriesCount * 3);
            const QString base = QStringLiteral("Serie %1").arg(s);
            // When the number of series is a multiple of 4, as with the default 4,000, a series
            // keeps one marker form throughout; otherwise its episodes mix the forms.
            switch (e % 4) {
            case 0: name = QStringLiteral("%1 S%2E%3 Capítulo").arg(base).arg(season, 2, 10, QLatin1Char('0')).arg(episode, 2, 10, QLatin1Char('0')); break;
            case 1: name = QStringLiteral("%1 %2x%3").arg(base).arg(season).arg(episode); break;
            case 2: name = QStringLiteral("%1 - T%2 CAP %3").arg(base).arg(season).arg(episode); break;
            default: name = QStringLiteral("%1 TEMPORADA %2 CAPITULO %3 Final").arg(base).arg(season).arg(episode); break;
            }
            // Derived from the series and not from the episode, so all episodes of a series share
            // one group.
            group = QStringLiteral("Series %1").arg(s % 60);
            url = QStringLiteral("http://127.0.0.1:9/series/u/p/%1.mkv").arg(i);
        }
        text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + name.toUtf8() + "\n" + url.toUtf8() + "\n";
    }
    return M3uParser::_parseM3UStatic(text, QStringList(), std::nullopt).channels;
}

} // namespace

int main(int argc, char **argv)
{
    isolateUserDirs();
    // Both variables are set before the application and the notifiers exist, so code that reads
    // them while being built already finds the loopback address.
    qputenv("VIREMO_PORTAL_URL", "http://127.0.0.1:9");
    qputenv("VIREMO_DTT_BASE_URL", "http://127.0.0.1:9");
    QGuiApplication app(argc, argv);
    // An argument that is not a number reads as 0 and gives an empty list.
    const int entries = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    // Declared after the temporary folder, so it is destroyed before that folder is removed.
    IdleNotifiers notifiers(dir);
    IptvNotifier &iptv = notifiers.iptv;

    QStringList filmUrls;
    const IptvChannelList channels = generate(entries, &filmUrls);
    std::printf("entries=%d\n", entries);
    // The goals the figures below are read against.
    std::printf("goal_first_grouping_ms=100\ngoal_rebuild_and_keystroke_ms=16\ngoal_continue_1000_lookups_ms=2\n"
                "goal_first_catalogue_frame_ms=100\npool_threads=%d\n",
                QThreadPool::globalInstance()->maxThreadCount());

    // The grouping alone, on every series row of the list.
    QVector<int> seriesRows;
    for (int i = 0; i < channels.size(); ++i)
        if (channels.typeAt(i) == IptvChannelModel::kTypeSeries)
            seriesRows.append(i);
    QList<GroupedSeries> grouped;
    using BenchChecks::count;
    using BenchChecks::figure;
    std::printf("grouping_one_thread_ms=%.3f\n",
                figure("grouping_one_thread_ms", timeMs([&] { grouped = SeriesGrouping::group(channels, seriesRows, false); })));
    // This second run overwrites the result of the first, so the series counted below are those of
    // the default call.
    std::printf("grouping_ms=%.3f\n", figure("grouping_ms", timeMs([&] { grouped = SeriesGrouping::group(channels, seriesRows); })));
    std::printf("series=%lld\nepisodes=%lld\n", count("series", grouped.size()), count("episodes", seriesRows.size()));

    // Resume points: 1,000 among 5,000 keys.
    Preferences &prefs = Preferences::instance();
    // Unrelated keys, so that loading the progress has to find the resume points among other
    // settings.
    for (int i = 0; i < 4000; ++i)
        prefs.setString(QStringLiteral("other_key_%1").arg(i), QStringLiteral("x"));
    // The stride of 37 spreads the points over the films: row 0, 37, 74 and so on. With 60,000
    // films the last is 36,963, so there is no wrap and all 1,000 are distinct; a short list can
    // hit a film twice and keep fewer points. The emptiness test also guards the remainder.
    for (int i = 0; i < 1000 && !filmUrls.isEmpty(); ++i)
        prefs.setInt(VodProgress::kKeyPrefix + filmUrls.at((i * 37) % filmUrls.size()), 60 + i);

    IptvPlayerScreenState screen(&iptv);
    // Works on a copy of the current state in which only the channels are replaced. The progress
    // is loaded last, once the keys are written and the list is published.
    IptvState s = iptv.state();
    s.channels = channels;
    iptv.publishForTesting(s);
    screen.videoclub()->_loadVodProgress();

    // "Series" with "Inicio": the first derivation groups the whole mode.
    screen.liveList()->setCurrentMode(IptvPlayerScreenState::kModeSeries);
    // The first grouping of a long list runs on a worker: the UI thread's share, then the time
    // until the grid lists the series.
    QElapsedTimer ready;
    ready.start();
    std::printf("first_series_view_ms=%.3f\n",
                figure("first_series_view_ms", timeMs([&] { screen.liveList()->setSearchText(QStringLiteral("s")); })));
    // The figures below assume a finished grouping; going on without it would time the views while
    // the worker is still busy.
    if (!BenchChecks::expect(waitUntil([&] { return !screen.videoclub()->isGroupingSeries(); }, 120000),
                             "the series grouping on the worker finished"))
        return BenchChecks::exitCode();
    std::printf("first_series_ready_on_worker_ms=%.3f\n", ready.nsecsElapsed() / 1e6);
    // Drops the "s" filter, so the rebuilds run on the whole mode.
    screen.liveList()->setSearchText(QString());
    Stats rebuild;
    for (int i = 0; i < 30; ++i)
        rebuild.add(timeMs([&] { screen.rebuild(); }));
    print("series_unchanged_rebuild", rebuild);
    Stats keystroke;
    // Types up to "serie 123" and deletes back to nothing, so both narrowing and widening are
    // timed: 13 texts in 3 rounds, 39 samples. Neighbouring texts differ, also across rounds, and
    // the empty end leaves the grid unfiltered for the count below.
    const QStringList typing{"s", "se", "ser", "seri", "serie", "serie ", "serie 1", "serie 12", "serie 123", "serie 12", "serie 1", "serie", ""};
    for (int round = 0; round < 3; ++round)
        for (const QString &q : typing)
            keystroke.add(timeMs([&] { screen.liveList()->setSearchText(q); }));
    print("series_keystroke", keystroke);
    std::printf("series_shown=%lld\n", count("series_shown", screen.videoclub()->seriesGrid()->count()));

    // "Movies" with "Inicio": the catalogue's rows and the continue row.
    Stats home;
    for (int round = 0; round < 5; ++round) {
        // Goes back to the series outside the timer, so that each timed call is a real change of
        // mode.
        screen.liveList()->setCurrentMode(IptvPlayerScreenState::kModeSeries);
        home.add(timeMs([&] { screen.liveList()->setCurrentMode(IptvPlayerScreenState::kModeMovies); }));
    }
    print("home_catalogue_mode_change", home);
    std::printf("catalogue_rows=%lld\ncontinue_cards=%lld\n", count("catalogue_rows", screen.videoclub()->catalogueRows()->count()),
                count("continue_cards", screen.videoclub()->continueWatching()->count()));
    const auto index = screen.liveList()->shownModel()->channelIndex();
    Stats rows;
    // Times the building of the category rows alone, without the mode change around it; the rows
    // are thrown away.
    for (int i = 0; i < 5; ++i)
        rows.add(timeMs([&] { CatalogueRowsModel::categoryRows(*index, *index->typeView(IptvPlayerScreenState::kModeMovies).all); }));
    print("catalogue_rows_build", rows);
    Stats lookups;
    VodProgress progress;
    std::printf("progress_load_ms=%.3f\n", figure("progress_load_ms", timeMs([&] { progress = VodProgress::load(prefs); })));
    count("resume_points", progress.entries().size(), 1000);
    // The first row of each saved address: one pass over the list's bytes (a hash of every
    // address took 68-690 ms on the interface's thread before).
    QHash<QString, int> byUrl;
    // The 68 is fixed text for comparison, not measured here. The map filled inside the timed call
    // is used again below.
    std::printf("resume_rows_lookup_ms=%.3f\nresume_rows_lookup_before_ms=68\n",
                figure("resume_rows_lookup_ms", timeMs([&] { byUrl = channels.firstRowsOfStreamUrls(progress.streamUrls()); })));
    count("resume_rows_found", byUrl.size());
    // Progress and row map are ready by now, so these runs time only the making of the cards.
    for (int i = 0; i < 10; ++i)
        lookups.add(timeMs([&] { VideoclubController::continueCards(progress, channels, byUrl, IptvPlayerScreenState::kModeMovies); }));
    print("continue_1000_lookups", lookups);
    return BenchChecks::exitCode();
}
