// The alternate-audio route over real HTTP on 127.0.0.1: planning on hand-made playlists (which
// variant and rendition, pairing, sources that get no plan), the generated playlists (goldens and
// the hls-parser package), the status table, and an ffmpeg-made source whose muxed segments
// carry the DEFAULT=YES rendition's audio.
#include "../common/task_runner.h"
#include "cast/core/hls_alt_audio_playlist_renderer.h"
#include "cast/core/media_proxy.h"
#include "cast/core/ts_scan.h"
#include "loopback_http_server.h"
#include "raw_http_request.h"
#include "test_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Payloads (after the 4-byte header) of the packets on a PID.
QList<QByteArray> payloadsOn(const QByteArray &ts, int pid)
{
    QList<QByteArray> out;
    // Steps over whole packets only: 400 bytes give the packets at 0 and 188, and the 24 bytes
    // left over are ignored. The header is cut off because it holds the PID and the continuity
    // counter, which may change in a remux while the payload stays the same.
    for (qsizetype i = 0; i + 188 <= ts.size(); i += 188)
        if (TsScan::pidAt(ts, i) == pid)
            out << ts.mid(i + 4, 184);
    return out;
}

} // namespace

// A coroutine of its own (not a lambda): its arguments live in its frame across the wait.
QCoro::Task<void> registerInto(MediaProxy *proxy, QString masterUrl, std::shared_ptr<std::optional<QString>> out)
{
    *out = co_await proxy->registerAltAudioMuxed(masterUrl);
}

// Tests MediaProxy over real connections against a loopback origin. initTestCase fills m_texts and
// the ffmpeg directory, and the origin serves both. Each test that needs HTTP starts a proxy of
// its own, registers a source and reads the answers with request(), so routes and tokens do not
// carry over between tests. The origin and its request log do, which is why a test that counts
// requests clears the log first.
class TstAltAudioRoute : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_origin;
    // Holds ffmpeg's output, served by the origin under /ff/, and the answers that tests save for
    // ffprobe.
    QTemporaryDir m_dir;
    QHash<QString, QByteArray> m_texts; // hand-made playlists by path

    // Waits until start() is done, because callers dereference baseUrl() straight away. The proxy
    // and its routes go away with the returned pointer at the end of the test.
    std::unique_ptr<MediaProxy> startedProxy()
    {
        auto proxy = std::make_unique<MediaProxy>();
        auto s = TaskRunner::start(proxy->start("127.0.0.1"));
        waitUntil([&] { return s->done; });
        return proxy;
    }

    // Makes the asynchronous registration look like a plain call. An empty result means that the
    // source got no plan, or that none was there after 60 seconds.
    std::optional<QString> registered(MediaProxy &proxy, const QString &path)
    {
        // Shared with the coroutine, so a registration that finishes after the wait has run out
        // still writes to live memory.
        auto url = std::make_shared<std::optional<QString>>();
        auto t = TaskRunner::start(registerInto(&proxy, m_origin.url(path).toString(), url));
        waitUntil([&] { return t->done; }, 60000);
        return *url;
    }

    // A media playlist with numbered segments: media(3, "es") lists es0.ts, es1.ts and es2.ts. The
    // third segment lasts 2.5 seconds and the others 6.006, so durations given to the wrong
    // segment show up. The extra tags stand before the first segment and so apply to all of them;
    // leaving out the end tag makes the playlist live.
    static QByteArray media(int segments, const QString &prefix, bool endList = true, const QByteArray &extra = {})
    {
        QByteArray t = "#EXTM3U\n#EXT-X-TARGETDURATION:7\n" + extra;
        for (int i = 0; i < segments; ++i)
            t += "#EXTINF:" + QByteArray(i == 2 ? "2.5" : "6.006") + ",\n" + prefix.toUtf8() + QByteArray::number(i) + ".ts\n";
        return endList ? t + "#EXT-X-ENDLIST\n" : t;
    }

