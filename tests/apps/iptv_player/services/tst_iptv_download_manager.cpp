// Offline downloads against a real HTTP server on 127.0.0.1 and real files on disk; HLS titles
// from segments ffmpeg made.
#include "apps/iptv_player/services/hls_fetch.h"
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "core/net/file_sender.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "loopback_http_server.h"
#include "recording_fixtures.h"
#include "test_helpers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCoro/QCoroTask>

namespace {

using Table = IptvDownloadManager::ProgressTable;

// Name and address vary by test; the rest is fixed, so a listing can be checked for what it keeps
// (poster, type) and what it replaces (the category "Cine").
IptvChannelModel title(const QString &name, const QString &url)
{
    IptvChannelModel t;
    t.name = name;
    t.streamUrl = url;
    t.logoUrl = QStringLiteral("http://127.0.0.1/poster.jpg");
    t.category = QStringLiteral("Cine");
    t.type = IptvChannelModel::kTypeMovies;
    return t;
}

// A file that cannot be opened reads as empty, so a missing download fails a comparison with
// expected bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A media playlist over segments "<prefix><i>.ts" (i from 0 to count - 1).
QByteArray hlsText(int count, bool endList = true, const QByteArray &extraTags = {}, const QByteArray &prefix = "seg/")
{
    // The extra tags stand before the first segment, so a key or map tag applies to the whole
    // list.
    QByteArray t = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n" + extraTags;
    // hlsText(2) lists seg/0.ts and seg/1.ts; a count of 0 leaves the header and the end tag
    // alone.
    for (int i = 0; i < count; ++i)
        t += "#EXTINF:1.000000,\n" + prefix + QByteArray::number(i) + ".ts\n";
    if (endList)
        t += "#EXT-X-ENDLIST\n";
    return t;
}

} // namespace

// Drives the single download manager against two loopback servers and checks its progress tables,
// its list, its log and the files on disk. Routes that hold an answer back let a slot act in the
// middle of a transfer. The handlers and the slots use the same members without a lock, so they
// have to run on one thread, and a wait in a slot has to keep its event loop turning. init()
// resets the recorders and cleanup() removes the downloads folder, so a slot starts with no
// downloads listed.
class TestIptvDownloadManager : public QObject
{
    Q_OBJECT

