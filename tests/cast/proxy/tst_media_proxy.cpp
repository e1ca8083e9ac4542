// The media proxy over real HTTP on 127.0.0.1: routes, CORS, relaying, playlist rewriting
// (checked with the hls-parser package on playlists made by ffmpeg), back-pressure, and mpv
// playing a stream through it.
#include "../common/task_runner.h"
#include "cast/core/media_proxy.h"
#include "cast/utils/hls_parser.h"
#include "../media/raw_http_request.h"
#include "child_http_origin.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>
#include <zlib.h>

namespace {

// The raw request with this file's 30 s wait for the answer.
Answer ask(const QUrl &url, const QByteArray &method = "GET", const QList<QPair<QByteArray, QByteArray>> &headers = {})
{
    // The proxy lives on the calling thread, so the wait has to keep this thread's event loop
    // turning; a blocking wait would leave the request unanswered.
    return request(url, method, headers, 30000);
}

// A gzip (or zlib, for "deflate") coded copy of the bytes, as a compressing upstream sends them.
QByteArray compressed(const QByteArray &plain, bool gzip)
{
    z_stream z{};
    // 15 asks for zlib's largest window, 32 KB, with the zlib wrapper; adding 16 selects the gzip
    // wrapper instead.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the worst-case size, so the single deflate() call with Z_FINISH below
    // has room for the whole output and needs no loop.
    QByteArray out(int(deflateBound(&z, uLong(plain.size()))) + 32, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // avail_out now holds the unused part of the buffer, so what remains after the cut is exactly
    // what was written.
    out.resize(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    return out;
}

QString tokenOf(const QString &proxied) { return proxied.section('/', 4, 4).section('?', 0, 0); }

// Gives the playlist to a Node script through a temporary file and returns the JSON object it
// prints. Output that is not JSON yields an empty object, so the callers' checks on "master" and
// "uris" fail rather than pass by accident. Blocking here is fine, because the script reads a file
// and needs nothing from this event loop.
QJsonObject parseWithHlsParser(const QByteArray &playlist)
{
    QTemporaryFile file;
    file.open();
    file.write(playlist);
    // Without the flush the bytes could still sit in this process's buffer when node opens the
    // file by name.
    file.flush();
    QProcess node;
    node.start("node", {QStringLiteral(VIREMO_TESTS_DIR "/peers/check_hls.js"), file.fileName()});
    node.waitForFinished(60000);
    if (node.exitCode() != 0)
        qWarning() << node.readAllStandardError();
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

} // namespace

// Each test starts a proxy of its own, so tokens and routes do not carry over, while the upstream
// server and the ffmpeg files are shared by the whole run. Tests that need special upstream
// behaviour add routes under their own path prefix or open their own server.
class TstMediaProxy : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_upstream;
    QTemporaryDir m_media;
    // One entry per request that reached /clip.bin, holding its Range header. A test that compares
    // the list clears it first.
    QList<QByteArray> m_upstreamRanges;

    // Starting is asynchronous, so the event loop runs here until the task is done; only then does
    // baseUrl() have the port. The caller owns the proxy, which ends with the test.
    std::unique_ptr<MediaProxy> startedProxy()
    {
        auto proxy = std::make_unique<MediaProxy>();
        auto s = TaskRunner::start(proxy->start("127.0.0.1"));
        waitUntil([&] { return s->done; });
        if (s->failed())
            qWarning() << s->errorText();
        return proxy;
    }

private slots:
    // QtTest runs this once before the tests, and a failed check here keeps them from running. It
    // sets up the shared routes and has ffmpeg make the HLS files that the fallback route serves.
    void initTestCase()
    {
        m_upstream.route("/clip.bin", [this](const LoopbackRequest &r) {
            const QByteArray body = QByteArray("0123456789abcdefghijklmnopqrstuvwxyz");
            // Recorded before the answer is chosen, so requests without a Range leave an entry
            // too.
            m_upstreamRanges << r.headers.value("range");
            if (r.headers.contains("range"))
                return LoopbackResponse{206, {{"Content-Type", "video/mp4"}, {"Content-Range", "bytes 10-19/36"}}, body.mid(10, 10)};
            // X-Secret is there only to be dropped: relaysBodyRangeAndHead() checks that it does
            // not reach the receiver.
            return LoopbackResponse{200, {{"Content-Type", "video/mp4"}, {"X-Secret", "no"}}, body};
        });
        // 376 bytes are two transport-stream packets of 188, and "G" is 0x47, the sync byte that
        // starts a packet. The image label is deliberately at odds with the content.
        m_upstream.route("/pic/seg.ts", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "image/png"}}, QByteArray(376, 'G')};
        });
        m_upstream.route("/pic/index.m3u8", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}},
                                 "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg.ts\n#EXT-X-ENDLIST\n"};
        });
        m_upstream.route("/pic/direct.png", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "image/png"}}, QByteArray("\x89PNG", 4)};
        });
        m_upstream.route("/missing.m3u8", [](const LoopbackRequest &) {
            return LoopbackResponse{404, {{"Content-Type", "text/plain"}}, "gone"};
        });
        // The address ends in .m3u8 but neither the type nor the text is that of a playlist, which
        // tells deciding by name apart from deciding by content.
        m_upstream.route("/notm3u.m3u8", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "text/plain"}}, "just text"};
        });
        // Files made by ffmpeg, served as a static origin.
        m_upstream.fallback([this](const LoopbackRequest &r) {
            // The target starts with "/", so the "." put before it below makes the path relative
            // to the media directory: "/hls/master.m3u8" becomes "./hls/master.m3u8".
            const QString path = QString::fromUtf8(r.target).section('?', 0, 0);
            QFile f(m_media.filePath("." + path));
            if (path.contains("..") || !f.open(QIODevice::ReadOnly))
                return LoopbackResponse{404, {}, {}};
            const QByteArray type = path.endsWith(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t";
            return LoopbackResponse{200, {{"Content-Type", type}}, f.readAll()};
        });
        QVERIFY(m_upstream.isListening());

        QProcess ffmpeg;
        // The output names in the command are relative, so the working directory decides where the
        // files land.
        ffmpeg.setWorkingDirectory(m_media.path());
        QDir(m_media.path()).mkpath("hls");
        // Makes 4 s of test picture and tone in two variants under one master playlist. At 25
        // frames a second, "-g 25" puts a key frame at each second, which lets "-hls_time 1" cut
        // there and gives about four segments per variant.
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "4", "-c:v", "libx264",
                                "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-map", "0:v", "-map", "1:a", "-map",
                                "0:v", "-map", "1:a", "-b:v:0", "300k", "-b:v:1", "150k", "-f", "hls", "-hls_time", "1",
                                "-hls_playlist_type", "vod", "-master_pl_name", "master.m3u8", "-var_stream_map",
                                "v:0,a:0 v:1,a:1", "hls/stream_%v.m3u8"});
        // Blocking the event loop does no harm here: ffmpeg generates its own input and asks this
        // process for nothing.
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        QVERIFY(QFile::exists(m_media.filePath("hls/master.m3u8")));
    }

    void bindsLoopbackForALoopbackReceiver()
    {
        auto proxy = startedProxy();
        QVERIFY(proxy->isRunning());
        // The pattern is anchored at both ends, so the base address must carry a port and must not
        // end in a slash; callers append "/stream/" and the like to it directly.
        QVERIFY2(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+$").match(*proxy->baseUrl()).hasMatch(),
                 qPrintable(*proxy->baseUrl()));
        const QString url = proxy->registerMedia("http://x/y");
        QVERIFY(QRegularExpression("^http://127\\.0\\.0\\.1:\\d+/stream/[a-z0-9]{16}$").match(url).hasMatch());
        // Registering the same source twice gives two tokens, so a token stands for a registration
        // and not for an address.
        QVERIFY(tokenOf(url) != tokenOf(proxy->registerMedia("http://x/y")));
    }

    void preflightAndUnknownPaths()
    {
        auto proxy = startedProxy();
        const QString base = *proxy->baseUrl();
        // A preflight is answered before routes are looked at: this path exists nowhere and still
        // gets 204 with the full set of CORS headers.
        Answer a = ask(QUrl(base + "/whatever/at/all"), "OPTIONS");
        QCOMPARE(a.status, 204);
        QCOMPARE(a.body, QByteArray());
        QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("*"));
        QCOMPARE(a.headers.value("vary"), QByteArray("Origin"));
        QCOMPARE(a.headers.value("access-control-allow-methods"), QByteArray("GET, POST, HEAD, OPTIONS"));
        QCOMPARE(a.headers.value("access-control-allow-headers"),
                 QByteArray("Range, Content-Type, Accept, Accept-Encoding, Origin"));
        QCOMPARE(a.headers.value("access-control-expose-headers"), QByteArray("Content-Length, Content-Range, Accept-Ranges"));
        // With an Origin in the request the answer names that origin; without one it is "*". The
        // answer therefore depends on the request, which is what "Vary: Origin" tells caches.
        a = ask(QUrl(base + "/stream/x"), "OPTIONS", {{"Origin", "https://www.gstatic.com"}});
        QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("https://www.gstatic.com"));

        a = ask(QUrl(base + "/nothing"));
        QCOMPARE(a.status, 404);
        // A path outside the known routes gets a bare 404, while an unknown token under /stream/
        // gets a 404 that still has the CORS header, so a web receiver can read the status.
        QVERIFY(!a.headers.contains("access-control-allow-origin"));
        QCOMPARE(a.body, QByteArray());
        a = ask(QUrl(base + "/stream/abcdefghijklmnop"));
        QCOMPARE(a.status, 404);
        QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("*"));
        // The tokens have the right length and alphabet but were never handed out, so each route
        // has to look its token up rather than judge its form.
        for (const char *path : {"/synthetic/abcdefghijklmnop", "/ts-stream/abcdefghijklmnop", "/file/abcdefghijklmnop",
                                 "/alt-audio/abcdefghijklmnop/master.m3u8"})
            QCOMPARE(ask(QUrl(base + path)).status, 404);
    }

    void relaysBodyRangeAndHead()
    {
        auto proxy = startedProxy();
        const QString url = proxy->registerMedia(m_upstream.url("/clip.bin").toString());
        Answer a = ask(QUrl(url));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray("0123456789abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(a.headers.value("content-type"), QByteArray("video/mp4"));
        QCOMPARE(a.headers.value("content-length"), QByteArray("36"));
        QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("*"));
        QVERIFY(!a.headers.contains("x-secret")); // only the headers the proxy chooses

        // The plain GET above left an entry as well; without the clearing the comparison below
        // would see two.
        m_upstreamRanges.clear();
        a = ask(QUrl(url), "GET", {{"Range", "bytes=10-19"}, {"Cookie", "c=1"}});
        QCOMPARE(a.status, 206);
        QCOMPARE(a.body, QByteArray("abcdefghij"));
        QCOMPARE(a.headers.value("content-range"), QByteArray("bytes 10-19/36"));
        // The upstream's 206 has no Accept-Ranges, so this header comes from the proxy itself.
        QCOMPARE(a.headers.value("accept-ranges"), QByteArray("bytes"));
        // One entry means one upstream request, with the receiver's range passed on unchanged.
        QCOMPARE(m_upstreamRanges, QList<QByteArray>{"bytes=10-19"});

        // HEAD has to give the status and type that GET gives, but no body.
        a = ask(QUrl(url), "HEAD");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray());
        QCOMPARE(a.headers.value("content-type"), QByteArray("video/mp4"));
    }

    void playlistRouteServesOnlyItsOwnAddresses()
    {
        auto proxy = startedProxy();
        const QString source = m_upstream.url("/pic/index.m3u8").toString();
        const QString url = proxy->registerMedia(source);
        const QString token = tokenOf(url);
        // The playlist must be fetched before its segments: rewriting it is what makes the segment
        // address acceptable under this token.
        Answer playlist = ask(QUrl(url));
        QCOMPARE(playlist.status, 200);
        // The upstream said application/vnd.apple.mpegurl, so a rewritten playlist goes out under
        // a type the proxy sets.
        QCOMPARE(playlist.headers.value("content-type"), QByteArray("application/x-mpegURL"));
        // Rewriting makes the text longer, so passing on the upstream's length would cut the
        // playlist short at the receiver.
        QCOMPARE(playlist.headers.value("content-length").toInt(), playlist.body.size());
        // Built by hand in the form the rewriter writes, so that a change of the address format
        // shows up here.
        const QString segUrl = *proxy->baseUrl() + "/stream/" + token + "/seg1.ts?url="
                               + HlsParser::encodeUriComponent(m_upstream.url("/pic/seg.ts").toString());
        QVERIFY2(playlist.body.contains(segUrl.toUtf8()), playlist.body.constData());

        // A segment labelled as an image is passed on as a transport stream.
        Answer seg = ask(QUrl(segUrl));
        QCOMPARE(seg.status, 200);
        QCOMPARE(seg.headers.value("content-type"), QByteArray("video/mp2t"));
        QCOMPARE(seg.body, QByteArray(376, 'G'));
        // The same token with a different segment name still fetches the query's address.
        QCOMPARE(ask(QUrl(QString(segUrl).replace("/seg1.ts", "/seg3.ts"))).status, 200);

        // Addresses the proxy did not write into the playlist are refused, whatever the token.
        for (const QString &foreign : {m_upstream.url("/clip.bin").toString(), QString("file:///etc/passwd"),
                                       QString("http://127.0.0.1:1/")}) {
            // The first address would answer 200 if fetched, and the other two would give the 500
            // of a failed fetch. A 403 for all three shows that the address was turned down before
            // a fetch was tried.
            const Answer refused = ask(QUrl(*proxy->baseUrl() + "/stream/" + token + "?url="
                                                + HlsParser::encodeUriComponent(foreign)));
            QCOMPARE(refused.status, 403);
        }
        // The route's own address is fine with "url" too; an image without "url" keeps its type.
        const QString direct = proxy->registerMedia(m_upstream.url("/pic/direct.png").toString());
        QCOMPARE(ask(QUrl(direct)).headers.value("content-type"), QByteArray("image/png"));
    }

    void playlistErrorsAndNonPlaylists()
    {
        auto proxy = startedProxy();
        Answer a = ask(QUrl(proxy->registerMedia(m_upstream.url("/missing.m3u8").toString())));
        // An upstream error keeps its status and text even though the address looks like a
        // playlist, and gains the CORS header.
        QCOMPARE(a.status, 404);
        QCOMPARE(a.body, QByteArray("gone"));
        QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("*"));
        a = ask(QUrl(proxy->registerMedia(m_upstream.url("/notm3u.m3u8").toString())));
        QCOMPARE(a.status, 200);
        // Text that is not a playlist is relayed as it came, not rewritten and not turned into an
        // error.
        QCOMPARE(a.body, QByteArray("just text"));
        // An unreachable source answers 500.
        a = ask(QUrl(proxy->registerMedia("http://127.0.0.1:1/x.ts")));
        QCOMPARE(a.status, 500);
        // A source that is not http(s) is never fetched.
        a = ask(QUrl(proxy->registerMedia("file:///etc/hostname")));
        QCOMPARE(a.status, 500);
        QCOMPARE(a.body, QByteArray());
    }

    void hugeRewriteAnswers502WithoutHoldingTheLoop()
    {
        // A playlist at the read cap of 640,000 one-letter segments would be rewritten into ~75 MB
        // (with a long base path, gigabytes).
        QByteArray huge = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
        // 13 is the length of "#EXTINF:1,\nx\n". Testing before adding keeps the playlist at or
        // just under the cap, so it is the size of the rewritten text that ends the request, not
        // the size of the text read.
        while (huge.size() + 13 <= MediaProxy::kMaxPlaylistBytes)
            huge += "#EXTINF:1,\nx\n";
        m_upstream.route("/huge/index.m3u8", [huge](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}}, huge};
        });
        auto proxy = startedProxy();
        const QString source = m_upstream.url("/huge/index.m3u8").toString();

        // This thread is the window's: while the proxy works no turn of its loop takes most of
        // the time (a rewrite on it held the loop for seconds, nearly the whole request).
        QElapsedTimer total, sinceTick;
        // Longest gap seen between two ticks of a 1 ms timer. The timer can fire only when the
        // event loop turns, so a long gap means that something held the loop.
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(1);
        connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.elapsed());
            sinceTick.restart();
        });
        total.start();
        sinceTick.start();
        tick.start();
        const Answer a = ask(QUrl(proxy->registerMedia(source)));
        tick.stop();
        // The rewrite gives up once its result passes a bound, and the receiver gets 502 with no
        // part of the playlist.
        QCOMPARE(a.status, 502);
        QCOMPARE(a.body, QByteArray());
        // The limit is relative, so the speed of the machine matters little: if the request took
        // 3000 ms, no single gap may reach 1500 ms. A rewrite on this thread would make one gap
        // out of nearly the whole time.
        QVERIFY2(longest < total.elapsed() / 2, qPrintable(QStringLiteral("%1 of %2 ms").arg(longest).arg(total.elapsed())));

        // A request that goes away while its playlist is rewritten: the late answer finds no one.
        const QUrl url(proxy->registerMedia(source));
        // A raw socket is used because ask() waits for an answer, whereas this request has to be
        // dropped halfway.
        QTcpSocket gone;
        gone.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(gone.waitForConnected(10000));
        gone.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        // The rewrite runs on the global thread pool, so a busy pool thread marks the moment when
        // the playlist has been read and is being worked on.
        QVERIFY(waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() > 0; }, 30000));
        gone.abort();
        // The order matters: the worker has to finish first, and then the event loop has to turn
        // so that its result is delivered to a connection that is gone. The request after that
        // shows that the proxy still serves.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCOMPARE(ask(QUrl(proxy->registerMedia(m_upstream.url("/pic/index.m3u8").toString()))).status, 200);
    }

    void syntheticPlaylistAndCleanup()
    {
        auto proxy = startedProxy();
        const QString stream = proxy->registerMedia(m_upstream.url("/clip.bin").toString());
        const QString other = proxy->registerMedia(m_upstream.url("/clip.bin").toString());
        // Takes an address the proxy already serves and returns a second one, under /synthetic/
        // with a token of its own, for a one-entry playlist that names the first.
        const QString synthetic = proxy->wrapInHlsPlaylist(stream);
        QVERIFY(QRegularExpression("/synthetic/[a-z0-9]{16}$").match(synthetic).hasMatch());
        // Compared byte for byte. The stream's proxy address stands in it as it is, without a
        // further rewrite.
        const QByteArray expected = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:99999\n"
                                    "#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:99999.000,\n"
                                    + stream.toUtf8() + "\n#EXT-X-ENDLIST\n";
        Answer a = ask(QUrl(synthetic));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, expected);
        QCOMPARE(a.headers.value("content-type"), QByteArray("application/x-mpegURL"));
        QCOMPARE(a.headers.value("content-length").toInt(), expected.size());
        // Unlike the /stream/ answers, this one carries no CORS header.
        QVERIFY(!a.headers.contains("access-control-allow-origin"));
        a = ask(QUrl(synthetic), "HEAD");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, QByteArray());
        // HEAD announces the length that the body of a GET would have.
        QCOMPARE(a.headers.value("content-length").toInt(), expected.size());

        // Keeps the route of the given token and whatever that route depends on, and drops the
        // rest. Here the synthetic playlist stays, the stream it names stays with it, and the
        // unrelated registration goes.
        proxy->cleanupPreviousMedia(tokenOf(synthetic));
        QCOMPARE(ask(QUrl(synthetic)).status, 200);
        QCOMPARE(ask(QUrl(stream)).status, 200); // named in the synthetic playlist
        QCOMPARE(ask(QUrl(other)).status, 404);

        // That token was dropped by the call above, so it no longer matches a route and nothing is
        // kept.
        proxy->cleanupPreviousMedia(tokenOf(other)); // an unknown token leaves nothing
        QCOMPARE(ask(QUrl(stream)).status, 404);
        QCOMPARE(ask(QUrl(synthetic)).status, 404);
    }

    void stopAndStartAgain()
    {
        auto proxy = startedProxy();
        const QString url = proxy->registerMedia(m_upstream.url("/clip.bin").toString());
        auto s = TaskRunner::start(proxy->stop());
        QVERIFY(waitUntil([&] { return s->done; }));
        QVERIFY(!proxy->isRunning());
        // Once stopped the proxy has no base address, so baseUrl() comes back empty; callers have
        // to check it before using it.
        QVERIFY(!proxy->baseUrl());
        // Status 0 stands for no HTTP answer at all, as opposed to an error status sent by the
        // proxy.
        QCOMPARE(ask(QUrl(url)).status, 0); // nothing listens
        auto again = TaskRunner::start(proxy->start("127.0.0.1"));
        QVERIFY(waitUntil([&] { return again->done; }));
        QVERIFY(proxy->isRunning());
        // The new start may get another port, so the address is put together from the new base and
        // the old token. A 404 then speaks about the token and not about a dead port.
        QCOMPARE(ask(QUrl(*proxy->baseUrl() + "/stream/" + tokenOf(url))).status, 404); // routes were forgotten
    }

    // A receiver that stops reading must stop the upstream download instead of growing memory.
    void pausedReceiverHoldsBackTheUpstream()
    {
        QTcpServer origin;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        // Bytes the origin has handed to its socket. Since the origin writes only while its own
        // queue is short, this number stops growing when the proxy stops reading.
        qint64 sent = 0;
        // Transport-stream packets, which the route's table stripping passes on.
        QByteArray packet(188, 'T');
        // 0x47 is the sync byte. The next two bytes, 0x01 and "T" (0x54), give packet identifier
        // 0x154, which is not 0, the identifier of the program association table.
        packet[0] = 0x47;
        packet[1] = 0x01;
        // 348 packets of 188 bytes make 65424 bytes, just under 64 KiB and a whole number of
        // packets, so each chunk starts on a packet boundary.
        const QByteArray chunk = packet.repeated(348);
        connect(&origin, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = origin.nextPendingConnection();
            // Tops the socket's queue up to about 256 KiB and returns. bytesWritten calls it again
            // whenever the system has taken some of the queue, so the origin sends as fast as the
            // proxy reads and no faster.
            auto pump = [s, &sent, chunk] {
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 256 * 1024) {
                    s->write(chunk);
                    sent += chunk.size();
                }
            };
            connect(s, &QTcpSocket::readyRead, s, [s, pump] {
                if (s->readAll().contains("\r\n\r\n") || true) {
                    // readyRead can fire more than once for one request; the property makes sure
                    // the response head is written a single time.
                    if (s->property("started").toBool())
                        return;
                    s->setProperty("started", true);
                    // Without a Content-Length the body lasts until the connection closes, which
                    // makes this an endless stream.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nConnection: close\r\n\r\n");
                    pump();
                }
            });
            connect(s, &QTcpSocket::bytesWritten, s, pump);
        });

        auto proxy = startedProxy();
        const QUrl url(proxy->registerMedia(QStringLiteral("http://127.0.0.1:%1/live.ts").arg(origin.serverPort())));
        QTcpSocket client;
        // With a limited read buffer and no reads, the socket stops taking data from the system
        // once 16 KiB are held. The system's buffers then fill, and the proxy can no longer write
        // to this client.
        client.setReadBufferSize(16 * 1024);
        client.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(client.waitForConnected(10000));
        client.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(waitUntil([&] { return sent > 0; }, 20000));
        // Let every buffer on the way fill, then see the upstream stall.
        QTest::qWait(3000);
        // Two readings are taken after the wait: how much went out in total, and how much still
        // goes out in the next 1.5 s.
        const qint64 stalledAt = sent;
        QTest::qWait(1500);
        // Some drift is allowed while the last buffers fill. The second limit bounds what all the
        // buffers between origin and client may have swallowed.
        QVERIFY2(sent - stalledAt < 8 * 1024 * 1024, qPrintable(QString::number(sent - stalledAt)));
        QVERIFY2(stalledAt < 96 * 1024 * 1024, qPrintable(QString::number(stalledAt)));
        // Reading again lets the stream go on.
        client.setReadBufferSize(0);
        // A read buffer size of 0 means no limit, so the client now takes all that comes. The
        // origin sending another 4 MiB shows that the proxy resumed its upstream and had not
        // merely dropped it.
        const qint64 before = sent;
        QVERIFY(waitUntil([&] {
            client.readAll();
            return sent > before + 4 * 1024 * 1024;
        }, 30000));
    }

    void ffmpegPlaylistsRewriteCleanly()
    {
        auto proxy = startedProxy();
        const QString master = m_upstream.url("/hls/master.m3u8").toString();
        const QString url = proxy->registerMedia(master, false);
        const QString token = tokenOf(url);
        const QString prefix = *proxy->baseUrl() + "/stream/" + token;

        const Answer masterAnswer = ask(QUrl(url));
        QCOMPARE(masterAnswer.status, 200);
        // A parser that shares no code with the proxy reads the result, so a playlist that only
        // the proxy's own code understands would not pass.
        const QJsonObject parsedMaster = parseWithHlsParser(masterAnswer.body);
        QVERIFY2(parsedMaster.value("master").toBool(), masterAnswer.body.constData());
        const QJsonArray variants = parsedMaster.value("uris").toArray();
        // Two variants, as given by "-var_stream_map" in initTestCase().
        QCOMPARE(variants.size(), 2);
        for (const QJsonValue &v : variants) {
            const QString variant = v.toString();
            QVERIFY2(variant.startsWith(prefix + "?url="), qPrintable(variant));
            // Decoding the query fully undoes encodeUriComponent() and gives back the upstream
            // address for checking.
            const QString upstream = QUrlQuery(QUrl(variant)).queryItemValue("url", QUrl::FullyDecoded);
            QVERIFY(upstream.startsWith(m_upstream.url("/hls/stream_").toString()));

            // The variant is asked for under the master's token: rewriting the master admitted
            // this address, and rewriting the variant admits the segments below in turn.
            const Answer media = ask(QUrl(variant));
            QCOMPARE(media.status, 200);
            const QJsonObject parsedMedia = parseWithHlsParser(media.body);
            QVERIFY(!parsedMedia.value("master").toBool());
            const QJsonArray segments = parsedMedia.value("uris").toArray();
            QVERIFY(segments.size() >= 3);
            // As many segments as addresses means that no other address was left among them.
            QCOMPARE(parsedMedia.value("segments").toInt(), segments.size());
            int n = 0;
            for (const QJsonValue &s : segments) {
                const QString segment = s.toString();
                // Numbering starts again at seg1 for each media playlist, and the addresses carry
                // it without gaps.
                QVERIFY2(segment.startsWith(prefix + "/seg" + QString::number(++n) + ".ts?url="), qPrintable(segment));
                const QString segUpstream = QUrlQuery(QUrl(segment)).queryItemValue("url", QUrl::FullyDecoded);
                // Mapping the upstream path back to the ffmpeg output shows that the address was
                // resolved to a segment that exists, even for those not fetched.
                QFile file(m_media.filePath("." + QUrl(segUpstream).path()));
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(segUpstream));
                if (n == 1) {
                    const Answer bytes = ask(QUrl(segment));
                    QCOMPARE(bytes.status, 200);
                    QCOMPARE(bytes.headers.value("content-type"), QByteArray("video/mp2t"));
                    // Relaying must not change a byte of the segment; the file ffmpeg wrote is the
                    // reference.
                    QCOMPARE(bytes.body, file.readAll());
                }
            }
        }
    }

    // A playlist line and a redirect both name a service that only this machine should reach
    // (127.0.0.3 here) while the registered stream counts as public (127.0.0.1 is classed so):
    // the proxy never connects to it. The same stream classed as on this machine may.
    void fetchesStayWithinTheStreamsReach()
    {
        QTcpServer privateService;
        QVERIFY(privateService.listen(QHostAddress("127.0.0.3")));
        int privateConnections = 0;
        connect(&privateService, &QTcpServer::newConnection, this, [&] {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied until it returns null.
            while (QTcpSocket *s = privateService.nextPendingConnection()) {
                ++privateConnections;
                // "G" is a sync byte: the start of a packet, which a stripping route passes on.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: 7\r\n\r\nGsecret");
                s->disconnectFromHost();
            }
        });
        const QByteArray secret = "http://127.0.0.3:" + QByteArray::number(privateService.serverPort()) + "/secret.ts";
        m_upstream.route("/reach/index.m3u8", [secret](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}},
                                    "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n" + secret + "\n#EXT-X-ENDLIST\n"};
        });
        m_upstream.route("/reach/moved.ts", [secret](const LoopbackRequest &) {
            return LoopbackResponse{302, {{"Location", secret}}, {}};
        });

        for (const bool streamIsPublic : {true, false}) {
            auto proxy = startedProxy();
            if (streamIsPublic)
                proxy->setAddressClassifier([](const QHostAddress &a) {
                    return a == QHostAddress(QHostAddress::LocalHost) ? AddressClass::Kind::Public : AddressClass::classify(a);
                });
            privateConnections = 0;
            const Answer redirected = ask(QUrl(proxy->registerMedia(m_upstream.url("/reach/moved.ts").toString())));
            const QString playlistUrl = proxy->registerMedia(m_upstream.url("/reach/index.m3u8").toString());
            const Answer playlist = ask(QUrl(playlistUrl));
            QCOMPARE(playlist.status, 200);
            const QString segment = *proxy->baseUrl() + "/stream/" + tokenOf(playlistUrl) + "/seg1.ts?url="
                                    + HlsParser::encodeUriComponent(QString::fromUtf8(secret));
            // The private address has to be listed in the playlist, so that it passes the check
            // against addresses the proxy did not write. What stops it below is then the rule on
            // reach, with 500 instead of 403.
            QVERIFY2(playlist.body.contains(segment.toUtf8()), playlist.body.constData());
            const Answer listed = ask(QUrl(segment));
            if (streamIsPublic) {
                QCOMPARE(redirected.status, 500);
                QCOMPARE(listed.status, 500);
                QVERIFY(redirected.body.isEmpty() && listed.body.isEmpty());
                // The status alone would not tell whether a connection was opened and then given
                // up; the counter does.
                QCOMPARE(privateConnections, 0);
            } else {
                QCOMPARE(redirected.body, QByteArray("Gsecret"));
                QCOMPARE(listed.body, QByteArray("Gsecret"));
                // One connection for the followed redirect and one for the listed segment.
                QCOMPARE(privateConnections, 2);
            }
        }
    }

    // An upstream that never answers gets the receiver a 504; one that stops sending in the
    // middle of a body ends the receiver's connection (time-outs shortened for the test).
    void silentUpstreamsTimeOut()
    {
        // One whole transport-stream packet, which the route's table stripping passes on at once.
        static const QByteArray firstPacket = QByteArray("G\x01\x00\x10", 4) + QByteArray(184, 'f');
        m_upstream.route("/quiet/none.ts", [](const LoopbackRequest &) {
            LoopbackResponse r;
            r.stall = true;
            return r;
        });
        m_upstream.route("/quiet/half.ts", [](const LoopbackRequest &) {
            // The head promises 1000 bytes, but only the one packet of 188 follows and the
            // connection stays open, so the proxy sees silence and not an end. firstPacket is
            // static, which lets this lambda use it without a capture.
            LoopbackResponse r = LoopbackResponse::verbatimPieces(
                {"HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: 1000\r\n\r\n", firstPacket});
            r.keepOpen = true;
            return r;
        });
        m_upstream.route("/quiet/half.m3u8", [](const LoopbackRequest &) {
            LoopbackResponse r = LoopbackResponse::verbatimPieces(
                {"HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\nContent-Length: 1000\r\n\r\n",
                 "#EXTM3U\n"});
            r.keepOpen = true;
            return r;
        });
        auto proxy = startedProxy();
        proxy->setTimeouts({50, 50});

        QCOMPARE(ask(QUrl(proxy->registerMedia(m_upstream.url("/quiet/none.ts").toString()))).status, 504);
        // A playlist is read whole before anything is answered, so even one that stops halfway can
        // still become a clean 504.
        QCOMPARE(ask(QUrl(proxy->registerMedia(m_upstream.url("/quiet/half.m3u8").toString()))).status, 504);

        // Here the 200 and the first packet have already gone out, so the status can no longer
        // change. Closing the connection short of the promised length is how the receiver learns
        // of the failure.
        const QUrl url(proxy->registerMedia(m_upstream.url("/quiet/half.ts").toString()));
        QTcpSocket client;
        client.connectToHost(url.host(), quint16(url.port()));
        QVERIFY(client.waitForConnected(10000));
        client.write("GET " + url.path().toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray received;
        // Collects while waiting, since the test needs both what arrived and the fact that the
        // proxy closed the connection.
        QVERIFY(waitUntil([&] {
            received += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        }, 30000));
        received += client.readAll();
        QVERIFY2(received.startsWith("HTTP/1.1 200"), received.constData());
        // The body is exactly the one packet, straight after the head: what was received is
        // delivered, and no error text is added behind it.
        QVERIFY(received.endsWith("\r\n\r\n" + firstPacket));
    }

    // A playlist that trickles in, each byte well within the silence allowed, is never ended by
    // silence: the deadline for a text read whole ends it with 504. The origin runs in a process
    // of its own, so its bytes come at its own pace (time limits shortened for the test).
    void tricklingPlaylistGetsItsErrorByTheDeadline()
    {
        QTemporaryDir empty;
        ChildHttpOrigin origin;
        // start() returns an error text, so an empty string means that the origin is running.
        QCOMPARE(origin.start(empty.path()), QString());
        auto proxy = startedProxy();
        MediaProxy::Timeouts timeouts;
        // Both limits on silence are set far above the 1.5 s for the whole text, so a 504 that
        // comes in time can only be due to that last one.
        timeouts.headersMs = 10000;
        timeouts.idleMs = 10000;
        timeouts.wholeTextMs = 1500;
        proxy->setTimeouts(timeouts);
        const Answer answer = ask(QUrl(proxy->registerMedia(origin.url("/drip/live.m3u8?every=100").toString())));
        QCOMPARE(answer.status, 504);
        QVERIFY(answer.body.isEmpty());
    }

    // An upstream that compresses although asked not to: playlists are read decoded and
    // rewritten; other bodies pass as they came, still saying how they are coded.
    void compressedUpstreams_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("gzip") << QByteArray("gzip");
        // x-gzip is an old name for gzip, so its row gets the same coded bytes under the other
        // label.
        QTest::newRow("x-gzip") << QByteArray("x-gzip");
        QTest::newRow("deflate") << QByteArray("deflate");
    }
    void compressedUpstreams()
    {
        QFETCH(QByteArray, encoding);
        const QByteArray playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg.ts\n#EXT-X-ENDLIST\n";
        // Both gzip names select the gzip wrapper; "deflate" selects the zlib one, which is what
        // HTTP means by that name.
        const QByteArray segment = compressed(QByteArray(4000, 'G'), encoding != "deflate");
        m_upstream.route("/coded/index.m3u8", [=](const LoopbackRequest &) {
            return LoopbackResponse{200,
                                    {{"Content-Type", "application/vnd.apple.mpegurl"}, {"Content-Encoding", encoding}},
                                    compressed(playlist, encoding != "deflate")};
        });
        m_upstream.route("/coded/seg.ts", [=](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "video/mp2t"}, {"Content-Encoding", encoding}}, segment};
        });
        auto proxy = startedProxy();
        const QString url = proxy->registerMedia(m_upstream.url("/coded/index.m3u8").toString());
        const Answer rewritten = ask(QUrl(url));
        QCOMPARE(rewritten.status, 200);
        // The rewritten playlist is plain text, so passing on the upstream's Content-Encoding
        // would make the receiver try to unpack it.
        QVERIFY(!rewritten.headers.contains("content-encoding"));
        const QString segmentUrl = *proxy->baseUrl() + "/stream/" + tokenOf(url) + "/seg1.ts?url="
                                   + HlsParser::encodeUriComponent(m_upstream.url("/coded/seg.ts").toString());
        // This shows that the playlist was decoded before rewriting: the coded bytes hold no
        // address to find.
        QVERIFY2(rewritten.body.contains(segmentUrl.toUtf8()), rewritten.body.constData());
        const Answer passed = ask(QUrl(segmentUrl));
        QCOMPARE(passed.status, 200);
        QCOMPARE(passed.headers.value("content-encoding"), encoding);
        // Compared with the coded bytes and not with the 4000 plain ones, because the body is
        // passed on still compressed and the header above has to match it.
        QCOMPARE(passed.body, segment);
    }

    void mpvPlaysThroughTheProxy()
    {
        auto proxy = startedProxy();
        const QString url = proxy->registerMedia(m_upstream.url("/hls/master.m3u8").toString(), false);
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::MergedChannels);
        // The null outputs let mpv decode without a screen or sound device, and "--end=2" stops it
        // halfway through the 4 s clip.
        mpv.start("mpv", {"--no-config", "--vo=null", "--ao=null", "--end=2", "--msg-level=all=info", url});
        QVERIFY(mpv.waitForStarted(20000));
        // The event loop must run: the proxy lives in this process.
        QVERIFY(waitUntil([&] { return mpv.state() == QProcess::NotRunning; }, 120000));
        const QString log = QString::fromUtf8(mpv.readAll());
        // mpv's log is printed when a check fails, since the exit code alone does not say which
        // request went wrong.
        QVERIFY2(mpv.exitStatus() == QProcess::NormalExit && mpv.exitCode() == 0, qPrintable(log));
        // Either form of the track line counts as proof that mpv found the video behind the
        // rewritten addresses.
        QVERIFY2(log.contains("Video --vid=1") || log.contains("(+) Video"), qPrintable(log));
        QVERIFY2(!log.contains("Failed to open"), qPrintable(log));
    }
};

// The application object is needed before the tests run, as the proxy, its upstream and the waits
// all depend on an event loop.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstMediaProxy t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_media_proxy.moc"