private slots:
    void initTestCase()
    {
        // The lower variant and the DEFAULT=NO rendition come first, so simply taking the first
        // entry of either kind fails the tests. Only the lower variant has CODECS and RESOLUTION,
        // and planning() expects these values beside the higher variant's bandwidth.
        const QByteArray master = "#EXTM3U\n"
                                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"English\",DEFAULT=NO,URI=\"en.m3u8\"\n"
                                  "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"Spanish\",DEFAULT=YES,URI=\"es.m3u8\"\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=500000,CODECS=\"avc1.42c00d,mp4a.40.2\",RESOLUTION=320x240,AUDIO=\"aud\"\n"
                                  "low.m3u8\n"
                                  "#EXT-X-STREAM-INF:BANDWIDTH=900000,AUDIO=\"aud\"\n"
                                  "high.m3u8\n";
        m_texts.insert("/a/master.m3u8", master);
        // Five video segments against three audio ones, so the last two have no audio segment of
        // the same number. The lower variant has a single segment, which would give away a wrong
        // choice.
        m_texts.insert("/a/high.m3u8", media(5, "v"));
        m_texts.insert("/a/low.m3u8", media(1, "low"));
        m_texts.insert("/a/es.m3u8", media(3, "es"));
        m_texts.insert("/a/en.m3u8", media(3, "en"));
        // In HLS, a rendition without a URI has its audio inside the variant already, so there is
        // nothing to mux in.
        m_texts.insert("/nouri/master.m3u8", "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"x\"\n"
                                             "#EXT-X-STREAM-INF:BANDWIDTH=1,AUDIO=\"aud\"\nv.m3u8\n");
        m_texts.insert("/nogroup/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nv.m3u8\n");
        // The master's URIs are relative, so the same text leads to the playlists under each base.
        // What makes each kind unfit is its high.m3u8, the variant that gets picked, and that is
        // added below.
        for (const char *kind : {"live", "enc", "fmp4"}) {
            const QString base = QStringLiteral("/%1/").arg(QLatin1String(kind));
            m_texts.insert(base + "master.m3u8", m_texts.value("/a/master.m3u8"));
            m_texts.insert(base + "es.m3u8", media(3, "es"));
            m_texts.insert(base + "en.m3u8", media(3, "en"));
            m_texts.insert(base + "low.m3u8", media(1, "v"));
        }
        m_texts.insert("/live/high.m3u8", media(5, "v", false));
        m_texts.insert("/enc/high.m3u8", media(5, "v", true, "#EXT-X-KEY:METHOD=AES-128,URI=\"k.bin\"\n"));
        m_texts.insert("/fmp4/high.m3u8", media(5, "v", true, "#EXT-X-MAP:URI=\"init.mp4\"\n"));
        m_texts.insert("/media/only.m3u8", media(3, "v"));
        // Absolute paths lead from this hand-made list to segments made by ffmpeg, with one
        // missing file between two good ones.
        m_texts.insert("/mix/list.m3u8", "#EXTM3U\n#EXTINF:1,\n/ff/stream_00.ts\n#EXTINF:1,\n/ff/missing.ts\n"
                                         "#EXTINF:1,\n/ff/stream_01.ts\n#EXT-X-ENDLIST\n");
        m_texts.insert("/empty/list.m3u8", "#EXTM3U\n#EXT-X-ENDLIST\n");
        // The STREAM-INF tag has no URI line after it, so this master offers no variant to play.
        m_texts.insert("/novariant/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\n");
        // The files are looked up at request time, so what a test adds to the directory later is
        // served as well.
        m_origin.fallback([this](const LoopbackRequest &r) {
            if (m_texts.contains(r.path))
                return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}}, m_texts.value(r.path)};
            // Cutting four characters drops "/ff/": /ff/live_ff/master.m3u8 becomes
            // live_ff/master.m3u8 inside the directory.
            if (r.path.startsWith("/ff/"))
                return LoopbackResponse::file(m_dir.path(), r.path.mid(4), r);
            // This also answers for the segments the hand-made playlists name, such as v0.ts,
            // which do not exist.
            return LoopbackResponse{404, {{"Content-Type", "text/html"}}, "<p>not here</p>"};
        });

        // ffmpeg's alternate-audio HLS: video alone, English at 440 Hz, Spanish (default) at 880 Hz.
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(m_dir.path());
        // At 25 frames per second, -g 25 puts a keyframe in every second, so the one-second
        // segments can be cut there. %v is 0 for the video, 1 for English and 2 for Spanish, and
        // the segment number follows it: stream_21.ts is the second Spanish segment.
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-f", "lavfi", "-i",
                                "sine=frequency=880:sample_rate=48000", "-t", "4", "-map", "0:v", "-map", "1:a", "-map", "2:a",
                                "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-f", "hls", "-hls_time",
                                "1", "-hls_playlist_type", "vod", "-master_pl_name", "master.m3u8", "-var_stream_map",
                                "v:0,agroup:aud a:0,agroup:aud,language:en a:1,agroup:aud,language:es,default:yes",
                                "stream_%v.m3u8"});
        // This is also false when ffmpeg could not be started, so a missing ffmpeg fails the tests
        // and does not skip them.
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
    }

    // Just the first source can be planned. The live, encrypted and fMP4 rows use the same master
    // text, so it is the picked variant's playlist that gets them refused.
    void planning_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("planned");
        QTest::newRow("alternate audio") << "/a/master.m3u8" << true;
        QTest::newRow("only rendition has no URI") << "/nouri/master.m3u8" << false;
        QTest::newRow("variant without audio group") << "/nogroup/master.m3u8" << false;
        QTest::newRow("media playlist") << "/media/only.m3u8" << false;
        QTest::newRow("live variant") << "/live/master.m3u8" << false;
        QTest::newRow("encrypted variant") << "/enc/master.m3u8" << false;
        QTest::newRow("fMP4 variant") << "/fmp4/master.m3u8" << false;
        QTest::newRow("master missing") << "/gone/master.m3u8" << false;
    }

    // A refused source must give no URL at all. For the planned one, the generated playlists are
    // compared byte for byte, and the pairing is then read from what the origin was asked for.
    void planning()
    {
        QFETCH(QString, path);
        QFETCH(bool, planned);
        auto proxy = startedProxy();
        const std::optional<QString> url = registered(*proxy, path);
        QCOMPARE(url.has_value(), planned);
        if (!planned)
            return;
        QVERIFY(url->startsWith(*proxy->baseUrl() + "/alt-audio/") && url->endsWith("/master.m3u8"));
        // Drops the last path part: .../alt-audio/TOKEN/master.m3u8 becomes .../alt-audio/TOKEN,
        // under which the variant playlist and the segments are found.
        const QString prefix = url->section('/', 0, -2);

        // The higher variant, the Spanish rendition; 5 video segments with 3 audio ones.
        const Answer master = request(QUrl(*url));
        QCOMPARE(master.status, 200);
        QCOMPARE(master.headers.value("content-type"), QByteArray("application/x-mpegURL"));
        QCOMPARE(master.headers.value("access-control-allow-origin"), QByteArray("*"));
        QCOMPARE(master.headers.value("content-length"), QByteArray::number(master.body.size()));
        // The AUDIO attribute and the EXT-X-MEDIA lines are gone, because the segments now carry
        // the audio themselves.
        QCOMPARE(master.body, "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n"
                              "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",RESOLUTION=320x240\n"
                              + prefix.toUtf8() + "/variant.m3u8\n");
        const Answer variant = request(QUrl(prefix + "/variant.m3u8"));
        QByteArray expected = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXT-X-TARGETDURATION:7\n#EXT-X-MEDIA-SEQUENCE:0\n";
        // Each duration must arrive as the source wrote it, 2.5 for the third segment and 6.006
        // for the others. The target of 7 is the smallest whole number that is not below 6.006.
        for (int i = 0; i < 5; ++i)
            expected += "#EXTINF:" + QByteArray(i == 2 ? "2.5" : "6.006") + ",\n" + prefix.toUtf8() + "/seg" + QByteArray::number(i) + ".ts\n";
        QCOMPARE(variant.body, expected + "#EXT-X-ENDLIST\n");

        // Segment 4 pairs v4 with the last audio segment, es2: both fetched.
        m_origin.clearRequests();
        const Answer seg = request(QUrl(prefix + "/seg4.ts"));
        QCOMPARE(seg.status, 502); // the hand-made lists name no real segments: the origin answers 404
        // The three audio segments end at 14.512 seconds and v4 starts at 20.518, so no audio
        // segment lies at its time and the last one is used. A count of exactly 1 also rules out a
        // second try after the 404.
        QCOMPARE(m_origin.requestCount("/a/v4.ts"), 1);
        QCOMPARE(m_origin.requestCount("/a/es2.ts"), 1);
    }

    // Tells apart a segment that is known but cannot be delivered (502), a name the route does not
    // have (404 with the CORS header) and a path without any file name after the token (404
    // without it).
    void statusTable()
    {
        auto proxy = startedProxy();
        const std::optional<QString> url = registered(*proxy, "/a/master.m3u8");
        QVERIFY(url);
        const QString prefix = url->section('/', 0, -2);
        const QString base = *proxy->baseUrl();
        struct Row { QString url; int status; bool cors; };
        // The plan has five pairs, numbered 0 to 4, so seg5 is the first one past the end.
        const QList<Row> rows = {
            {prefix + "/seg5.ts", 502, false},   // out of range
            {prefix + "/seg0.ts", 502, false},   // upstream answers 404: never passed on as a segment
            {prefix + "/seg.ts", 404, true},
            {prefix + "/segX.ts", 404, true},
            {prefix + "/other.m3u8", 404, true},
            {base + "/alt-audio/abcdefghijklmnop/master.m3u8", 404, true},
            {base + "/alt-audio/abcdefghijklmnop", 404, false},
        };
        for (const Row &row : rows) {
            const Answer a = request(QUrl(row.url));
            // The message names the URL, as the status alone would not tell which row failed.
            QVERIFY2(a.status == row.status, qPrintable(row.url + " " + QString::number(a.status)));
            QCOMPARE(a.headers.contains("access-control-allow-origin"), row.cors);
        }
        // A remote route's token is not an alternate-audio route.
        const QString remote = proxy->registerMedia(m_origin.url("/a/master.m3u8").toString()).section('/', -1);
        // The token does exist, but for a route of another type, so the lookup has to check the
        // type as well as the token.
        QCOMPARE(request(QUrl(base + "/alt-audio/" + remote + "/master.m3u8")).status, 404);
    }

    // Calls the text functions directly, without a proxy or an origin, to reach values that the
    // playlists above do not contain.
    void renderer()
    {
        using namespace HlsAltAudioPlaylistRenderer;
        // A whole number still gets a decimal part, and a huge value is written out in digits
        // instead of with an exponent.
        QCOMPARE(formatDuration(6), QStringLiteral("6.0"));
        QCOMPARE(formatDuration(5.005), QStringLiteral("5.005"));
        QCOMPARE(formatDuration(10), QStringLiteral("10.0"));
        QCOMPARE(formatDuration(0.1), QStringLiteral("0.1"));
        QCOMPARE(formatDuration(1e21), QStringLiteral("1000000000000000000000.0"));
        HlsAltAudioPlan plan;
        // With no pairs there is no longest segment to take the target duration from, so it falls
        // back to 6. Pairs that all last 0 seconds, tried next, give the same. The segment names
        // do not matter here, so the callback returns empty ones.
        QVERIFY(renderVariant([](int) { return QString(); }, plan).contains("#EXT-X-TARGETDURATION:6\n"));
        plan.pairs = {{"v", "a", 0.0}, {"v", "a", 0.0}};
        QVERIFY(renderVariant([](int) { return QString(); }, plan).contains("#EXT-X-TARGETDURATION:6\n"));
        // A plan without stream details still gives a complete STREAM-INF line: bandwidth 0, a
        // default CODECS value and no RESOLUTION.
        QCOMPARE(renderMaster(plan, "http://x/v.m3u8"), QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n"
                                                                       "#EXT-X-STREAM-INF:BANDWIDTH=0,CODECS=\"avc1.4D4028,mp4a.40.2\"\n"
                                                                       "http://x/v.m3u8\n"));
    }

    // Checks the muxed result from outside: hls-parser reads the playlists, ffprobe the segment,
    // and the audio packets are compared with the source.
    void ffmpegSourceCarriesTheDefaultAudio()
    {
        auto proxy = startedProxy();
        const std::optional<QString> url = registered(*proxy, "/ff/master.m3u8");
        QVERIFY(url);
        const QString prefix = url->section('/', 0, -2);

        // hls-parser reads both generated playlists.
        for (const QString name : {"master.m3u8", "variant.m3u8"}) {
            QTemporaryFile file;
            QVERIFY(file.open());
            file.write(request(QUrl(prefix + "/" + name)).body);
            // The file stays open, so without the flush node could read it while the text is still
            // in the buffer.
            file.flush();
            QProcess node;
            node.start("node", {QStringLiteral(VIREMO_TESTS_DIR "/peers/check_hls.js"), file.fileName()});
            QVERIFY(node.waitForFinished(60000));
            QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
        }

        // The second segment, so a route that always delivered the first one would fail the packet
        // comparison below.
        const Answer seg = request(QUrl(prefix + "/seg1.ts"));
        QCOMPARE(seg.status, 200);
        QCOMPARE(seg.headers.value("content-type"), QByteArray("video/mp2t"));
        QCOMPARE(seg.headers.value("content-length"), QByteArray::number(seg.body.size()));
        QFile f(m_dir.filePath("muxed.ts"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(seg.body);
        // Closing writes out the buffered bytes before ffprobe opens the file.
        f.close();
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", f.fileName()});
        QVERIFY(probe.waitForFinished(60000));
        const QJsonArray streams = QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray();
        // Exactly two streams: the other audio rendition must not be muxed in as well.
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
        // The PIDs matter too. In its own file the audio is on 0x100, which the video has here, so
        // the muxing must move it to 0x101.
        QCOMPARE(streams[0].toObject().value("id").toString(), QStringLiteral("0x100"));
        QCOMPARE(streams[1].toObject().value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(streams[1].toObject().value("id").toString(), QStringLiteral("0x101"));

        // The audio is the DEFAULT=YES (Spanish, stream_2) rendition's second segment, packet for packet.
        QFile spanish(m_dir.filePath("stream_21.ts"));
        // On failure the message lists the directory, since ffmpeg chose the segment names.
        QVERIFY2(spanish.open(QIODevice::ReadOnly), qPrintable(QDir(m_dir.path()).entryList().join(' ')));
        const QList<QByteArray> source = payloadsOn(spanish.readAll(), 0x100);
        // Two empty lists would compare equal, so the source must have packets for the next check
        // to mean something.
        QVERIFY(!source.isEmpty());
        QCOMPARE(payloadsOn(seg.body, 0x101), source);
    }

    // The whole-stream route: one MPEG-TS body for a whole presentation.
    void wholeStreamRoute()
    {
        // Three cases on one proxy: segments joined as they are, segments remuxed with separate
        // audio, and sources that must give an error status.
        auto proxy = startedProxy();
        const QString base = *proxy->baseUrl();
        // _addRoute returns a token straight away, so a source that cannot be streamed shows up
        // only in the answer to the request.
        const auto whole = [&](const QString &path) {
            return base + "/ts-stream/" + proxy->_addRoute(MediaProxy::RouteType::hlsStream, m_origin.url(path).toString());
        };

        // A media playlist: its 200 segments back to back; a segment answered 404 is left out.
        const Answer mixed = request(QUrl(whole("/mix/list.m3u8")));
        QCOMPARE(mixed.status, 200);
        QCOMPARE(mixed.headers.value("content-type"), QByteArray("video/mp2t"));
        // The body is put together from many segments, so byte ranges are not offered.
        QCOMPARE(mixed.headers.value("accept-ranges"), QByteArray("none"));
        QCOMPARE(mixed.headers.value("access-control-allow-origin"), QByteArray("*"));
        // fileBytes() returns nothing for a file it cannot read, and without this check two empty
        // values could pass as a match.
        QVERIFY(!fileBytes("stream_00.ts").isEmpty());
        QCOMPARE(mixed.body, fileBytes("stream_00.ts") + fileBytes("stream_01.ts"));

        // A master playlist whose best variant has its audio apart: every segment remuxed with the
        // default audio, one playable stream of the whole length.
        const Answer muxed = request(QUrl(whole("/ff/master.m3u8")));
        QCOMPARE(muxed.status, 200);
        QFile f(m_dir.filePath("whole.ts"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(muxed.body);
        f.close();
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_streams", "-show_format", "-of", "json", f.fileName()});
        QVERIFY(probe.waitForFinished(60000));
        const QJsonObject info = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
        const QJsonArray streams = info.value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(streams[1].toObject().value("codec_name").toString(), QStringLiteral("aac"));
        // The source lasts 4 seconds in segments of about one. A stream that ended one segment
        // early would come to about 3, and the limit of 3.5 leaves room for rounding at the ends.
        QVERIFY2(info.value("format").toObject().value("duration").toString().toDouble() > 3.5,
                 qPrintable(info.value("format").toObject().value("duration").toString()));

        // Nothing to stream: 502 before any body; unknown tokens and other route kinds: 404.
        struct Row { QString url; int status; };
        // The first four sources fail in different ways: no playlist at all, no segments, no
        // variant and no plan. The last two never get as far as a source, because the token is
        // unknown or belongs to a remote route.
        const QList<Row> rows = {
            {whole("/gone/list.m3u8"), 502},
            {whole("/empty/list.m3u8"), 502},
            {whole("/novariant/master.m3u8"), 502},
            {whole("/live/master.m3u8"), 502}, // a live source with its audio apart gets no plan
            {base + "/ts-stream/abcdefghijklmnop", 404},
            {base + "/ts-stream/" + proxy->registerMedia(m_origin.url("/mix/list.m3u8").toString()).section('/', -1), 404},
        };
        for (const Row &row : rows) {
            const Answer a = request(QUrl(row.url));
            QVERIFY2(a.status == row.status, qPrintable(row.url + " " + QString::number(a.status)));
        }
    }

    // A live source with its audio apart gets no plan; the ordinary rewritten route still carries
    // the video and the audio rendition to a player reading it.
    void liveSourceTakesTheOrdinaryRoute()
    {
        // The directory lies inside the one the origin serves, so its files appear under
        // /ff/live_ff/.
        QVERIFY(QDir(m_dir.path()).mkpath("live_ff"));
        QProcess ffmpeg;
        ffmpeg.setWorkingDirectory(m_dir.filePath("live_ff"));
        // omit_endlist leaves the playlist looking live after ffmpeg has ended. Four seconds give
        // about four segments, which fit in the list of five, so delete_segments has none to
        // remove and the whole source stays readable.
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "4", "-map", "0:v",
                                "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-c:a", "aac", "-f", "hls",
                                "-hls_time", "1", "-hls_list_size", "5", "-hls_flags", "delete_segments+omit_endlist",
                                "-master_pl_name", "master.m3u8", "-var_stream_map", "v:0,agroup:aud a:0,agroup:aud,default:yes",
                                "stream_%v.m3u8"});
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());

        auto proxy = startedProxy();
        // The missing end tag alone has to be enough for a refusal here, as the rest is made like
        // the source that does get a plan.
        QVERIFY(!registered(*proxy, "/ff/live_ff/master.m3u8"));
        const QString ordinary = proxy->registerMedia(m_origin.url("/ff/live_ff/master.m3u8").toString(), false);
        QProcess probe;
        // ffprobe asks for "bytes=0-" and the origin answers 206: the playlists must still come rewritten.
        probe.start("ffprobe", {"-v", "error", "-show_streams", "-of", "json", ordinary});
        // ffprobe reads through the proxy, which this thread's event loop serves. A blocking
        // waitForFinished, good enough where ffprobe reads a file, would stop the proxy from
        // answering.
        QVERIFY(waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 60000));
        // A set, because neither the order of the streams nor a stream listed twice matters, only
        // that both codecs arrive.
        QSet<QString> codecs;
        for (const QJsonValue &stream : QJsonDocument::fromJson(probe.readAllStandardOutput()).object().value("streams").toArray())
            codecs.insert(stream.toObject().value("codec_name").toString());
        QVERIFY2(codecs.contains("h264") && codecs.contains("aac"), qPrintable(QStringList(codecs.values()).join(",") + probe.readAllStandardError()));
    }

private:
    QByteArray fileBytes(const QString &name) const;
};

// Gives an empty array for a file that cannot be opened, just as for an empty one, so callers that
// compare contents should check for that first.
QByteArray TstAltAudioRoute::fileBytes(const QString &name) const
{
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Supplies a main with a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TstAltAudioRoute)
#include "tst_alt_audio_route.moc"
