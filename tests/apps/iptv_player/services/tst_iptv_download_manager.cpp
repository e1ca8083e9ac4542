// Offline downloads against a real HTTP server on 127.0.0.1 and real files on disk.
#include "apps/iptv_player/services/iptv_download_manager.h"
#include "core/net/file_sender.h"
#include "core/net/http_response_writer.h"
#include "core/net/http_server.h"
#include "loopback_http_server.h"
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

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestIptvDownloadManager : public QObject
{
    Q_OBJECT

    IptvDownloadManager &manager = IptvDownloadManager::instance();
    QTemporaryDir m_root;
    QString m_folder, m_movie;
    HttpServer m_server;
    // Answers with a body shorter than its Content-Length and hangs up 50 ms later.
    LoopbackHttpServer m_raw{[](const LoopbackRequest &) {
        return LoopbackResponse::verbatimPieces({"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(5000, 'e')}, 50);
    }};
    QList<QPointer<HttpResponseWriter>> m_held;
    QString m_holdPath; // requests for this path wait for the test before they are answered
    QList<std::function<void()>> m_heldHeaders;
    QList<Table> m_events;
    Table m_lastValue;
    QByteArray m_lastAgent, m_lastAccept;
    bool m_finishedBeforeListed = false;
    qint64 m_clock = 1700000000000;

    QString url(const QString &path) const { return QString("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path); }
    bool start(const IptvChannelModel &t) { return QCoro::waitFor(manager.startDownload(t)); }
    bool finished(const QString &u) const { return manager.progress().value(u, -1) == 1.0; }
    QStringList partFiles() const { return QDir(m_folder).entryList({"*.part"}, QDir::Files); }
    QStringList mediaFiles() const
    {
        return QDir(m_folder).entryList({"*.mp4", "*.ts", "*.mkv", "*.part"}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_folder = m_root.filePath("iptv_downloads");
        manager.setDownloadsFolder(m_folder);
        manager.setClock([this] { return m_clock++; });
        connect(&manager, &IptvDownloadManager::progressStream, this, [this](const Table &t) {
            m_events.append(t);
            // A download that reaches 1.0 is already on the list.
            for (auto it = t.cbegin(); it != t.cend(); ++it) {
                if (it.value() == 1.0 && m_lastValue.value(it.key(), 1.0) < 1.0
                    && manager.getDownloadedChannels().isEmpty())
                    m_finishedBeforeListed = true;
            }
            m_lastValue = t;
        });

        m_movie = m_root.filePath("source.mp4");
        QProcess ff;
        ff.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=8:size=320x240:rate=25", "-f", "lavfi",
                            "-i", "sine=duration=8", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", m_movie});
        QVERIFY(ff.waitForFinished(120000));
        QCOMPARE(ff.exitCode(), 0);

        m_server.addRoute("/movie.mp4", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
            m_lastAgent = r.header("user-agent");
            m_lastAccept = r.header("accept");
            FileSender::send(m_movie, r, w, {});
        });
        m_server.addRoute("/live.ts", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->writeHead(200, {{"Content-Type", "video/mp2t"}}); // no length: ends when the connection closes
            QPointer<HttpResponseWriter> g(w);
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
            const int left = r.path.mid(5).toInt();
            w->respond(302, {{"Location", left > 1 ? QString("/hop/%1").arg(left - 1).toLatin1() : QByteArray("/movie.mp4")}});
        });
        m_server.addRoute("/to-file", [](const HttpServerRequest &, HttpResponseWriter *w) {
            w->respond(302, {{"Location", "file:///etc/passwd"}});
        });
        // Headers and half the body, then waits for the test to release it.
        m_server.addPrefixRoute("/held/", [this](const HttpServerRequest &r, HttpResponseWriter *w) {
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
            auto *timer = new QTimer(w);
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
        QVERIFY(m_server.listen(QHostAddress::LocalHost));

        QVERIFY(m_raw.isListening());
    }

    void init()
    {
        m_events.clear();
        m_held.clear();
        m_heldHeaders.clear();
        m_holdPath.clear();
    }

    void cleanup()
    {
        for (const auto &w : std::as_const(m_held))
            if (w)
                w->abort();
        QDir(m_folder).removeRecursively();
    }

    void namesFollowTheTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("streamUrl");
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4") << "My Film!" << "http://h/movie/1.mp4" << "My_Film_42.mp4";
        QTest::newRow("mkv wins over ts") << "A-b_c" << "http://h/x.ts/y.mkv" << "A-b_c_42.mkv";
        QTest::newRow("ts") << "Ñoño 2" << "http://h/live/7.ts?x=1" << "oo_2_42.ts";
        QTest::newRow("neither") << "  " << "http://h/play?id=1" << "___42.mp4";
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
        m_clock = 1700000000000;
        QVERIFY(start(title("My Film", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
        QVERIFY(!manager.isDownloading(u));

        const QString path = m_folder + "/My_Film_1700000000000.mp4";
        QProcess cmp;
        cmp.start("cmp", {m_movie, path});
        QVERIFY(cmp.waitForFinished(30000));
        QCOMPARE(cmp.exitCode(), 0);
        QVERIFY(partFiles().isEmpty());
        QVERIFY(log.contains("[IPTV Download Manager] Download complete: " + path));

        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].name, QString("My Film"));
        QCOMPARE(listed[0].streamUrl, path);
        QCOMPARE(listed[0].logoUrl.value_or(""), QString("http://127.0.0.1/poster.jpg"));
        QCOMPARE(listed[0].category.value_or(""), QString("Grabaciones"));
        QCOMPARE(listed[0].type, IptvChannelModel::kTypeMovies);
        QVERIFY(!listed[0].isFavorite);
        QVERIFY(!listed[0].tvgId && !listed[0].tvgName);

        // Progress only grows and ends at exactly 1.0.
        double last = -1;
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
        QVERIFY(waitUntil([&] { return finished(u) && manager.getDownloadedChannels().size() == 2; }, 60000));
        QCOMPARE(mediaFiles().size(), 2);
    }

    void bodyWithoutLengthReportsZeroUntilDone()
    {
        const QString u = url("/live.ts");
        QVERIFY(start(title("Live", u)));
        QVERIFY(waitUntil([&] { return finished(u); }, 60000));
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
        QTest::newRow("five redirects") << "/hop/5" << "Redirecting (5/5) to: ";
        QTest::newRow("redirect to a file") << "/to-file" << "Error starting download: ";
        QTest::newRow("file address") << "file:///etc/passwd" << "Error starting download: ";
        QTest::newRow("nobody listening") << "http://127.0.0.1:1/x.mp4" << "Error starting download: ";
    }
    void refusedStarts()
    {
        QFETCH(QString, path);
        QFETCH(QString, logged);
        LogCapture log;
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
        for (int i = 1; i <= 4; ++i)
            QVERIFY(log.contains(QString("[IPTV Download Manager] Redirecting (%1/5) to: ").arg(i)));
        QCOMPARE(readAll(manager.getDownloadedChannels().value(0).streamUrl), readAll(m_movie));
    }

    void cancelRemovesEntryAndPartialFile()
    {
        LogCapture log;
        const QString u = url("/held/cancel.mp4");
        QVERIFY(start(title("Held", u)));
        QVERIFY(waitUntil([&] { return manager.progress().value(u) >= 0.5; }, 60000));
        QVERIFY(manager.isDownloading(u));
        QVERIFY(!start(title("Held", u))); // already downloading
        QCOMPARE(partFiles().size(), 1);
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
        auto first = manager.startDownload(title("Again", u));
        QVERIFY(waitUntil([&] { return m_heldHeaders.size() == 1; }));
        manager.cancelDownload(u);
        QVERIFY(!manager.progress().contains(u));
        auto second = manager.startDownload(title("Again", u));
        QVERIFY(waitUntil([&] { return m_heldHeaders.size() == 2; }));
        QVERIFY(manager.isDownloading(u));
        for (auto &answer : m_heldHeaders)
            answer();
        QVERIFY(!QCoro::waitFor(first));
        QVERIFY(QCoro::waitFor(second));
        QVERIFY(manager.isDownloading(u));
        QVERIFY(waitUntil([&] { return manager.progress().value(u) >= 0.5; }));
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
        QVERIFY(waitUntil([&] { return m_held.size() == 2 && manager.progress().value(a) >= 0.5 && manager.progress().value(b) >= 0.5; }));
        for (const auto &w : std::as_const(m_held)) {
            w->write(QByteArray(1000, 'h'));
            w->end();
        }
        QVERIFY(waitUntil([&] { return finished(a) && finished(b); }, 60000));
        const QList<IptvChannelModel> listed = manager.getDownloadedChannels();
        QCOMPARE(listed.size(), 2);
        QStringList names{listed[0].name, listed[1].name};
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
        const qint64 elapsed = clock.elapsed();
        int updates = 0;
        for (const Table &t : std::as_const(m_events))
            if (t.contains(u))
                ++updates;
        // 150 pieces arrived; at most ten updates a second plus the start and end events.
        QVERIFY2(updates <= elapsed / IptvDownloadManager::kProgressIntervalMs + 4,
                 qPrintable(QString("%1 updates in %2 ms").arg(updates).arg(elapsed)));
        QVERIFY(updates >= 2);
    }

    void unreadableMetadataIsMovedAside()
    {
        LogCapture log;
        QVERIFY(QDir().mkpath(m_folder));
        const QString meta = m_folder + "/downloads_metadata.json";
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
        const QString gone = listed[1].streamUrl;
        // The same path listed twice (an older file of that name): both entries go.
        QFile meta(m_folder + "/downloads_metadata.json");
        QVERIFY(meta.open(QIODevice::ReadOnly));
        QJsonArray arr = QJsonDocument::fromJson(meta.readAll()).array();
        meta.close();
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
        QTest::newRow("outside") << "../outside.mp4";
        QTest::newRow("sibling folder") << "../iptv_downloads-old/x.mp4";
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
        f.write("[]");
        f.close();
        manager.deleteDownload(target);
        QVERIFY(QFile::exists(target));
        QVERIFY(log.contains("[IPTV Download Manager] Error deleting download: "));
        QFile::remove(target);
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvDownloadManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_iptv_download_manager.moc"
