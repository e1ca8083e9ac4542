// What over-long texts from a list and a guide cost the window: the real root view, the guide
// loaded at start, the lobby, Enter on the list's card, the channel rows drawn, then Enter on the
// first row and its programme shown in the player area, then another channel and the first one
// again (the screens built, the media engine loaded). The list and the guide are served on
// loopback by a child process (their served copies do not count here).
//   bench_long_texts ordinary|hostile [name characters] [title bytes] [description bytes]
// "hostile": the first entry's name is `name characters` long (default 20,000,000), and its
// current programme has a title of `title bytes` and a description of `description bytes` (default:
// both 5 MiB);
// "ordinary": the same list and guide with ordinary texts. Prints key=value lines: the event
// loop's worst stall in each phase and overall, and the process's peak resident memory (run.sh
// compares the two kinds). Figures, never assertions on them; a step that never happened fails
// the run.
#include "bench_checks.h"
#include "apps/iptv_player/providers/iptv_notifier.h"
#include "apps/iptv_player/providers/iptv_provider.h"
#include "process_status.h"
#include "quick_test_helpers.h"
#include "served_list_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using ServedListWindow::pressReturn;
using ServedListWindow::waitFor;

constexpr int kEntries = 2000;
const QString kListFile = QStringLiteral("list.m3u");

// One group, so that the first entry is the first row shown. Entry 0's name is `firstName`.
QByteArray makeList(const QByteArray &firstName)
{
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < kEntries; ++i)
        text += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + ".tv\" group-title=\"Noticias\","
                + (i == 0 ? firstName : "Canal " + QByteArray::number(i)) + "\nhttp://127.0.0.1:9/live/" + QByteArray::number(i)
                + ".ts\n";
    return text;
}

// Half-hour programmes over a day from an hour ago for the first 50 channels; the first channel's
// current programme has `title` and `description`.
QByteArray makeGuide(const QByteArray &title, const QByteArray &description)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    constexpr int kChannels = 50;
    for (int c = 0; c < kChannels; ++c)
        xml += "<channel id=\"c" + QByteArray::number(c) + ".tv\"><display-name>Canal " + QByteArray::number(c)
               + "</display-name></channel>\n";
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (int c = 0; c < kChannels; ++c)
        for (int h = 0; h < 48; ++h) {
            const QByteArray from = start.addSecs(h * 1800).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            const QByteArray to = start.addSecs((h + 1) * 1800).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
            const bool current = c == 0 && h == 2;
            xml += "<programme start=\"" + from + " +0000\" stop=\"" + to + " +0000\" channel=\"c" + QByteArray::number(c)
                   + ".tv\"><title>" + (current ? title : "Programa " + QByteArray::number(h)) + "</title><desc>"
                   + (current ? description : QByteArray("Noticias y deportes de la jornada")) + "</desc></programme>\n";
        }
    return xml + "</tv>\n";
}

// The event loop's longest gap: a precise 2 ms timer notes how late each of its ticks comes.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(2);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const double now = m_clock.nsecsElapsed() / 1e6;
            m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            ++m_ticks;
        });
        m_clock.start();
        m_timer.start();
    }
    // The worst gap since the last call, and a new phase.
    double takeWorst()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        const double worst = std::max(m_worst, now - m_last);
        m_worst = 0;
        m_last = now;
        return worst;
    }
    long long ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_worst = 0;
    long long m_ticks = 0;
};

// Runs the event loop for `ms` (the screen's deferred work and the views' frames).
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    waitFor([&] { return t.elapsed() > ms; }, ms + 1000);
}

QString textOf(QQuickItem *item) { return item ? QQmlProperty::read(item, QStringLiteral("text")).toString() : QString(); }

} // namespace