    IptvDownloadManager &manager = IptvDownloadManager::instance();
    // The downloads folder is a child of this one, so a test can put files beside it and still
    // stay inside the temporary tree.
    QTemporaryDir m_root;
    QString m_folder, m_movie;
    HttpServer m_server;
    // Answers with a body shorter than its Content-Length and hangs up 50 ms later.
    LoopbackHttpServer m_raw{[](const LoopbackRequest &) {
        return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(5000, 'e')}, 50);
    }};
    // Answers stopped halfway. A pointer turns null when its writer is deleted, so it is checked
    // before use where a download may have been cancelled.
    QList<QPointer<HttpResponseWriter>> m_held;
    QString m_holdPath; // requests for this path wait for the test before they are answered
    QList<std::function<void()>> m_heldHeaders;
    QList<Table> m_events;
    // The table published before the current one, kept to see an entry cross from below 1.0 to
    // 1.0.
    Table m_lastValue;
    QByteArray m_lastAgent, m_lastAccept;
    // init() does not reset this, so one breach also fails the later slots that check it.
    bool m_finishedBeforeListed = false;
    // The manager's clock in milliseconds. It moves on by one at each reading, so two downloads of
    // one title get different file names.
    qint64 m_clock = 1700000000000;
    QList<QByteArray> m_segments;                    // the HLS title's one-second MPEG-TS segments
    QHash<QString, QByteArray> m_hlsTexts;           // path under /hls/ → playlist text
    QString m_holdSegment;                           // this segment's answer waits for the test
    QPointer<HttpResponseWriter> m_heldSegment;
    int m_flakyAnswers = 0;                          // segments asked with "?flaky" answered 503 so far

    // MPEG-TS segments can be joined end to end, so this is the exact content expected of a
    // finished HLS download.
    QByteArray wholeTitle() const
    {
        QByteArray all;
        for (const QByteArray &segment : m_segments)
            all += segment;
        return all;
    }

    QString url(const QString &path) const { return QString("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path); }
    // Waits for the start to be accepted or refused, not for the body: a held download answers
    // true with half its bytes still to come.
    bool start(const IptvChannelModel &t) { return QCoro::waitFor(manager.startDownload(t)); }
    // The default -1 keeps an address missing from the table apart from one at 0.0.
    bool finished(const QString &u) const { return manager.progress().value(u, -1) == 1.0; }
    QStringList partFiles() const { return QDir(m_folder).entryList({"*.part"}, QDir::Files); }
    // Partial files are included, so an empty answer means that neither a finished nor a partial
    // download is left. The metadata file does not count.
    QStringList mediaFiles() const
    {
        return QDir(m_folder).entryList({"*.mp4", "*.ts", "*.mkv", "*.part"}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_folder = m_root.filePath("iptv_downloads");
        // The manager is shared by the whole process, so its folder and clock are set here, ahead
        // of the first download.
        manager.setDownloadsFolder(m_folder);
        manager.setClock([this] { return m_clock++; });
        connect(&manager, &IptvDownloadManager::progressStream, this, [this](const Table &t) {
            m_events.append(t);
            // A download that reaches 1.0 is already on the list.
            for (auto it = t.cbegin(); it != t.cend(); ++it) {
                // An address missing from the previous table defaults to 1.0 and is not judged;
                // one that went from 0.9 to 1.0 is. The list is read inside the signal, at the
                // moment a listener would first see the download as complete.
                if (it.value() == 1.0 && m_lastValue.value(it.key(), 1.0) < 1.0
                    && manager.getDownloadedChannels().isEmpty())
                    m_finishedBeforeListed = true;
            }
            // Stored after the loop, which still needs the previous table.
            m_lastValue = t;
        });

        m_movie = m_root.filePath("source.mp4");
        // Eight seconds of test picture and tone: a real film file, so ffmpeg has to be installed
        // for these tests to run.
        QProcess ff;
        ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=8:size=320x240:rate=25", "-f", "lavfi",
                            "-i", "sine=duration=8", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", m_movie});
        QVERIFY(ff.waitForFinished(120000));
        QCOMPARE(ff.exitCode(), 0);

        // The request headers are kept so that a slot can check how the manager presents itself to
        // a server.
        m_server.addRoute("/movie.mp4", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            m_lastAgent = r.header("user-agent");
            m_lastAccept = r.header("accept");
            FileSender::send(m_movie, r, w, {});
        });
        m_server.addRoute("/live.ts", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200, {{"Content-Type", "video/mp2t"}}); // no length: ends when the connection closes
            QPointer<HttpResponseWriter> g(w);
            // Five pieces of 18800 bytes, 10 ms apart, 94000 in all. Each has its own letter, so a
            // lost or swapped piece shows in the comparison. The client may be gone when a timer
            // fires, hence the guarded pointer.
            for (int i = 0; i < 5; ++i)
                QTimer::singleShot(10 * i, [g, i] {
                    if (!g)
                        return;
                    g->write(QByteArray(188 * 100, char('A' + i)));
                    if (i == 4)
                        g->end();
                });
        });
        m_server.addRoute("/missing.mp4", [](const HttpServerRequest &, HttpResponseWriter *w) { w->respond(404); });
        m_server.addPrefixRoute("/hop/", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            // "/hop/4" leads to 3, 2, 1 and then the film: the number is the count of redirects on
            // the way.
            const int left = r.path.mid(5).toInt();
            w->respond(302, {{"Location", left > 1 ? QString("/hop/%1").arg(left - 1).toLatin1() : QByteArray("/movie.mp4")}});
        });
        m_server.addRoute("/to-file", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->respond(302, {{"Location", "file:///etc/passwd"}});
        });
        // Headers and half the body, then waits for the test to release it.
        m_server.addPrefixRoute("/held/", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            // The answer is a closure so that it can run now or when the test chooses. By then a
            // cancelled request may have lost its writer, and the closure does nothing. It sends
            // 1000 of 2000 bytes, which leaves the progress at 0.5.
            auto answer = [this, w = QPointer<HttpResponseWriter>(w)] {
                if (!w)
                    return;
                w->writeHead(200, {{"Content-Type", "video/mp4"}}, 2000);
                w->write(QByteArray(1000, 'h'));
                m_held.append(w);
            };
            if (r.path == m_holdPath)
                m_heldHeaders.append(answer);
            else
                answer();
        });
        // Many small pieces over a while: progress must be throttled.
        m_server.addRoute("/trickle.mp4", [](const HttpServerRequest &, HttpResponseWriter *w) {
            const int pieces = 150;
            w->writeHead(200, {}, pieces * 1000);
            // The timer is a child of the writer, so it stops with the connection. One piece every
            // 5 ms makes the transfer last about 750 ms or more.
            auto *timer = new QTimer(w);
            // The count is shared because the closure outlives this handler.
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, w, [w, timer, sent] {
                w->write(QByteArray(1000, 't'));
                if (++*sent == pieces) {
                    timer->stop();
                    w->end();
                }
            });
            timer->start(5);
        });
        // HLS titles: six one-second segments behind playlists of every kind.
        m_segments = makeSegments(m_root.filePath("hls"), 6);
        // makeSegments answers an empty list when ffmpeg fails. Stopping here keeps the later
        // slots from indexing segments that do not exist.
        QCOMPARE(m_segments.size(), 6);
        const int n = int(m_segments.size());
        // The refused playlists mostly change one thing in the good one, so a refusal has one
        // cause. The master lists the complete playlist first and the live one second: taking the
        // wrong variant would end in a refusal. The huge one starts with a complete, valid
        // playlist, so its size alone is the reason to refuse it.
        m_hlsTexts = {
            {"vod.m3u8", hlsText(n)},
            {"master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nvod.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=90\nlive.m3u8\n"},
            {"play", hlsText(n)},      // served with a playlist content type
            {"film.mp4", hlsText(n)},  // served as video/mp4
            {"flaky.m3u8", hlsText(n).replace("seg/2.ts", "seg/2.ts?flaky")},
            {"gone.m3u8", hlsText(n).replace("seg/3.ts", "seg/missing.ts")},
            {"live.m3u8", hlsText(n, false)},
            {"key.m3u8", hlsText(n, true, "#EXT-X-KEY:METHOD=AES-128,URI=\"key.bin\"\n")},
            {"map.m3u8", hlsText(n, true, "#EXT-X-MAP:URI=\"init.mp4\"\n")},
            {"range.m3u8", hlsText(n, true).replace("#EXTINF:1.000000,\n", "#EXTINF:1.000000,\n#EXT-X-BYTERANGE:1000@0\n")},
            {"nots.m3u8", hlsText(n, true, {}, "text/")},
            {"empty.m3u8", hlsText(0)},
            {"huge.m3u8", hlsText(n) + QByteArray(HlsFetch::kMaxPlaylistBytes, '#')},
        };
        m_server.addPrefixRoute("/hls/", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            const QString name = r.path.mid(5);
            if (m_hlsTexts.contains(name)) {
                // The film.mp4 playlist is labelled as video, so the manager has to recognise it
                // by its content.
                const QByteArray type = name == "film.mp4" ? "video/mp4" : "application/vnd.apple.mpegurl";
                w->respond(200, {{"Content-Type", type}}, m_hlsTexts.value(name));
                return;
            }
            // Address and content type both promise a transport stream; the bytes alone give it
            // away.
            if (name.startsWith("text/")) {
                w->respond(200, {{"Content-Type", "video/mp2t"}}, "not a transport stream at all");
                return;
            }
            // "seg/2.ts" gives "2.ts", then "2", so index 2. "seg/missing.ts" turns into 0, a
            // valid index, and needs its own check below or it would be served as the first
            // segment.
            const int index = name.startsWith("seg/") ? name.mid(4).section('.', 0, 0).toInt() : -1;
            if (!name.startsWith("seg/") || index < 0 || index >= m_segments.size() || name.contains("missing")) {
                w->respond(404);
                return;
            }
            // The counter goes up at each request with this query: the first one, at 0, gets the
            // 503, and the retry gets the segment and leaves the counter at 2.
            if (r.rawQuery == "flaky" && m_flakyAnswers++ == 0) {
                w->respond(503);
                return;
            }
            // The writer is kept without an answer, so the download waits on this segment until
            // the test or a cancel ends it.
            if (r.path == m_holdSegment) {
                m_heldSegment = w;
                return;
            }
            w->respond(200, {{"Content-Type", "video/mp2t"}}, m_segments.at(index));
        });
        // url() asks the server for its port, so addresses can be built once it listens.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));

        QVERIFY(m_raw.isListening());
    }

    void init()
    {
        // Several slots look at the last event, so tables left from an earlier slot must not stand
        // in for theirs.
        m_events.clear();
        // Request paths start with a slash, so an empty path holds nothing back.
        m_holdSegment.clear();
        m_flakyAnswers = 0;
        m_held.clear();
        m_heldHeaders.clear();
        m_holdPath.clear();
    }

    void cleanup()
    {
        // This also runs after a failed slot. Held answers are hung up first, so that no download
        // stays waiting for the rest of its body when the folder goes.
        for (const auto &w : std::as_const(m_held))
            if (w)
                w->abort();
        if (m_heldSegment)
            m_heldSegment->abort();
        // The metadata goes with the folder, so the next slot starts with an empty list.
        QDir(m_folder).removeRecursively();
    }

    void namesFollowTheTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<QString>("file");
        // The space becomes an underscore and the exclamation mark is dropped; the clock value 42
        // follows the name.
        QTest::newRow("mp4") << "My Film!" << "http://h/movie/1.mp4" << "My_Film_42.mp4";
        QTest::newRow("mkv wins over ts") << "A-b_c" << "http://h/x.ts/y.mkv" << "A-b_c_42.mkv";
        // Letters outside ASCII are dropped, not replaced: "Ñoño" leaves "oo". The extension is
        // found although a query follows it.
        QTest::newRow("ts") << "Ñoño 2" << "http://h/live/7.ts?x=1" << "oo_2_42.ts";
        // Two spaces become two underscores and a third joins the number, so a blank title still
        // gives a file name. Without a known extension it is mp4.
        QTest::newRow("neither") << "  " << "http://h/play?id=1" << "___42.mp4";
        // The extension is matched by exact case, so ".MKV" falls back to mp4.
        QTest::newRow("exact case") << "X" << "http://h/a.MKV" << "X_42.mp4";
    }
    void namesFollowTheTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, streamUrl);
        QFETCH(QString, file);
        QCOMPARE(IptvDownloadManager::fileNameFor(title(name, streamUrl), 42), file);
    }

    void downloadIsByteExactAndListed()
    {
        LogCapture log;
        const QString u = url("/movie.mp4");
        // The file name carries a clock reading, so setting the clock here makes the path below
        // known in advance.
        m_clock = 1700000000000;
        QVERIFY(start(title("My Film", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        // A finished address keeps its entry at 1.0 but no longer counts as downloading.
        QVERIFY(!manager.isDownloading(u));

        const QString path = m_folder + "/My_Film_1700000000000.mp4";
        QProcess cmp;
        // cmp exits with 0 only when the two files are the same byte for byte.
        cmp.start("cmp", {m_movie, path});
        QVERIFY(cmp.waitForFinished(30000));
        QCOMPARE(cmp.exitCode(), 0);
        QVERIFY(partFiles().isEmpty());
        QVERIFY(log.contains("[IPTV Download Manager] Download complete: " + path));

        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, QString("My Film"));
        // The listed entry plays from disk: its address is now the local path, and its category is
        // the one for recordings.
        QCOMPARE(listed[0].streamUrl, path);
        QCOMPARE(listed[0].logoUrl.value_or(""), QString("http://127.0.0.1/poster.jpg"));
        QCOMPARE(listed[0].category.value_or(""), QString("Grabaciones"));
        QCOMPARE(listed[0].type, IptvChannelModel::kTypeMovies);
        QVERIFY(!listed[0].isFavorite);
        QVERIFY(!listed[0].tvgId && !listed[0].tvgName);

        // Progress only grows and ends at exactly 1.0.
        double last = -1;
        // Starting from -1 lets the first 0.0 pass. Tables without this address are skipped.
        for (const Table &t : std::as_const(m_events)) {
            if (!t.contains(u))
                continue;
            QVERIFY(t.value(u) >= last);
            last = t.value(u);
        }
        QCOMPARE(last, 1.0);
        QVERIFY(!m_finishedBeforeListed);
        QCOMPARE(m_lastAgent, QByteArray("IPTVSmarters"));
        QCOMPARE(m_lastAccept, QByteArray("*/*"));

        // A finished title can be downloaded again: a second file and a second entry.
        QVERIFY(start(title("My Film", u)));
        // Progress 1.0 looks the same after the first copy and after the second, so the list size
        // has to confirm the second.
        QVERIFY(waitUntil([&] { return finished(u) && manager.getDownloadedChannels().size() == 2; }, 60000));
        QCOMPARE(mediaFiles().size(), 2);
    }

    // An HLS title is the film: its segments in order in one playable ".ts" file, listed as
    // any download, whatever form the playlist came in.
    void hlsTitleIsDownloadedWhole_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("media playlist") << "/hls/vod.m3u8";
        QTest::newRow("master playlist: its first variant") << "/hls/master.m3u8";
        QTest::newRow("playlist content type") << "/hls/play";
        QTest::newRow("a playlist served as video/mp4") << "/hls/film.mp4";
        QTest::newRow("a segment failing once is tried again") << "/hls/flaky.m3u8";
    }
    void hlsTitleIsDownloadedWhole()
    {
        QFETCH(QString, path);
        LogCapture log;
        const QString u = url(path);
        m_clock = 1700000000000;
        QVERIFY(start(title("Film HLS", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));

        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 1);
        // The file ends in ".ts" whatever the address looks like, even for film.mp4, because
        // joined segments are a transport stream.
        const QString file = m_folder + "/Film_HLS_1700000000000.ts";
        QCOMPARE(listed[0].streamUrl, file);
        QCOMPARE(listed[0].name, QString("Film HLS"));
        QCOMPARE(listed[0].category.value_or(""), QString("Grabaciones"));
        QCOMPARE(listed[0].type, IptvChannelModel::kTypeMovies);
        QVERIFY(readAll(file) == wholeTitle()); // in order, each once
        double seconds = 0;
        QString why;
        // The right bytes are not yet proof of a playable film, so ffprobe reads the file as well.
        QVERIFY2(ffprobeSaysMpegTs(file, &seconds, &why), qPrintable(why));
        // Six segments of one second; the margin allows for inexact durations.
        QVERIFY2(seconds > 5, qPrintable(QString::number(seconds)));
        QCOMPARE(mediaFiles(), QStringList{"Film_HLS_1700000000000.ts"});
        QVERIFY(!m_finishedBeforeListed);
        // Two requests for the flaky segment, one failed and one good; the other playlists do not
        // use that query.
        QCOMPARE(m_flakyAnswers, path.contains("flaky") ? 2 : 0);
    }

    // Progress counts segments; a cancel in the middle removes the partial file and lists nothing.
    void hlsProgressBySegmentsAndCancel()
    {
        // The third segment is held, so the download stops with exactly two written.
        m_holdSegment = "/hls/seg/2.ts";
        const QString u = url("/hls/vod.m3u8");
        const double n = double(m_segments.size());
        QVERIFY(start(title("Held HLS", u)));
        QVERIFY(waitUntil([&] { return m_heldSegment != nullptr; }, 30000));
        // An exact comparison: two segments of six have to give the same double as 2 / 6.
        QVERIFY(waitUntil([&] { return manager.progress().value(u) == 2 / n; }));
        QVERIFY(manager.isDownloading(u));
        QCOMPARE(partFiles().size(), 1);
        // Finished segments are already on disk while the next one is awaited.
        QCOMPARE(readAll(m_folder + "/" + partFiles().first()), m_segments[0] + m_segments[1]);
        // Progress measured in bytes would show other fractions than 0, 1/6 and 2/6.
        for (const Table &t : std::as_const(m_events))
            if (t.contains(u))
                QVERIFY2(t.value(u) == 0.0 || t.value(u) == 1 / n || t.value(u) == 2 / n, qPrintable(QString::number(t.value(u))));

        manager.cancelDownload(u);
        // The entry is gone as soon as cancelDownload returns; the file may take a little longer,
        // so its removal is waited for.
        QVERIFY(!manager.progress().contains(u));
        QVERIFY(waitUntil([&] { return mediaFiles().isEmpty(); }));
        QVERIFY(manager.getDownloadedChannels().isEmpty());
        // The held segment's request was dropped: nothing more is written anywhere.
        QVERIFY(waitUntil([&] { return !m_heldSegment || !m_heldSegment->isConnected(); }));
        // Time for a late write to show up, if there were one.
        QTest::qWait(200);
        QVERIFY(mediaFiles().isEmpty());
    }

    // What cannot become one playable file is refused before the start answers: nothing is
    // written or listed, and the reason is logged.
    void hlsTitlesThatCannotBeDownloadedAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("live: no end tag") << "/hls/live.m3u8" << "Live HLS streams (no #EXT-X-ENDLIST)";
        QTest::newRow("encrypted") << "/hls/key.m3u8" << "Encrypted HLS streams (#EXT-X-KEY)";
        QTest::newRow("initialisation section") << "/hls/map.m3u8" << "(#EXT-X-MAP)";
        QTest::newRow("byte ranges") << "/hls/range.m3u8" << "(#EXT-X-BYTERANGE)";
        // The playlist itself is in order here, so the start has to look at segment bytes before
        // it answers.
        QTest::newRow("segments that are not MPEG-TS") << "/hls/nots.m3u8" << "not MPEG-TS";
        QTest::newRow("no segments") << "/hls/empty.m3u8" << "lists no segments";
        QTest::newRow("playlist past its size limit") << "/hls/huge.m3u8" << "Body larger than the limit";
    }
    void hlsTitlesThatCannotBeDownloadedAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        LogCapture log;
        const QString u = url(path);
        // A false answer means the refusal reached the caller of the start, not just the log.
        QVERIFY(!start(title("Refused", u)));
        QVERIFY(!manager.progress().contains(u));
        QVERIFY(mediaFiles().isEmpty());
        QVERIFY(manager.getDownloadedChannels().isEmpty());
        QVERIFY2(log.contains("[IPTV Download Manager] Error starting download: ") && log.contains(reason),
                 qPrintable(log.lines().join('\n')));
        // The newest table no longer names the address, so a view fed by the signal drops the row
        // as well.
        QVERIFY(!m_events.isEmpty() && !m_events.last().contains(u));
    }

    // A segment that cannot be had once the copy runs fails the download: no file, no entry.
    void hlsSegmentMissingFailsTheDownload()
    {
        LogCapture log;
        const QString u = url("/hls/gone.m3u8");
        // The playlist and the first segments are good, so the start is accepted; index 3 is
        // missing and is met during the copy.
        QVERIFY(start(title("Gone HLS", u)));
        QVERIFY(waitUntil([&] { return !manager.progress().contains(u); }, 60000));
        QVERIFY(waitUntil([&] { return mediaFiles().isEmpty(); }));
        QVERIFY(manager.getDownloadedChannels().isEmpty());
        // The log counts from one: index 3 is segment 4.
        QVERIFY(log.contains("Segment 4 of 6 failed (status 404)"));
    }

    void bodyWithoutLengthReportsZeroUntilDone()
    {
        const QString u = url("/live.ts");
        QVERIFY(start(title("Live", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        // Without a length there is no fraction to report, so the value stays at 0.0 until the
        // connection closes, which here is the normal end.
        for (const Table &t : std::as_const(m_events))
            if (t.contains(u))
                QVERIFY(t.value(u) == 0.0 || t.value(u) == 1.0);
        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 1);
        QByteArray expected;
        for (int i = 0; i < 5; ++i)
            expected += QByteArray(188 * 100, char('A' + i));
        QCOMPARE(readAll(listed[0].streamUrl), expected);
        QVERIFY(listed[0].streamUrl.endsWith(".ts"));
    }

    void earlyCloseIsAFailure()
    {
        LogCapture log;
        const QString u = QString("http://127.0.0.1:%1/cut.mp4").arg(m_raw.port());
        // The status and headers are good, so the start is accepted. The failure shows after 5000
        // of the 100000 promised bytes: with a length given, a close is no longer a normal end.
        QVERIFY(start(title("Cut", u)));
        QVERIFY(waitUntil([&] { return !manager.progress().contains(u); }, 60000));
        QVERIFY(waitUntil([&] { return log.contains("[IPTV Download Manager] Stream write error: "); }));
        QVERIFY(mediaFiles().isEmpty());
        QVERIFY(manager.getDownloadedChannels().isEmpty());
    }

    void refusedStarts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("logged");
        QTest::newRow("404") << "/missing.mp4" << "";
        // The fifth redirect is logged and then refused, so four is the most that works; the next
        // slot covers that side of the limit.
        QTest::newRow("five redirects") << "/hop/5" << "Redirecting (5/5) to: ";
        // A server must not be able to send the download to a local file, so the scheme is checked
        // again after a redirect.
        QTest::newRow("redirect to a file") << "/to-file" << "Error starting download: ";
        QTest::newRow("file address") << "file:///etc/passwd" << "Error starting download: ";
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/x.mp4" << "Error starting download: ";
    }
    void refusedStarts()
    {
        QFETCH(QString, path);
        QFETCH(QString, logged);
        LogCapture log;
        // Rows that start with a slash are paths on the test server; the others are used as they
        // stand.
        const QString u = path.startsWith("/") ? url(path) : path;
        QVERIFY(!start(title("Nope", u)));
        QVERIFY(!manager.progress().contains(u));
        QVERIFY(!manager.isDownloading(u));
        QVERIFY(mediaFiles().isEmpty());
        QVERIFY(manager.getDownloadedChannels().isEmpty());
        if (!logged.isEmpty())
            QVERIFY2(log.contains("[IPTV Download Manager] " + logged), qPrintable(log.lines().join('\n')));
        // The entry appeared and went away again, both published.
        QVERIFY(!m_events.isEmpty() && !m_events.last().contains(u));
    }

    void fourRedirectsAreFollowed()
    {
        LogCapture log;
        const QString u = url("/hop/4");
        QVERIFY(start(title("Hops", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        // The log shows each hop with its number, 1/5 to 4/5, before the film is reached.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(log.contains(QString("[IPTV Download Manager] Redirecting (%1/5) to: ").arg(i)));
        QCOMPARE(readAll(manager.getDownloadedChannels().value(0).streamUrl), readAll(m_movie));
    }

    void cancelRemovesEntryAndPartialFile()
    {
        LogCapture log;
        const QString u = url("/held/cancel.mp4");
        QVERIFY(start(title("Held", u)));
        // Half of the 2000 bytes have come and the server sends no more, so the download stays
        // active for as long as the test needs.
        QVERIFY(waitUntil([&] { return manager.progress().value(u) >= 0.5; }, 60000));
        QVERIFY(manager.isDownloading(u));
        // One address runs once at a time: the second start is refused and adds no partial file.
        QVERIFY(!start(title("Held", u))); // already downloading
        QCOMPARE(partFiles().size(), 1);
        // Cleared so that the check below sees just what the cancel publishes, which has to happen
        // before cancelDownload returns.
        m_events.clear();
        manager.cancelDownload(u);
        QVERIFY(!manager.progress().contains(u));
        QVERIFY(!m_events.isEmpty() && !m_events.last().contains(u));
        QVERIFY(waitUntil([&] { return mediaFiles().isEmpty(); }));
        QVERIFY(log.contains("[IPTV Download Manager] Stream write error: "));
        QVERIFY(manager.getDownloadedChannels().isEmpty());
    }

    void cancelThenRestartKeepsTheNewDownload()
    {
        // The first attempt is cancelled while it still waits for the answer; the restart of the
        // same address must not lose its progress when the first attempt gives up.
        m_holdPath = "/held/restart.mp4";
        const QString u = url(m_holdPath);
        // The task is kept and not waited for: start() would block here, because the server holds
        // the answer until the test releases it.
        auto first = manager.startDownload(title("Again", u));
        // The cancel has to come after the request reached the server, or it would test an earlier
        // stage.
        QVERIFY(waitUntil([&] { return m_heldHeaders.size() == 1; }));
        manager.cancelDownload(u);
        QVERIFY(!manager.progress().contains(u));
        auto second = manager.startDownload(title("Again", u));
        QVERIFY(waitUntil([&] { return m_heldHeaders.size() == 2; }));
        QVERIFY(manager.isDownloading(u));
        // Both answers are released at once. If the first request has lost its connection, its
        // closure does nothing.
        for (auto &answer : m_heldHeaders)
            answer();
        // The cancelled attempt reports false even though its address is being downloaded again,
        // and its end must leave the new entry alone.
        QVERIFY(!QCoro::waitFor(first));
        QVERIFY(QCoro::waitFor(second));
        QVERIFY(manager.isDownloading(u));
        QVERIFY(waitUntil([&] { return manager.progress().value(u) >= 0.5; }));
        // The second 1000 bytes complete the 2000 announced. A writer of the cancelled attempt may
        // be gone or disconnected, so it is passed over.
        for (const auto &w : std::as_const(m_held))
            if (w && w->isConnected()) {
                w->write(QByteArray(1000, 'h'));
                w->end();
            }
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        QCOMPARE(manager.getDownloadedChannels().size(), 1);
    }

    void twoDownloadsFinishingTogetherAreBothListed()
    {
        const QString a = url("/held/a.mp4"), b = url("/held/b.mkv");
        QVERIFY(start(title("A", a)));
        QVERIFY(start(title("B", b)));
        // Both wait at the halfway mark, so that they can be finished together.
        QVERIFY(waitUntil([&] { return m_held.size() == 2 && manager.progress().value(a) >= 0.5 && manager.progress().value(b) >= 0.5; }));
        // No event loop runs between the two ends, so the completions fall close together. If both
        // read the metadata before either wrote it, one entry would be lost.
        for (const auto &w : std::as_const(m_held)) {
            w->write(QByteArray(1000, 'h'));
            w->end();
        }
        QVERIFY(waitUntil([&] { return finished(a) && finished(b); }, 60000));
        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 2);
        QStringList names{listed[0].name, listed[1].name};
        // Which one finishes first is not fixed, so the names are sorted before they are compared.
        names.sort();
        QCOMPARE(names, QStringList({"A", "B"}));
        for (const auto &e : listed)
            QCOMPARE(QFileInfo(e.streamUrl).size(), 2000);
    }

    void progressIsThrottled()
    {
        const QString u = url("/trickle.mp4");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(start(title("Trickle", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        // The allowance grows with the time really taken, so a slow machine does not fail the
        // test. At ten updates a second, 800 ms allow 8 + 4 = 12, far below the 150 pieces.
        const qint64 elapsed = clock.elapsed();
        int updates = 0;
        for (const Table &t : std::as_const(m_events))
            if (t.contains(u))
                ++updates;
        // 150 pieces arrived; at most ten updates a second plus the start and end events.
        QVERIFY2(updates <= elapsed / IptvDownloadManager::kProgressIntervalMs + 4,
                 qPrintable(QString("%1 updates in %2 ms").arg(updates).arg(elapsed)));
        // The lower bound: throttling must not swallow the start or the end.
        QVERIFY(updates >= 2);
    }

    void unreadableMetadataIsMovedAside()
    {
        LogCapture log;
        // cleanup() removed the folder, and no download has made it again yet.
        QVERIFY(QDir().mkpath(m_folder));
        const QString meta = m_folder + "/downloads_metadata.json";
        // JSON cut off in the middle, as an interrupted write would leave it.
        const QByteArray broken = "[{\"name\": \"Old\", \"streamUrl\": ";
        QFile f(meta);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(broken);
        f.close();
        QVERIFY(manager.getDownloadedChannels().isEmpty());
        QVERIFY(log.contains("[IPTV Download Manager] Error reading metadata: "));
        QCOMPARE(readAll(meta), broken); // reading never changes it

        const QString u = url("/movie.mp4");
        QVERIFY(start(title("New", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        // The new list starts afresh with one entry, and the old bytes stay beside it under
        // ".broken" instead of being overwritten.
        QCOMPARE(manager.getDownloadedChannels().size(), 1);
        QCOMPARE(readAll(meta + ".broken"), broken);
    }

    void deleteRemovesFileAndEveryEntry()
    {
        LogCapture log;
        const QString u = url("/movie.mp4");
        QVERIFY(start(title("Keep", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        QVERIFY(start(title("Gone", u)));
        QVERIFY(waitUntil([&] { return finished(u) && manager.getDownloadedChannels().size() == 2; }, 60000));
        QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        // New entries are added at the end, so the second one is "Gone".
        const QString gone = listed[1].streamUrl;
        // The same path listed twice (an older file of that name): both entries go.
        QFile meta(m_folder + "/downloads_metadata.json");
        QVERIFY(meta.open(QIODevice::ReadOnly));
        QJsonArray arr = QJsonDocument::fromJson(meta.readAll()).array();
        meta.close();
        // Three entries now, two of them with the same path; the delete has to remove both and
        // leave one.
        arr.append(arr[1]);
        QVERIFY(meta.open(QIODevice::WriteOnly));
        meta.write(QJsonDocument(arr).toJson());
        meta.close();
        QCOMPARE(manager.getDownloadedChannels().size(), 3);

        manager.deleteDownload(gone);
        QVERIFY(!QFile::exists(gone));
        listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, QString("Keep"));
        QVERIFY(QFile::exists(listed[0].streamUrl));
        QVERIFY(log.contains("[IPTV Download Manager] Deleted download: " + gone));
    }

    void deleteTouchesNothingOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("relative");
        // As text this path starts with the downloads folder, so it has to be resolved before it
        // is judged.
        QTest::newRow("outside") << "../outside.mp4";
        // The sibling's name starts with the folder's own name: a comparison without the closing
        // slash would let it through.
        QTest::newRow("sibling folder") << "../iptv_downloads-old/x.mp4";
        // This one is inside the folder, but deleting it would lose the whole list.
        QTest::newRow("metadata file") << "downloads_metadata.json";
    }
    void deleteTouchesNothingOutsideTheFolder()
    {
        QFETCH(QString, relative);
        LogCapture log;
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(QDir().mkpath(m_root.filePath("iptv_downloads-old")));
        const QString target = m_folder + "/" + relative;
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // An empty list is valid content for the row that uses the metadata file.
        f.write("[]");
        f.close();
        manager.deleteDownload(target);
        QVERIFY(QFile::exists(target));
        QVERIFY(log.contains("[IPTV Download Manager] Error deleting download: "));
        // cleanup() removes just the downloads folder, so files beside it are removed here.
        QFile::remove(target);
    }
};

int main(int argc, char **argv)
{
    // The order matters: the test object fetches the manager when it is built and owns the
    // servers, so the user folders are redirected and the application exists before it.
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvDownloadManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_iptv_download_manager.moc"
