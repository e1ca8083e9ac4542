// The proxy's fetch waits against an origin in another process: a short body arrives together
// with the connection's close, so the upstream signals twice before the waiting coroutine runs
// again. Every wait must survive that, over many fetches in a row: whole-body fetches, the
// alternate-audio registration (it fetches three playlists), and the whole-stream route to a
// receiver that reads slower than the origin sends.
#include "../common/task_runner.h"
#include "cast/core/media_proxy.h"
#include "cast/core/scoped_fetch.h"
#include "child_http_origin.h"
#include "core/net/http_client.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A coroutine of its own (not a lambda): its arguments live in its frame across the waits.
QCoro::Task<void> fetchInto(QUrl url, std::shared_ptr<ScopedFetchResult> out)
{
    *out = co_await ScopedFetch::get(url, std::make_shared<FetchScope>(url.host()), 20000, 16 * 1024 * 1024);
}

QCoro::Task<void> clientFetchInto(QUrl url, std::shared_ptr<HttpResponse> out)
{
    HttpRequestOptions options;
    options.deadlineMs = 20000;
    *out = co_await HttpClient::fetch(url, options);
}

QCoro::Task<void> registerInto(MediaProxy *proxy, QString masterUrl, std::shared_ptr<std::optional<QString>> out)
{
    *out = co_await proxy->registerAltAudioMuxed(masterUrl);
}

QByteArray pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray mediaPlaylist(const QString &prefix, int segments)
{
    QByteArray t = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n";
    for (int i = 0; i < segments; ++i)
        t += "#EXTINF:4.0,\n" + prefix.toUtf8() + QByteArray::number(i) + ".ts\n";
    return t + "#EXT-X-ENDLIST\n";
}
} // namespace

class TstFetchWaits : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ChildHttpOrigin m_origin;
    static constexpr int kRounds = 20;
    static constexpr int kSegments = 10;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir root(m_dir.path());
        writeFile(root.filePath("short.txt"), "hello world");
        writeFile(root.filePath("medium.bin"), pattern(200 * 1000, 'a'));
        QVERIFY(root.mkpath("hls"));
        writeFile(root.filePath("hls/master.m3u8"),
                  "#EXTM3U\n"
                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"English\",DEFAULT=NO,URI=\"en.m3u8\"\n"
                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Spanish\",DEFAULT=YES,URI=\"es.m3u8\"\n"
                  "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",AUDIO=\"aud\"\n"
                  "video.m3u8\n");
        writeFile(root.filePath("hls/video.m3u8"), mediaPlaylist("v", 3));
        writeFile(root.filePath("hls/es.m3u8"), mediaPlaylist("es", 3));
        writeFile(root.filePath("hls/en.m3u8"), mediaPlaylist("en", 3));
        // Segments for the whole-stream route: more than the route holds back for a slow receiver.
        writeFile(root.filePath("hls/list.m3u8"), mediaPlaylist("seg", kSegments));
        for (int i = 0; i < kSegments; ++i)
            writeFile(root.filePath(QStringLiteral("hls/seg%1.ts").arg(i)), pattern(1024 * 1024, char('A' + i)));
        QCOMPARE(m_origin.start(m_dir.path()), QString());
    }

    void repeatedFetchesOfWholeBodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("short body with the close") << "/short.txt" << QByteArray("hello world");
        QTest::newRow("body over several reads") << "/medium.bin" << pattern(200 * 1000, 'a');
    }
    void repeatedFetchesOfWholeBodies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        for (int round = 0; round < kRounds; ++round) {
            auto scoped = std::make_shared<ScopedFetchResult>();
            auto plain = std::make_shared<HttpResponse>();
            auto a = TaskRunner::start(fetchInto(m_origin.url(path), scoped));
            auto b = TaskRunner::start(clientFetchInto(m_origin.url(path), plain));
            QVERIFY(waitUntil([&] { return a->done && b->done; }, 30000));
            QVERIFY2(scoped->isSuccess(), qPrintable(scoped->error));
            QCOMPARE(scoped->body, body);
            QVERIFY2(plain->isSuccess(), qPrintable(plain->errorString));
            QCOMPARE(plain->body, body);
        }
    }

    void repeatedAltAudioRegistrations()
    {
        MediaProxy proxy;
        auto started = TaskRunner::start(proxy.start("127.0.0.1"));
        QVERIFY(waitUntil([&] { return started->done; }, 20000));
        QVERIFY(!started->failed());
        for (int round = 0; round < kRounds; ++round) {
            auto url = std::make_shared<std::optional<QString>>();
            auto t = TaskRunner::start(registerInto(&proxy, m_origin.url("/hls/master.m3u8").toString(), url));
            QVERIFY(waitUntil([&] { return t->done; }, 30000));
            QVERIFY2(url->has_value(), qPrintable(QString::number(round)));
        }
    }

    // The route holds back while the receiver has more than a few MiB unread: curl, reading at a
    // limited rate, still gets every segment back to back.
    void wholeStreamToASlowReceiver()
    {
        MediaProxy proxy;
        auto started = TaskRunner::start(proxy.start("127.0.0.1"));
        QVERIFY(waitUntil([&] { return started->done; }, 20000));
        const QString url = *proxy.baseUrl() + "/ts-stream/"
                            + proxy._addRoute(MediaProxy::RouteType::hlsStream, m_origin.url("/hls/list.m3u8").toString());
        const QString out = QDir(m_dir.path()).filePath("whole.ts");
        QProcess curl;
        curl.start("curl", {"-s", "-f", "--noproxy", "*", "--limit-rate", "40M", "-o", out, url});
        QVERIFY(curl.waitForStarted(10000));
        QVERIFY(waitUntil([&] { return curl.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(curl.exitCode(), 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray expected;
        for (int i = 0; i < kSegments; ++i)
            expected += pattern(1024 * 1024, char('A' + i));
        QVERIFY(f.readAll() == expected);
    }
};

QTEST_GUILESS_MAIN(TstFetchWaits)
#include "tst_fetch_waits.moc"