int main(int argc, char **argv)
{
    if (ServedListWindow::isServerCall(argc, argv))
        return ServedListWindow::serve(argc, argv);
    const bool hostile = argc > 1 && qstrcmp(argv[1], "hostile") == 0;
    const qsizetype nameChars = argc > 2 ? QByteArray(argv[2]).toLongLong() : 20000000;
    const qsizetype titleBytes = argc > 3 ? QByteArray(argv[3]).toLongLong() : 5 * 1024 * 1024;
    const qsizetype descriptionBytes = argc > 4 ? QByteArray(argv[4]).toLongLong() : titleBytes;
    ServedListWindow::prepareProcess();

    // The list and the guide, written for the server and not kept here.
    QTemporaryDir served;
    {
        const QByteArray name = hostile ? QByteArray(nameChars, 'N') : QByteArray("Canal 0");
        const QByteArray title = hostile ? QByteArray(titleBytes, 'T') : QByteArray("Telediario");
        const QByteArray description = hostile ? QByteArray(descriptionBytes, 'D') : QByteArray("Noticias");
        const QByteArray list = makeList(name);
        const QByteArray guide = makeGuide(title, description);
        if (!ServedListWindow::writeServedFiles(served, kListFile, list, guide))
            return 1;
        std::printf("kind=%s\nfirst_name_chars=%lld\ntitle_bytes=%lld\nlist_mb=%.1f\nguide_mb=%.1f\n", hostile ? "hostile" : "ordinary",
                    qint64(name.size()), qint64(title.size()), list.size() / 1048576.0, guide.size() / 1048576.0);
    }
    QGuiApplication app(argc, argv);
    QProcess serverProcess;
    if (!ServedListWindow::startServerForApp(serverProcess, served, kListFile, QStringLiteral("Lista")))
        return 1;

    // Phase 1: the root view and the lobby while the guide loads.
    StallMeter stalls;
    QQuickView view;
    ServedListWindow::showLobby(view);
    QQuickItem *card = nullptr;
    if (!BenchChecks::expect(waitFor([&] { return (card = findItemByName(view.contentItem(), "playlistCard_10")) && card->isVisible(); }, 60000),
                             "the list's card showed"))
        return BenchChecks::exitCode();
    if (!BenchChecks::expect(waitFor([&] { return iptvProvider().state().epgVersion > 0; }, 300000), "the guide loaded"))
        return BenchChecks::exitCode();
    settle(1000);
    const double guideStall = stalls.takeWorst();

    // Phase 2: Enter on the card; the list is downloaded, read and shown.
    findItemByName(card, "cardBody")->forceActiveFocus();
    pressReturn(&view);
    QQuickItem *row = nullptr;
    if (!BenchChecks::expect(waitFor([&] {
            row = findItemByName(view.contentItem(), "channelRow_0");
            return row && row->isVisible() && !iptvProvider().state().isParsing;
        }, 300000), "the channel rows showed"))
        return BenchChecks::exitCode();
    settle(1500);
    const double listStall = stalls.takeWorst();
    const qsizetype shownNameChars = iptvProvider().state().channels.isEmpty() ? -1 : iptvProvider().state().channels.nameAt(0).size();

    // Phase 3: Enter on the first row; the channel starts and its programme shows in the player area.
    row = findItemByName(view.contentItem(), "channelRow_0");
    row->forceActiveFocus();
    pressReturn(&view);
    QQuickItem *nowTitle = nullptr;
    if (!BenchChecks::expect(waitFor([&] {
            nowTitle = findItemByName(view.contentItem(), "nowTitle");
            return nowTitle && nowTitle->isVisible() && !textOf(nowTitle).isEmpty();
        }, 300000), "the channel's programme showed"))
        return BenchChecks::exitCode();
    settle(1500);
    const double chooseStall = stalls.takeWorst();
    const qsizetype shownTitleChars = textOf(nowTitle).size();
    const qsizetype shownDescriptionChars = textOf(findItemByName(view.contentItem(), "nowDescription")).size();

    // Phase 4: another channel, then the first one again, with every screen built and the media
    // engine loaded: what is left is the texts' own cost.
    auto choose = [&](int index, const std::function<bool()> &shown) {
        QQuickItem *r = findItemByName(view.contentItem(), QStringLiteral("channelRow_%1").arg(index));
        if (!r)
            return false;
        r->forceActiveFocus();
        pressReturn(&view);
        return waitFor(shown, 300000);
    };
    const QString firstTitle = textOf(nowTitle);
    const bool again = choose(1, [&] { return textOf(findItemByName(view.contentItem(), "nowTitle")) != firstTitle; });
    settle(1000);
    stalls.takeWorst();
    BenchChecks::expect(again && choose(0, [&] { return textOf(findItemByName(view.contentItem(), "nowTitle")) == firstTitle; }),
                        "the first channel's programme showed again");
    settle(1000);
    const double againStall = stalls.takeWorst();

    std::printf("timer_ticks=%lld\n", BenchChecks::count("timer_ticks", stalls.ticks()));
    std::printf("shown_name_chars=%lld\nshown_title_chars=%lld\nshown_description_chars=%lld\n", qint64(shownNameChars),
                qint64(shownTitleChars), qint64(shownDescriptionChars));
    std::printf("guide_load_worst_stall_ms=%.1f\nlist_open_worst_stall_ms=%.1f\nchannel_choice_worst_stall_ms=%.1f\n",
                BenchChecks::figure("guide_load_worst_stall_ms", guideStall), BenchChecks::figure("list_open_worst_stall_ms", listStall),
                BenchChecks::figure("channel_choice_worst_stall_ms", chooseStall));
    std::printf("channel_chosen_again_worst_stall_ms=%.1f\n", BenchChecks::figure("channel_chosen_again_worst_stall_ms", againStall));
    std::printf("worst_stall_ms=%.1f (goal: 50)\n", std::max({guideStall, listStall, chooseStall, againStall}));
    std::printf("peak_memory_mb=%.1f\n", BenchChecks::figure("peak_memory_mb", kbFromStatus("VmHWM:") / 1024.0));

    ServedListWindow::stopServer(serverProcess);
    return BenchChecks::exitCode();
}
