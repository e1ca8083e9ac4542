// IptvNotifier: selecting and refreshing a list (download or local file, then parse).
#include "child_http_origin.h"
#include "event_loop_gaps.h"
#include "notifier_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

// Exercises choosing and refreshing a channel list through IptvNotifier, with answers coming from
// a loopback HTTP server, a child process or files on disk. The usual path is to set options and
// routes on a NotifierFixture, build the notifier with make(), run selectPlaylist or
// refreshActivePlaylist to its end with QCoro::waitFor, then compare the published state, the
// error text, the log and the requests the server saw. Tests with a _data partner run once per row
// of that table. The metatype declaration lets a whole LoopbackResponse travel through such a
// table as a column value.
Q_DECLARE_METATYPE(LoopbackResponse)

class TestIptvNotifierPlaylist : public QObject
{
    Q_OBJECT

    static QStringList names(const IptvChannelList &channels)
    {
        // Keeps list order, so comparing the result checks the order of the channels as well as
        // their names.
        QStringList out;
        for (const auto &c : channels)
            out << c.name;
        return out;
    }
    static void writeFile(const QString &path, const QByteArray &content)
    {
        // QVERIFY returns only from this helper: a failed open marks the test as failed, but the
        // calling test carries on. The file is flushed and closed when it goes out of scope, so
        // the content is on disk before the notifier reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // The given address already holds a stale t, a repeated a and an escaped space, so one request
    // shows how all three are treated.
    void selectRemote_cacheBusterReplacedOthersKept()
    {
        NotifierFixture f;
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {{"Content-Type", "audio/x-mpegurl"}}, m3u({"Uno", "Dos"})}; });
        auto &iptv = f.make();
        // The returned task is not awaited here. The wait below polls isParsing(), which works
        // only because parsing is already flagged when this call returns; otherwise the wait would
        // end at once with no channels.
        iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u?a=1&t=5&b=x%20y&a=2")));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(waitUntil([&] { return !iptv.isParsing(); }, 20000));
        QCOMPARE(names(iptv.state().channels), QStringList({"Uno", "Dos"}));
        QVERIFY(!iptv.state().errorMessage);
        // The remembered address is the one the user's list holds, still with t=5 and both a
        // values, not the rewritten one that was sent.
        QCOMPARE(f.prefs->getString("iptv_last_active_playlist_url").value(), f.url("/list.m3u?a=1&t=5&b=x%20y&a=2"));
        const auto requests = f.server.requestsTo("/list.m3u");
        QCOMPARE(requests.size(), 1);
        const QUrlQuery q = requests[0].query;
        // Of a=1 and a=2 only the last value is sent.
        QCOMPARE(q.allQueryItemValues("a"), QStringList({"2"}));
        QCOMPARE(q.queryItemValue("b", QUrl::FullyDecoded), QStringLiteral("x y"));
        // Exactly one t goes out: the old t=5 has to be replaced, not joined by a second one. Its
        // value must lie within a minute of the current time in milliseconds, which 5 could not.
        QCOMPARE(q.allQueryItemValues("t").size(), 1);
        const qint64 t = q.queryItemValue("t").toLongLong();
        QVERIFY(qAbs(t - before) < 60000);
        // Looks at the raw request target, because a parsed query would hide a space that had been
        // re-encoded in another form, such as a plus sign.
        QVERIFY(requests[0].target.contains("b=x%20y"));
        // The first twenty entries are logged by position.
    }

    void selectLogsParsedEntries()
    {
        NotifierFixture f;
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({"Uno", "Dos"})}; });
        // Created before the notifier, so that nothing it logs from its construction on is missed.
        LogCapture log;
        auto &iptv = f.make();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        QVERIFY(log.contains("[IPTV Provider] Total parsed: 2"));
        // Positions in the log count from zero, so the second entry, Dos, is Channel 1. A missing
        // logo is written as the word null.
        QVERIFY(log.contains("[IPTV Provider] Channel 1: Dos, Logo: null, Category: Noticias"));
    }

    // Even a fast answer takes the minimum time before the channels appear (the real second).
    void fastAnswerWaitsOutTheMinimum()
    {
        NotifierFixture f;
        f.options.playlistMinimumMs = 1000;
        // The answer is a failure on purpose: the minimum time holds for an error as well as for a
        // list.
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{404, {}, "nope"}; });
        auto &iptv = f.make();
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        // Ten milliseconds of slack for a timer that fires slightly early.
        QVERIFY(clock.elapsed() >= 990);
        QCOMPARE(iptv.errorMessage(), QStringLiteral("No se pudo descargar la lista. Código: 404"));
    }

    // The list is read while the minimum time runs: it is announced before it is published, and
    // published no earlier than the minimum time.
    void listIsReadWhileTheMinimumRuns()
    {
        NotifierFixture f;
        f.options.playlistMinimumMs = 600;
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({"Uno", "Dos"})}; });
        auto &iptv = f.make();
        // One element is added for each announcement, so the later comparison with a single true
        // checks both that the signal came once and that parsing was still flagged at that moment.
        QList<bool> parsingWhenAnnounced;
        connect(&iptv, &IptvNotifier::channelsParsed, this, [&](const IptvChannelList &channels) {
            // A failed comparison returns from the lambda before the append, which leaves the list
            // empty and makes the check after the wait fail too.
            QCOMPARE(channels.size(), 2);
            parsingWhenAnnounced << iptv.state().isParsing;
        });
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        QCOMPARE(parsingWhenAnnounced, QList<bool>{true}); // announced while the overlay still shows
        QVERIFY(clock.elapsed() >= 590);
        QCOMPARE(iptv.state().channels.size(), 2);
        QVERIFY(!iptv.state().isParsing);
    }

    // A host that accepts and never answers ends at the deadline with the remote failure text.
    void stalledHostHitsTheDeadline()
    {
        NotifierFixture f;
        // Short enough to keep the test quick. With 5% of 400 ms being 20 ms, the timer may fire
        // at 380 ms, so the lower bound of 350 leaves some room.
        f.options.playlistDeadlineMs = 400;
        f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { LoopbackResponse r; r.stall = true; return r; });
        LogCapture log;
        auto &iptv = f.make();
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        QVERIFY(clock.elapsed() >= 350); // the deadline timer is coarse: it may fire up to 5% early
        QCOMPARE(iptv.errorMessage(), QStringLiteral("Error al conectar o procesar el archivo M3U remoto."));
        QVERIFY(!iptv.isParsing());
        QVERIFY(log.contains("[IPTV Provider] Error parsing M3U: "));
    }

    // A live stream given as a list: its endless body, sent by another process as fast as it
    // can, ends at the size cap with the remote failure text, the log naming the limit. The event
    // loop keeps turning all the while and the memory stays near the cap.
    void endlessListEndsAtTheCap()
    {
        // Declared before the origin that is given its path, so it is destroyed after it.
        QTemporaryDir empty;
        ChildHttpOrigin origin;
        // start() reports its result as text, and an empty string means success. Comparing it
        // shows the reason when it fails.
        QCOMPARE(origin.start(empty.path()), QString());
        NotifierFixture f;
        // Pins the default cap of 512 MiB before this test lowers it for itself.
        QCOMPARE(f.options.playlistMaxBytes, qint64(512) * 1024 * 1024);
        // The log check below spells this value out as 32 MiB, so the two have to change together.
        // The memory bound follows it: four times the cap is 128 MiB.
        constexpr qint64 kCap = 32 * 1024 * 1024;
        f.options.playlistMaxBytes = kCap;
        f.options.playlistDeadlineMs = 120000; // the cap ends it, not the deadline
        auto &iptv = f.make();
        LogCapture log;
        // Started just before the download, so the gaps and the growth it measures belong to this
        // selection.
        EventLoopGaps gaps;
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", origin.url("/endless/live.m3u").toString())));
        QCOMPARE(iptv.errorMessage(), QStringLiteral("Error al conectar o procesar el archivo M3U remoto."));
        QVERIFY(!iptv.isParsing());
        QCOMPARE(iptv.state().channels.size(), 0);
        QVERIFY(log.contains("[IPTV Provider] Error parsing M3U: Body larger than the limit of 32 MiB"));
        // The worst gap is passed as the failure message, so a slow run shows its figure; the
        // growth check does the same.
        QVERIFY2(gaps.worstGapMs() < 1000, qPrintable(QString::number(gaps.worstGapMs())));
        QVERIFY2(gaps.peakGrowthBytes() < 4 * kCap, qPrintable(QString::number(gaps.peakGrowthBytes())));
    }

    void remoteFailures_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        // The byte e9 opens a three-byte sequence in UTF-8, but a line break follows it, so the
        // body cannot be decoded although its M3U structure is complete.
        const QByteArray badUtf8 = "#EXTM3U\n#EXTINF:-1,Caf\xe9\nhttp://media.test/x\n";
        QTest::newRow("select 404") << false << 404 << QByteArray() << "/list.m3u" << "No se pudo descargar la lista. Código: 404";
        QTest::newRow("refresh 500") << true << 500 << QByteArray() << "/list.m3u" << "No se pudo actualizar la lista. Código: 500";
        QTest::newRow("select bad UTF-8") << false << 200 << badUtf8 << "/list.m3u" << "Error al conectar o procesar el archivo M3U remoto.";
        QTest::newRow("refresh bad UTF-8") << true << 200 << badUtf8 << "/list.m3u" << "Error al conectar o refrescar el archivo M3U remoto.";
        // This row and the next use a full address that bypasses the fixture's server, so their
        // status and body play no part. Both must give the general remote text, not one with a
        // code.
        QTest::newRow("select refused port") << false << 200 << QByteArray() << "http://127.0.0.1:1/x.m3u" << "Error al conectar o procesar el archivo M3U remoto.";
        QTest::newRow("select file scheme") << false << 200 << QByteArray() << "file:///etc/hostname" << "Error al conectar o procesar el archivo M3U remoto.";
    }
    void remoteFailures()
    {
        QFETCH(bool, refresh);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, url);
        QFETCH(QString, error);
        NotifierFixture f;
        // A leading slash marks a path on the fixture's server; anything else is used as written.
        const QString listUrl = url.startsWith('/') ? f.url(url) : url;
        auto &iptv = f.make();
        // A refresh needs an active list, so a good one with a single channel is loaded first.
        // That channel is also what must survive the failure.
        if (refresh) {
            f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({"Uno"})}; });
            QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", listUrl)));
            QCOMPARE(iptv.state().channels.size(), 1);
        }
        // Registers the same prefix again after the good answer; the refresh rows rely on the
        // newer route winning.
        f.server.routePrefix("/list.m3u", [=](const LoopbackRequest &) { return LoopbackResponse{status, {}, body}; });
        if (refresh)
            QCoro::waitFor(iptv.refreshActivePlaylist());
        else
            QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", listUrl)));
        QCOMPARE(iptv.errorMessage(), error);
        QVERIFY(!iptv.isParsing());
        // A failed refresh keeps the channels that were shown.
        QCOMPARE(iptv.state().channels.size(), refresh ? 1 : 0);
    }

    // A list cut short in transit is never published: selecting it fails, refreshing it fails
    // and keeps the channels shown before.
    void cutShortListIsAFailure_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<LoopbackResponse>("answer");
        QTest::addColumn<QString>("error");
        const QByteArray whole = m3u({"Uno", "Dos", "Tres"});
        // Cuts just before the third entry, dropping also the byte ahead of it. What is left is
        // Uno and Dos, both whole, so the text alone looks like a valid shorter list and only the
        // way the transfer ended gives the cut away.
        const QByteArray part = whole.left(whole.indexOf("#EXTINF", whole.indexOf("Dos")) - 1);
        const QString selectError = QStringLiteral("Error al conectar o procesar el archivo M3U remoto.");
        const QString refreshError = QStringLiteral("Error al conectar o refrescar el archivo M3U remoto.");
        // The full size goes along with the shorter body, so fewer bytes arrive than were
        // promised. The chunked rows have no length to compare and must be caught by the absent
        // final chunk.
        QTest::newRow("select, short of its length") << false << LoopbackResponse::cutShort(part, whole.size()) << selectError;
        QTest::newRow("select, chunked without its last chunk") << false << LoopbackResponse::cutShortChunked(part) << selectError;
        QTest::newRow("refresh, short of its length") << true << LoopbackResponse::cutShort(part, whole.size()) << refreshError;
        QTest::newRow("refresh, chunked without its last chunk") << true << LoopbackResponse::cutShortChunked(part) << refreshError;
    }
    void cutShortListIsAFailure()
    {
        QFETCH(bool, refresh);
        QFETCH(LoopbackResponse, answer);
        QFETCH(QString, error);
        NotifierFixture f;
        auto &iptv = f.make();
        const IptvPlaylistModel list = NotifierFixture::list(1, "L", f.url("/list.m3u"));
        if (refresh) {
            // Antes is in neither the whole nor the cut list, so channels kept from before cannot
            // be mistaken for a partly published answer.
            f.server.routePrefix("/list.m3u", [](const LoopbackRequest &) { return LoopbackResponse{200, {}, m3u({"Antes"})}; });
            QCoro::waitFor(iptv.selectPlaylist(list));
            QCOMPARE(names(iptv.state().channels), QStringList({"Antes"}));
        }
        f.server.routePrefix("/list.m3u", [answer](const LoopbackRequest &) { return answer; });
        // Begins after the first good selection, so the message looked for below belongs to the
        // failing call.
        LogCapture log;
        if (refresh)
            QCoro::waitFor(iptv.refreshActivePlaylist());
        else
            QCoro::waitFor(iptv.selectPlaylist(list));
        QCOMPARE(iptv.errorMessage(), error);
        QVERIFY(!iptv.isParsing());
        QCOMPARE(names(iptv.state().channels), refresh ? QStringList({"Antes"}) : QStringList());
        QVERIFY(log.contains(refresh ? "[IPTV Provider] Error refreshing M3U: " : "[IPTV Provider] Error parsing M3U: "));
    }

    // Quick switching: whatever order the downloads finish in, the channels are those of the
    // list selected last.
    void rapidSwitchingEndsOnLastList_data()
    {
        // Delay in milliseconds before the headers of each list, in the order of selection. With
        // 600, 300, 20 the list chosen last answers first and the older answers arrive after it.
        QTest::addColumn<QList<int>>("delays");
        QTest::newRow("last is fastest") << QList<int>{600, 300, 20};
        QTest::newRow("last is slowest") << QList<int>{20, 150, 600};
        QTest::newRow("middle slowest") << QList<int>{100, 700, 200};
    }
    void rapidSwitchingEndsOnLastList()
    {
        QFETCH(QList<int>, delays);
        NotifierFixture f;
        for (int i = 0; i < delays.size(); ++i) {
            const int delay = delays[i];
            const QString name = QStringLiteral("List%1").arg(i);
            // The number is matched as a prefix, which is unambiguous for l0 to l2; with more than
            // ten lists, l1 would also match l10. Name and delay are captured by value because
            // they end with each loop pass.
            f.server.routePrefix("/l" + QString::number(i), [=](const LoopbackRequest &) {
                LoopbackResponse r{200, {}, m3u({name + "-a", name + "-b"})};
                r.headersDelayMs = delay;
                return r;
            });
        }
        auto &iptv = f.make();
        // Something is playing beforehand, so the later check shows that choosing a list clears
        // the active channel.
        iptv.selectChannel(IptvChannelModel{"Playing", "http://s/p"});
        QList<QStringList> published;
        QObject::connect(&iptv, &IptvNotifier::stateChanged, [&](const IptvState &s) { published << names(s.channels); });
        // None of the tasks is awaited, so the three selections overlap.
        for (int i = 0; i < delays.size(); ++i)
            iptv.selectPlaylist(NotifierFixture::list(i + 1, "L", f.url("/l" + QString::number(i))));
        // Waiting for isParsing() alone could end before the server has seen all three requests,
        // so both conditions are needed.
        QVERIFY(waitUntil([&] { return f.server.requests().size() >= delays.size() && !iptv.isParsing(); }, 20000));
        // Longer than the largest delay, 700 ms, so a late answer from an older list has time to
        // do its damage before the state is compared.
        QTest::qWait(800); // older downloads may still be finishing
        QCOMPARE(names(iptv.state().channels), QStringList({"List2-a", "List2-b"}));
        // Ids start at 1, so the last of three lists has id 3, equal to the number of delays.
        QCOMPARE(iptv.state().activePlaylist->id, delays.size());
        QVERIFY(!iptv.state().activeChannel);
        QVERIFY(!iptv.isParsing());
        // Goes through the states published on the way, not just the final one: the channels may
        // be empty in between, but may not come from an older list even briefly.
        for (const QStringList &p : published)
            QVERIFY2(p.isEmpty() || p.first().startsWith("List2"), qPrintable(p.join(',')));
    }

    void refreshKeepsOrDropsThePlayingEntry_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("kept");
        // The order is swapped as well: Uno, which is playing, moves from first to second place
        // and must still be recognised.
        QTest::newRow("still listed") << QStringList({"Dos", "Uno"}) << true;
        QTest::newRow("gone") << QStringList({"Tres"}) << false;
    }
    void refreshKeepsOrDropsThePlayingEntry()
    {
        QFETCH(QStringList, after);
        QFETCH(bool, kept);
        NotifierFixture f;
        QByteArray body = m3u({"Uno", "Dos"});
        // Captures the body by reference, so assigning a new one before the refresh changes the
        // next answer without registering the route again.
        f.server.routePrefix("/list.m3u", [&body](const LoopbackRequest &) { return LoopbackResponse{200, {}, body}; });
        LogCapture log;
        auto &iptv = f.make();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", f.url("/list.m3u"))));
        QCOMPARE(iptv.state().channels.size(), 2);
        iptv.selectChannel(iptv.state().channels[0]);
        body = m3u(after);
        QCoro::waitFor(iptv.refreshActivePlaylist());
        QCOMPARE(names(iptv.state().channels), after);
        QCOMPARE(iptv.hasActiveChannel(), kept);
        QVERIFY(log.contains("[IPTV Provider] Successfully refreshed active playlist."));
        // One request for the selection and one for the refresh, so the refresh really fetched the
        // list again.
        QCOMPARE(f.server.requestsTo("/list.m3u").size(), 2);
    }

    void refreshWithoutActiveListDoesNothing()
    {
        NotifierFixture f;
        auto &iptv = f.make();
        // Counts state signals, since a refresh with no list must not even flash the parsing flag.
        int changes = 0;
        QObject::connect(&iptv, &IptvNotifier::stateChanged, [&] { ++changes; });
        QCoro::waitFor(iptv.refreshActivePlaylist());
        QCOMPARE(changes, 0);
    }

    void localLists_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("count");
        QTest::newRow("own file") << "local://mine.m3u" << QString() << 2;
        QTest::newRow("missing file") << "local://absent.m3u" << "El archivo de la lista local no se encuentra en este dispositivo." << 0;
        // Paths that leave the folder get the same text as a missing file, so the message does not
        // tell the cases apart.
        QTest::newRow("parent folder") << "local://../outside.m3u" << "El archivo de la lista local no se encuentra en este dispositivo." << 0;
        QTest::newRow("sub path") << "local://sub/../../outside.m3u" << "El archivo de la lista local no se encuentra en este dispositivo." << 0;
        QTest::newRow("link leading out") << "local://link.m3u" << "El archivo de la lista local no se encuentra en este dispositivo." << 0;
        QTest::newRow("bad UTF-8") << "local://bad.m3u" << "Error al procesar el archivo local M3U." << 0;
    }
    void localLists()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        QFETCH(int, count);
        NotifierFixture f;
        writeFile(f.playlistsDir() + "/mine.m3u", m3u({"Uno", "Dos"}));
        writeFile(f.playlistsDir() + "/bad.m3u", "#EXTM3U\n#EXTINF:-1,Caf\xe9\nhttp://media.test/x\n");
        // A valid list with one entry: if the link were followed, the row would end with one
        // channel and no error instead of passing unnoticed.
        writeFile(f.dir.filePath("outside.m3u"), m3u({"Secret"}));
        QFile::link(f.dir.filePath("outside.m3u"), f.playlistsDir() + "/link.m3u");
        auto &iptv = f.make();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(1, "L", url)));
        QCOMPARE(iptv.errorMessage(), error);
        QCOMPARE(iptv.state().channels.size(), count);
        QVERIFY(!iptv.isParsing());
    }

    void youtubeListIsBuiltIn()
    {
        NotifierFixture f;
        // A value from an earlier session, so the check below can tell that choosing the built-in
        // list leaves the remembered address alone.
        f.prefs->setString("iptv_last_active_playlist_url", "http://before");
        auto &iptv = f.make();
        QCoro::waitFor(iptv.selectPlaylist(NotifierFixture::list(3, "YT", "youtube://recommended")));
        QVERIFY(!iptv.isParsing());
        QCOMPARE(f.prefs->getString("iptv_last_active_playlist_url").value(), QStringLiteral("http://before"));
        // No request reaches the fixture's server for this address.
        QVERIFY(f.server.requests().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Kept ahead of the application object and the tests, so the user folders are switched before
    // anything looks them up. The value returned from qExec is the number of failed tests, zero
    // when all pass.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvNotifierPlaylist t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_notifier_playlist.moc"
