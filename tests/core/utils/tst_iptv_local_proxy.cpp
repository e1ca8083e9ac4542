// The LAN proxy against real peers on 127.0.0.1: its route table, the token, the folder
// checks, byte ranges, mpv playing through "/file", and a relay to a client that stops reading.
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "core/utils/iptv_local_proxy.h"
#include "raw_http_client.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

namespace {

qint64 vmRssKb()
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray target(const QByteArray &route, const QString &filePath, const QByteArray &token)
{
    QByteArray t = route + "?";
    if (!filePath.isNull())
        t += "path=" + QUrl::toPercentEncoding(filePath) + "&";
    return t + "token=" + token;
}

QString sourceDir() { return QStringLiteral(VIREMO_SOURCE_DIR); }

} // namespace

class TestIptvLocalProxy : public QObject
{
    Q_OBJECT

    IptvLocalProxy &proxy = IptvLocalProxy::_instance();
    QTemporaryDir m_root;
    QString m_downloads, m_recordings, m_movie;
    HttpServer m_upstream;

    QByteArray token() const
    {
        return QUrlQuery(QUrl(proxy.proxyUrl())).queryItemValue("token").toLatin1();
    }
    quint16 port() const { return proxy.port().value_or(0); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_downloads = m_root.filePath("docs/iptv_downloads");
        m_recordings = m_root.filePath("recs");
        QVERIFY(QDir().mkpath(m_downloads) && QDir().mkpath(m_recordings));
        proxy.setServedFoldersProvider([this] { return QStringList{m_downloads, m_recordings}; });

        // A film as ffmpeg writes it by default: the index (moov) after the media data.
        m_movie = m_downloads + "/Film_1700000000000.mp4";
        QProcess ff;
        ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=20:size=320x240:rate=25", "-f",
                            "lavfi", "-i", "sine=duration=20", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25",
                            "-c:a", "aac", m_movie});
        QVERIFY(ff.waitForFinished(120000));
        QCOMPARE(ff.exitCode(), 0);
        QFile movie(m_movie);
        QVERIFY(movie.open(QIODevice::ReadOnly));
        const QByteArray data = movie.readAll();
        QVERIFY2(data.indexOf("moov") > data.indexOf("mdat"), "the test film must not be fast-start");

        QVERIFY(writeFile(m_downloads + "/Show_1.mkv", QByteArray(1000, 'k')));
        QVERIFY(writeFile(m_downloads + "/sub/Inner_1.ts", QByteArray(188 * 3, 'G')));
        QVERIFY(writeFile(m_downloads + "/Show%41_2.ts", QByteArray(188 * 2, 'G')));
        QVERIFY(writeFile(m_recordings + "/Canal_1.ts", QByteArray(188 * 10, 'G')));
        QVERIFY(writeFile(m_root.filePath("docs/iptv_downloads-old/Secret.mp4"), "sibling"));
        QVERIFY(writeFile(m_root.filePath("outside/Secret.mp4"), "outside"));
        QVERIFY(QFile::link(m_root.filePath("outside/Secret.mp4"), m_downloads + "/Link.mp4"));
        QVERIFY(QFile::link(m_root.filePath("outside"), m_downloads + "/linkdir"));

        m_upstream.addRoute("/live", [](const HttpServerRequest &r, HttpResponseWriter *w) {
            QByteArray body;
            for (const auto &h : r.headers)
                body += h.first.toLower() + ": " + h.second + "\n";
            w->respond(200, {{"Content-Type", "video/mp2t"}, {"Access-Control-Allow-Origin", "http://elsewhere"}}, body);
        });
        QVERIFY(m_upstream.listen(QHostAddress::LocalHost));
    }

    void cleanupTestCase() { proxy.stop(); }

    void startBindsLoopbackWithFreshPortAndToken()
    {
        LogCapture log;
        QVERIFY(proxy.start(""));
        QCOMPARE(proxy.host().value_or(""), QString("127.0.0.1"));
        const quint16 firstPort = port();
        const QByteArray firstToken = token();
        QVERIFY(firstPort > 0);
        QVERIFY(firstToken.size() >= 32);
        QVERIFY(log.contains(QString("[IPTV Proxy] Server started at http://127.0.0.1:%1/ for stream: ").arg(firstPort)));
        QVERIFY(!log.contains(QString::fromLatin1(firstToken)));

        QVERIFY(proxy.start(""));
        QVERIFY(port() != firstPort);
        QVERIFY(token() != firstToken);
        QVERIFY(!RawHttpClient(firstPort).connectToServer(3000));
        // The previous token opens nothing on the new server.
        QCOMPARE(RawHttpClient::get(port(), target("/file", m_movie, firstToken)).status, 403);
        QCOMPARE(proxy.fileUrl(m_movie),
                 QString("http://127.0.0.1:%1/file?path=%2&token=%3")
                     .arg(port())
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(m_movie)), QString::fromLatin1(token())));
        QCOMPARE(proxy.proxyUrl(), QString("http://127.0.0.1:%1/stream?token=%2").arg(port()).arg(QString::fromLatin1(token())));
    }

    void stopKeepsHost()
    {
        LogCapture log;
        QVERIFY(proxy.start(""));
        const quint16 p = port();
        proxy.stop();
        QVERIFY(!proxy.port().has_value());
        QCOMPARE(proxy.host().value_or(""), QString("127.0.0.1"));
        QVERIFY(log.contains("[IPTV Proxy] Server stopped."));
        QVERIFY(!RawHttpClient(p).connectToServer(3000));
        // The player's fallback address while stopped.
        QVERIFY(proxy.fileUrl("/x.mp4").startsWith("http://127.0.0.1:3000/file?path=%2Fx.mp4"));
    }

    // The file a "/file" address names, whatever its port and token (resume points are kept
    // under it); any other address names none.
    void filePathOfAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("path"); // "" for none
        const QString odd = QStringLiteral("/d/Película & 100%+más #1.mp4");
        QTest::newRow("own address") << proxy.fileUrl(odd) << odd;
        QTest::newRow("other port and token") << "http://127.0.0.1:4711/file?path=%2Fa%2Fb.mp4&token=zz" << "/a/b.mp4";
        QTest::newRow("stream route") << "http://127.0.0.1:4711/stream?token=zz" << "";
        QTest::newRow("other host") << "http://10.0.0.2:4711/file?path=%2Fa.mp4" << "";
        QTest::newRow("https") << "https://127.0.0.1:4711/file?path=%2Fa.mp4" << "";
        QTest::newRow("no path") << "http://127.0.0.1:4711/file?token=zz" << "";
        QTest::newRow("plain file path") << "/a/b.mp4" << "";
        QTest::newRow("empty") << "" << "";
    }
    void filePathOfAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, path);
        QCOMPARE(IptvLocalProxy::filePathOf(address).value_or(QString()), path);
    }

    void routeTable_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("file mp4") << QByteArray("GET") << QByteArray("/file") << "movie" << true << 200 << QByteArray("video/mp4");
        QTest::newRow("file mkv") << QByteArray("GET") << QByteArray("/file") << "Show_1.mkv" << true << 200
                                  << QByteArray("video/MP2T");
        QTest::newRow("recording") << QByteArray("GET") << QByteArray("/file") << "rec" << true << 200 << QByteArray("video/MP2T");
        QTest::newRow("file in subfolder") << QByteArray("GET") << QByteArray("/file") << "sub/Inner_1.ts" << true << 200
                                           << QByteArray("video/MP2T");
        QTest::newRow("file named with an escape") << QByteArray("GET") << QByteArray("/file") << "Show%41_2.ts" << true << 200
                                                   << QByteArray("video/MP2T");
        QTest::newRow("file head") << QByteArray("HEAD") << QByteArray("/file") << "movie" << true << 200 << QByteArray("video/mp4");
        QTest::newRow("file options") << QByteArray("OPTIONS") << QByteArray("/file") << "Show_1.mkv" << true << 200
                                      << QByteArray("video/MP2T");
        QTest::newRow("file without path") << QByteArray("GET") << QByteArray("/file") << QString() << true << 400 << QByteArray();
        QTest::newRow("stream without url") << QByteArray("GET") << QByteArray("/stream") << QString() << true << 500 << QByteArray();
        QTest::newRow("other path") << QByteArray("GET") << QByteArray("/files") << QString() << true << 404 << QByteArray();
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << QString() << true << 404 << QByteArray();
        QTest::newRow("post") << QByteArray("POST") << QByteArray("/file") << "movie" << true << 405 << QByteArray();
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray("/stream") << QString() << true << 405 << QByteArray();
        QTest::newRow("file no token") << QByteArray("GET") << QByteArray("/file") << "movie" << false << 403 << QByteArray();
        QTest::newRow("stream no token") << QByteArray("GET") << QByteArray("/stream") << QString() << false << 403 << QByteArray();
        QTest::newRow("unknown no token") << QByteArray("GET") << QByteArray("/x") << QString() << false << 404 << QByteArray();
    }
    void routeTable()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, route);
        QFETCH(QString, file);
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QVERIFY(proxy.start(""));
        QString path = file;
        if (file == "movie")
            path = m_movie;
        else if (file == "rec")
            path = m_recordings + "/Canal_1.ts";
        else if (!file.isNull())
            path = m_downloads + "/" + file;
        QByteArray t = route + "?";
        if (!path.isNull())
            t += "path=" + QUrl::toPercentEncoding(path) + "&";
        if (withToken)
            t += "token=" + token();
        const bool head = method == "HEAD";
        const RawHttpAnswer a = RawHttpClient::exchange(port(), method + " " + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", head);
        QCOMPARE(a.status, status);
        if (status == 200) {
            QCOMPARE(a.header("content-type"), contentType);
            QCOMPARE(a.header("content-length"), QByteArray::number(QFileInfo(path).size()));
            QCOMPARE(a.header("access-control-allow-origin"), QByteArray("*"));
            QCOMPARE(a.header("access-control-allow-methods"), QByteArray("GET, OPTIONS"));
            QCOMPARE(a.header("accept-ranges"), QByteArray("bytes"));
            if (!head) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QVERIFY(a.body == f.readAll());
            } else {
                QVERIFY(a.body.isEmpty());
            }
        } else {
            QVERIFY(a.body.isEmpty());
        }
        if (status == 405)
            QCOMPARE(a.header("allow"), QByteArray("GET, HEAD, OPTIONS"));
    }

    void tokenForms_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::newRow("wrong") << QByteArray("&token=00000000000000000000000000000000");
        QTest::newRow("empty") << QByteArray("&token=");
        QTest::newRow("prefix") << QByteArray("&token=PREFIX");
        QTest::newRow("longer") << QByteArray("&token=LONGER");
        QTest::newRow("other key") << QByteArray("&tok=RIGHT");
    }
    void tokenForms()
    {
        QFETCH(QByteArray, suffix);
        QVERIFY(proxy.start(""));
        const QByteArray t = token();
        suffix.replace("PREFIX", t.left(t.size() - 1)).replace("LONGER", t + "0").replace("RIGHT", t);
        const RawHttpAnswer a = RawHttpClient::get(port(), "/file?path=" + QUrl::toPercentEncoding(m_movie) + suffix);
        QCOMPARE(a.status, 403);
        QVERIFY(a.body.isEmpty());
    }

    void traversalIsAMissingFile_data()
    {
        QTest::addColumn<QByteArray>("encodedPath"); // the query value exactly as sent
        auto enc = [](const QString &p) { return QUrl::toPercentEncoding(p); };
        const QString d = m_downloads;
        QTest::newRow("dot dot") << enc(d + "/../../outside/Secret.mp4");
        QTest::newRow("dot dot encoded twice") << QByteArray(enc(d) + "%252f%252e%252e%252f%252e%252e%252foutside%252fSecret.mp4");
        QTest::newRow("dot dot raw in query") << QByteArray(enc(d) + "/%2e%2e/%2e%2e/outside/Secret.mp4");
        QTest::newRow("symlink to a file outside") << enc(d + "/Link.mp4");
        QTest::newRow("symlinked folder") << enc(d + "/linkdir/Secret.mp4");
        QTest::newRow("sibling sharing the prefix") << enc(d + "-old/Secret.mp4");
        QTest::newRow("absolute outside") << enc(m_root.filePath("outside/Secret.mp4"));
        QTest::newRow("system file") << enc("/etc/passwd");
        QTest::newRow("relative") << enc("outside/Secret.mp4");
        QTest::newRow("the folder itself") << enc(d);
        QTest::newRow("missing") << enc(d + "/Nothing.mp4");
        QTest::newRow("empty") << QByteArray();
    }
    void traversalIsAMissingFile()
    {
        QFETCH(QByteArray, encodedPath);
        QVERIFY(proxy.start(""));
        LogCapture log;
        const RawHttpAnswer a = RawHttpClient::get(port(), "/file?path=" + encodedPath + "&token=" + token());
        QCOMPARE(a.status, 404);
        QVERIFY(a.body.isEmpty());
        QVERIFY(log.contains("[IPTV Proxy] Local file not found: "));
    }

    void withoutAProviderNoFileIsServed()
    {
        proxy.setServedFoldersProvider({});
        QVERIFY(proxy.start(""));
        const RawHttpAnswer a = RawHttpClient::get(port(), target("/file", m_movie, token()));
        proxy.setServedFoldersProvider([this] { return QStringList{m_downloads, m_recordings}; });
        QCOMPARE(a.status, 404);
        QVERIFY(a.body.isEmpty());
    }

    void rangeForms_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("count");
        QTest::newRow("first bytes") << QByteArray("bytes=0-99") << 206 << qint64(0) << qint64(100);
        QTest::newRow("open") << QByteArray("bytes=500-") << 206 << qint64(500) << qint64(-1);
        QTest::newRow("suffix") << QByteArray("bytes=-1000") << 206 << qint64(-1000) << qint64(1000);
        QTest::newRow("beyond") << QByteArray("bytes=999999999-") << 416 << qint64(0) << qint64(0);
        QTest::newRow("multi") << QByteArray("bytes=0-1,3-4") << 200 << qint64(0) << qint64(-1);
    }
    void rangeForms()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, first);
        QFETCH(qint64, count);
        QVERIFY(proxy.start(""));
        QFile f(m_movie);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        const qint64 size = data.size();
        if (first < 0)
            first += size;
        if (count < 0)
            count = size - first;
        const RawHttpAnswer a = RawHttpClient::get(port(), target("/file", m_movie, token()), "Range: " + range + "\r\n");
        QCOMPARE(a.status, status);
        if (status == 416) {
            QCOMPARE(a.header("content-range"), "bytes */" + QByteArray::number(size));
            return;
        }
        QCOMPARE(a.header("content-length"), QByteArray::number(count));
        if (status == 206)
            QCOMPARE(a.header("content-range"), "bytes " + QByteArray::number(first) + "-" + QByteArray::number(first + count - 1)
                                                     + "/" + QByteArray::number(size));
        QVERIFY(a.body == data.mid(first, count));
    }

    void mpvPlaysFromAPositionThroughFile()
    {
        QVERIFY(proxy.start(""));
        QProcess mpv;
        mpv.setProcessChannelMode(QProcess::MergedChannels);
        mpv.start("mpv", {"--no-config", "--ytdl=no", "--vo=null", "--ao=null", "--start=12", "--frames=10",
                          "--term-playing-msg=START=${=time-pos}", "--term-status-msg=POS=${=time-pos}",
                          proxy.fileUrl(m_movie)});
        QVERIFY(mpv.waitForStarted(10000));
        QVERIFY(waitUntil([&] { return mpv.state() == QProcess::NotRunning; }, 120000));
        const QString out = QString::fromUtf8(mpv.readAll());
        QCOMPARE(mpv.exitCode(), 0);
        QVERIFY2(!out.contains("Errors when loading file"), qPrintable(out));
        const QRegularExpression startRe("START=([0-9.]+)");
        const auto m = startRe.match(out);
        QVERIFY2(m.hasMatch(), qPrintable(out));
        QVERIFY2(m.captured(1).toDouble() >= 11.5, qPrintable(out));
        double lastPos = -1;
        auto it = QRegularExpression("POS=([0-9.]+)").globalMatch(out);
        while (it.hasNext())
            lastPos = it.next().captured(1).toDouble();
        QVERIFY2(lastPos >= 11.5 && lastPos < 14, qPrintable(out));
    }

    void relayPassesClientHeadersAndAddsCors()
    {
        const QString live = QString("http://127.0.0.1:%1/live").arg(m_upstream.port());
        QVERIFY(proxy.start(live));
        RawHttpAnswer a = RawHttpClient::get(port(), "/stream?token=" + token(), "User-Agent: VLC/3.0\r\nRange: bytes=0-\r\n");
        QCOMPARE(a.status, 200);
        QCOMPARE(a.header("content-type"), QByteArray("video/mp2t"));
        QCOMPARE(a.header("access-control-allow-origin"), QByteArray("*"));
        QCOMPARE(a.header("access-control-allow-methods"), QByteArray("GET, POST, OPTIONS"));
        QCOMPARE(a.header("access-control-allow-headers"), QByteArray("*"));
        QVERIFY(a.body.contains("user-agent: VLC/3.0\n"));
        QVERIFY(a.body.contains("range: bytes=0-\n"));
        QVERIFY(a.body.contains("accept-encoding: identity\n"));
        QVERIFY2(a.body.contains(QString("host: 127.0.0.1:%1\n").arg(m_upstream.port()).toLatin1()), a.body.constData());
        QVERIFY(!a.body.contains("token"));

        a = RawHttpClient::get(port(), "/stream?token=" + token());
        QVERIFY(a.body.contains("user-agent: IPTVSmarters\n"));
    }

    void relayFailuresAnswer500()
    {
        LogCapture log;
        QVERIFY(proxy.start("http://127.0.0.1:1/nothing"));
        RawHttpAnswer a = RawHttpClient::get(port(), "/stream?token=" + token());
        QCOMPARE(a.status, 500);
        QVERIFY(waitUntil([&] { return log.contains("[IPTV Proxy] Error piping stream: "); }));

        QVERIFY(proxy.start("file:///etc/passwd"));
        a = RawHttpClient::get(port(), "/stream?token=" + token());
        QCOMPARE(a.status, 500);
        QVERIFY(a.body.isEmpty());
    }

    void slowClientKeepsMemoryBounded()
    {
        const qint64 total = 200LL * 1024 * 1024;
        QProcess upstream;
        upstream.start("python3", {sourceDir() + "/tests/core/utils/peers/bulk_upstream.py", QString::number(total)});
        QVERIFY(upstream.waitForStarted(10000));
        QByteArray upstreamOut;
        auto pullUpstream = [&] { upstreamOut += upstream.readAllStandardOutput(); };
        QVERIFY(waitUntil([&] { pullUpstream(); return upstreamOut.contains('\n'); }, 20000));
        const QByteArray upstreamPort = upstreamOut.split('\n').first().split(' ').value(1);
        QVERIFY(proxy.start("http://127.0.0.1:" + QString::fromLatin1(upstreamPort) + "/big.ts"));

        const qint64 rssBefore = vmRssKb();
        QProcess client;
        client.start("python3", {sourceDir() + "/tests/core/utils/peers/stalled_client.py", QString::number(port()),
                                 QString::fromLatin1("/stream?token=" + token())});
        QVERIFY(client.waitForStarted(10000));

        // Wait until the upstream stops making progress (blocked by back-pressure) or has sent everything.
        auto sentSoFar = [&] {
            pullUpstream();
            const qsizetype at = upstreamOut.lastIndexOf("sent ");
            return at < 0 ? qint64(0) : upstreamOut.mid(at + 5).split('\n').first().toLongLong();
        };
        qint64 lastSent = -1;
        int quietRounds = 0;
        qint64 peakRss = rssBefore;
        while (quietRounds < 6 && sentSoFar() < total) {
            waitUntil([] { return false; }, 500);
            peakRss = qMax(peakRss, vmRssKb());
            const qint64 now = sentSoFar();
            quietRounds = now == lastSent && now > 0 ? quietRounds + 1 : 0;
            lastSent = now;
        }
        const qint64 sent = sentSoFar();
        peakRss = qMax(peakRss, vmRssKb());
        qInfo() << "upstream sent" << sent / 1024 << "KiB; RSS grew by" << (peakRss - rssBefore) << "KiB";
        QVERIFY2(sent < total / 2, "the upstream was drained although the client reads nothing");
        QVERIFY2(peakRss - rssBefore < 64 * 1024, "the relay buffered the stream in memory");

        client.closeWriteChannel(); // the client leaves
        QVERIFY(client.waitForFinished(10000));
        proxy.stop();
        upstream.kill();
        upstream.waitForFinished(10000);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvLocalProxy test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_iptv_local_proxy.moc"
