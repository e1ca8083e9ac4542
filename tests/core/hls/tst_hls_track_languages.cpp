// The languages of an HLS stream's tracks as the player lists them, read from its playlists
// and from the program table of one segment, against ffmpeg-made streams on a loopback server.
#include "core/hls/hls_playlist.h"
#include "core/hls/hls_track_languages.h"
#include "core/hls/hls_url_resolver.h"
#include "player_test_support.h"
#include "test_helpers.h"

#include <QSaveFile>
#include <QtTest>

using namespace PlayerTest;
using Hls::TrackLanguages;

namespace {
bool writeFile(const QString &path, const QByteArray &text)
{
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit();
}
} // namespace

class TstHlsTrackLanguages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<LoopbackHttpServer> m_server;

    // Runs the coroutine to its end inside a waiting loop. The outer optional says that it has
    // finished, the inner one is its answer. After 30 seconds it returns a value with the audio
    // language "timed out", so that noAnswer() fails too instead of taking the timeout for an
    // empty answer.
    std::optional<TrackLanguages> probe(const QString &path)
    {
        std::optional<std::optional<TrackLanguages>> answer;
        // The lambda needs a name: its captures live in the closure object, which the coroutine
        // still uses after its first suspension.
        auto run = [&]() -> QCoro::Task<void> { answer = co_await Hls::probeTrackLanguages(m_server->url(path)); };
        auto task = run();
        if (!waitUntil([&] { return answer.has_value(); }, 30000))
            return TrackLanguages{{"timed out"}, {}};
        return *answer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString d = m_dir.path();
        // Two audio streams with languages in the segments' program table, as IPTV servers send them.
        QVERIFY(makeTwoLanguageHls(d, "muxed", 4));
        // The live form: a window without its end whose oldest segment is already gone.
        QVERIFY(writeFile(d + "/muxed/live.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:7\n"
                                                  "#EXTINF:1.0,\ngone_007.ts\n#EXTINF:1.0,\nmuxed_001.ts\n"));
        QVERIFY(writeFile(d + "/variant.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=300000\nmuxed/muxed.m3u8\n"));
        // The two audio URIs differ in their query alone, which makes them separate addresses of
        // one playlist. The subtitle track has no LANGUAGE and is expected as an empty string; the
        // closed captions have no URI and add no track.
        QVERIFY(writeFile(d + "/renditions.m3u8",
                          "#EXTM3U\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"English\",LANGUAGE=\"en\",URI=\"muxed/muxed.m3u8?a=1\"\n"
                          "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"Español\",LANGUAGE=\"es\",URI=\"muxed/muxed.m3u8?a=2\"\n"
                          "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"s\",NAME=\"Français\",URI=\"subs.m3u8\"\n"
                          "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"CC\",INSTREAM-ID=\"CC1\"\n"
                          "#EXT-X-STREAM-INF:BANDWIDTH=300000,AUDIO=\"a\",SUBTITLES=\"s\"\nmuxed/muxed.m3u8\n"));
        QByteArray five = "#EXTM3U\n";
        // One variant more than kMaxVariants, with its own ?v= number so that no two share an
        // address; openedPlaylists() expects a repeated address to count once.
        for (int i = 0; i < Hls::kMaxVariants + 1; ++i)
            five += "#EXT-X-STREAM-INF:BANDWIDTH=" + QByteArray::number(100000 * (i + 1)) + "\nmuxed/muxed.m3u8?v="
                    + QByteArray::number(i) + "\n";
        QVERIFY(writeFile(d + "/many.m3u8", five));
        // This playlist and the next name the real segment muxed_000.ts, so a probe that
        // overlooked the key or the map would find languages and fail noAnswer().
        QVERIFY(writeFile(d + "/muxed/encrypted.m3u8", "#EXTM3U\n#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n#EXTINF:1.0,\nmuxed_000.ts\n#EXT-X-ENDLIST\n"));
        QVERIFY(writeFile(d + "/muxed/fmp4.m3u8", "#EXTM3U\n#EXT-X-MAP:URI=\"init.mp4\"\n#EXTINF:1.0,\nmuxed_000.ts\n#EXT-X-ENDLIST\n"));
        QVERIFY(writeFile(d + "/muxed/nosegments.m3u8", "#EXTM3U\n#EXT-X-ENDLIST\n"));
        // The segment named here is the playlist muxed.m3u8 itself: the fetch succeeds and its
        // bytes are no transport stream.
        QVERIFY(writeFile(d + "/muxed/notts.m3u8", "#EXTM3U\n#EXTINF:1.0,\nmuxed.m3u8\n#EXT-X-ENDLIST\n"));
        QVERIFY(writeFile(d + "/badvariant.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nmuxed/missing.m3u8\n"));

        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->isListening());
        // This server ignores byte ranges and sends whole files.
        m_server->routePrefix("/norange/", [d](const LoopbackRequest &r) {
            // The request is const, so the header is removed from a copy. mid() cuts the 8
            // characters of "/norange" and keeps the slash: "/norange/muxed/muxed.m3u8" becomes
            // "/muxed/muxed.m3u8".
            LoopbackRequest whole = r;
            whole.headers.remove("range");
            return LoopbackResponse::file(d, r.path.mid(QStringLiteral("/norange").size()), whole);
        });
        m_server->fallback([d](const LoopbackRequest &r) { return LoopbackResponse::file(d, r.path, r); });
    }

    void openedPlaylists()
    {
        const QString base = QStringLiteral("http://h/live/master.m3u8?token=t");
        const Hls::Playlist master = Hls::readPlaylist(QByteArray(
            "#EXTM3U\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"a\"\nhi/index.m3u8\n"
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",LANGUAGE=\"spa\",NAME=\"Español\",URI=\"aud/es.m3u8\"\n"
            "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"Main\"\n"
            "#EXT-X-MEDIA:type=subtitles,GROUP-ID=\"s\",URI=\"/subs/en.m3u8\"\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=2,AUDIO=\"a\"\nlo/index.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=3,AUDIO=\"a\"\nhi/index.m3u8\n"
            "#EXT-X-STREAM-INF:BANDWIDTH=4\n"));
        // In the order written: address, whether it is a rendition, TYPE and LANGUAGE. "Main" has
        // no URI and the last variant no address line, so neither appears, and the second
        // hi/index.m3u8 is dropped as a repeat. The lower-case type=subtitles comes back as
        // SUBTITLES.
        const QList<Hls::OpenedPlaylist> expected{
            {"http://h/live/hi/index.m3u8", false, {}, {}},
            {"http://h/live/aud/es.m3u8", true, "AUDIO", "spa"},
            {"http://h/subs/en.m3u8", true, "SUBTITLES", {}},
            {"http://h/live/lo/index.m3u8", false, {}, {}},
        };
        QCOMPARE(Hls::openedPlaylists(master, Hls::UrlResolver(base)), expected);
    }

    void probe_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("subtitles");
        const QStringList both{"eng", "spa"};
        QTest::newRow("media playlist") << "/muxed/muxed.m3u8" << both << QStringList();
        // The playlist's gone_007.ts does not exist, so the languages can come from the last
        // segment of the window alone.
        QTest::newRow("live window: the newest segment") << "/muxed/live.m3u8" << both << QStringList();
        QTest::newRow("server without byte ranges") << "/norange/muxed/muxed.m3u8" << both << QStringList();
        QTest::newRow("master with one variant") << "/variant.m3u8" << both << QStringList();
        // Renditions in the order written, each one track of its kind in its LANGUAGE; then the variant's own.
        QTest::newRow("master with renditions") << "/renditions.m3u8" << QStringList{"en", "es", "eng", "spa"}
                                                << QStringList{""};
    }
    void probe()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, subtitles);
        // The server and its request log are shared by all rows; without this the count below
        // would include earlier ones.
        m_server->clearRequests();
        const auto languages = probe(path);
        QVERIFY(languages);
        QCOMPARE(languages->audio, audio);
        QCOMPARE(languages->subtitles, subtitles);
        // One segment at most per media playlist, asked for by a byte range, with the player's headers.
        const QList<LoopbackRequest> segments = m_server->requestsTo(path.startsWith("/norange") ? "/norange/muxed/muxed_" : "/muxed/muxed_");
        // The underscore in the prefix leaves out muxed.m3u8. One request holds for the renditions
        // row too, though three addresses lead to that playlist: a rendition's language is taken
        // from the master. The count is checked before segments[0] is read.
        QCOMPARE(segments.size(), 1);
        // Both ends are inclusive: 65536 bytes. The /norange row asks the same way, though it is
        // answered with the whole file.
        QCOMPARE(segments[0].headers.value("range"), QByteArray("bytes=0-65535"));
        QCOMPARE(segments[0].headers.value("user-agent"), QByteArray("IPTVSmarters"));
    }

    void noAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no playlist") << "/missing.m3u8";
        QTest::newRow("variant playlist missing") << "/badvariant.m3u8";
        QTest::newRow("more variants than read") << "/many.m3u8";
        QTest::newRow("encrypted segments") << "/muxed/encrypted.m3u8";
        QTest::newRow("fMP4 segments") << "/muxed/fmp4.m3u8";
        QTest::newRow("no segments") << "/muxed/nosegments.m3u8";
        QTest::newRow("segment is no transport stream") << "/muxed/notts.m3u8";
    }
    void noAnswer()
    {
        QFETCH(QString, path);
        m_server->clearRequests();
        QVERIFY(!probe(path));
        // Nothing is fetched for a stream whose segments cannot be read.
        if (path.contains("encrypted") || path.contains("fmp4") || path.contains("many"))
            QVERIFY(m_server->requestsTo("/muxed/muxed_").isEmpty());
    }
};

// The probe needs an event loop but no window, and QCoreApplication gives it one.
QTEST_GUILESS_MAIN(TstHlsTrackLanguages)
#include "tst_hls_track_languages.moc"
