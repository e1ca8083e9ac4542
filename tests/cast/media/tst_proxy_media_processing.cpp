// What the media proxy does to bodies on their way to a receiver, over real HTTP on 127.0.0.1:
// DVB tables stripped from transport streams made by ffmpeg (checked with ffprobe and ffmpeg),
// ranges (a range of every byte is the whole body) and HEAD on a stripping route, and what each
// media transformer gives a receiver.
#include "../common/task_runner.h"
#include "cast/core/media_proxy.h"
#include "cast/core/media_transformer.h"
#include "cast/core/ts_dvb_stripper.h"
#include "loopback_http_server.h"
#include "raw_http_request.h"
#include "test_helpers.h"
#include "ts_packets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// PIDs found in a stream, read from the header of every 188-byte packet. The data must start on a
// packet boundary, because the sync byte is not checked and an offset start would give meaningless
// numbers. A partial packet at the end is ignored, and an empty array gives an empty set.
QSet<int> pidsOf(const QByteArray &ts)
{
    QSet<int> pids;
    // A PID has 13 bits: the low 5 of the second header byte, then all 8 of the third, so 0x40
    // 0x11 gives 0x11. The uchar casts matter because a signed char of 0x80 or more would widen to
    // a negative int and spoil the OR.
    for (qsizetype i = 0; i + 188 <= ts.size(); i += 188)
        pids.insert(((uchar(ts[i + 1]) & 0x1F) << 8) | uchar(ts[i + 2]));
    return pids;
}

// What a finished tool leaves behind. An exitCode of -1 means it did not exit normally, so
// comparing with 0 is enough to catch a crash.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool to its end, blocking for up to two minutes. The arguments go over as a list with no
// shell between, so filter strings and paths need no quoting.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// A coroutine of its own (not a lambda): its arguments live in its frame across any wait.
QCoro::Task<void> transformInto(const MediaTransformer *transformer, CastMedia media, MediaProxy *proxy,
                                std::shared_ptr<std::optional<TransformedMedia>> out)
{
    *out = co_await transformer->transform(std::move(media), proxy);
}

} // namespace

// The fixture stream is built once in initTestCase and then only read: m_broadcast in memory must
// stay byte for byte what the upstream serves from m_media, as the tests compare bodies with it.
// Each test that needs a proxy starts its own, so registered routes do not carry over.
class TstProxyMediaProcessing : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_upstream;
    QTemporaryDir m_media;
    QByteArray m_broadcast; // ffmpeg's stream with NIT, SDT and injected EIT and TDT packets

    // Starts a proxy on the loopback address and waits for its start coroutine to finish, so
    // callers can register media at once. A failed start is only logged, and the proxy is returned
    // all the same.
    std::unique_ptr<MediaProxy> startedProxy()
    {
        auto proxy = std::make_unique<MediaProxy>();
        auto s = TaskRunner::start(proxy->start("127.0.0.1"));
        waitUntil([&] { return s->done; });
        if (s->failed())
            qWarning() << s->errorText();
        return proxy;
    }

    // Writes the bytes under the shared temporary directory and returns the full path for a
    // command line. The file is closed when f goes out of scope, so a tool started afterwards sees
    // all of it. An earlier file of the same name is overwritten.
    QString saved(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_media.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    // Qt Test calls this once before the first test. If a check fails here, the tests are not run.
    void initTestCase()
    {
        // Two seconds of test picture and tone, with one video and one audio stream. The nit flag
        // is needed because the muxer leaves that table out by default, whereas it writes the SDT
        // anyway.
        const Run made = run("ffmpeg", {"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                        "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                                        "-t", "2", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-mpegts_flags",
                                        "+nit", "-f", "mpegts", m_media.filePath("plain.ts")});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        QFile f(m_media.filePath("plain.ts"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray plain = f.readAll();
        // ffmpeg writes no EIT or TDT: add some between its packets.
        for (qsizetype i = 0; i < plain.size(); i += 188) {
            m_broadcast += plain.mid(i, 188);
            // Adds a pair after source packets 5, 45, 85 and so on. Since whole packets go in
            // between whole packets, the result keeps its 188-byte alignment, which pidsOf relies
            // on.
            if ((i / 188) % 40 == 5)
                m_broadcast += TsPackets::tablePacket(0x12, 0x4E) + TsPackets::tablePacket(0x14, 0x70);
        }
        saved("broadcast.ts", m_broadcast);
        // Proves that all four tables are in the source. Without this, the later checks that a PID
        // is absent could pass on a stream that never had it.
        QVERIFY(pidsOf(m_broadcast).contains({0x10, 0x11, 0x12, 0x14}));

        m_upstream.route("/tv/broadcast.ts", [this](const LoopbackRequest &r) {
            LoopbackResponse answer = LoopbackResponse::file(m_media.path(), "broadcast.ts", r);
            return answer;
        });
        m_upstream.routePrefix("/subs/", [](const LoopbackRequest &r) {
            // The fixture holds traps for the conversion: a comma in the text as well as in the
            // timings, and a text line that is only digits, like a cue number. The literal is
            // split after the mark because a hex escape would otherwise take in the digit 1 that
            // follows.
            if (r.path == "/subs/film.srt") // SubRip with a byte-order mark and CRLF line ends
                return LoopbackResponse{200, {{"Content-Type", "application/x-subrip"}},
                                        "\xEF\xBB\xBF" "1\r\n00:00:01,500 --> 00:00:03,000\r\nHello, world\r\n\r\n"
                                        "2\r\n00:00:04,000 --> 00:00:05,250\r\nEn 1999\r\n1999\r\n"};
            // Served as text/plain and with the timestamp map in lower case, so the test shows
            // that neither keeps the proxy from treating it as WebVTT.
            if (r.path == "/subs/track.vtt")
                return LoopbackResponse{200, {{"Content-Type", "text/plain"}},
                                        "WEBVTT\nx-timestamp-map=MPEGTS:900000,LOCAL:00:00:00.000\n\n00:01.000 --> 00:02.000\nÁ\n"};
            // The bytes 0xFF and 0xFE cannot occur in valid UTF-8.
            if (r.path == "/subs/broken.srt")
                return LoopbackResponse{200, {{"Content-Type", "application/x-subrip"}}, "1\n\xFF\xFE\n"};
            return LoopbackResponse{404, {{"Content-Type", "text/html"}}, "<p>no such file.srt</p>"};
        });
        QVERIFY(m_upstream.isListening());
    }

    void strippedStreamKeepsNoServiceTables()
    {
        auto proxy = startedProxy();
        const QUrl source = m_upstream.url("/tv/broadcast.ts");

        const Answer stripped = request(QUrl(proxy->registerMedia(source.toString(), true)));
        QCOMPARE(stripped.status, 200);
        QCOMPARE(stripped.headers.value("content-type"), QByteArray("video/mp2t"));
        QVERIFY(!stripped.headers.contains("content-length")); // the body is not the source's length
        // The reference gets the whole stream in one call, while the proxy gets it in whatever
        // pieces the connection delivers. Equal results show that the split makes no difference.
        // The output of flush belongs to the expected body too.
        TsDvbStripper reference;
        QByteArray expected = reference.process(m_broadcast);
        expected += reference.flush();
        QCOMPARE(stripped.body, expected);
        const QSet<int> pids = pidsOf(stripped.body);
        for (int pid : {0x10, 0x11, 0x12, 0x14})
            QVERIFY2(!pids.contains(pid), qPrintable(QString::number(pid, 16)));
        // The programme itself must survive: PAT on 0, then ffmpeg's default PIDs, 0x1000 for the
        // PMT, 0x100 for video and 0x101 for audio.
        QVERIFY(pids.contains({0, 0x1000, 0x100, 0x101}));

        // ffprobe sees the programme and both streams but no service name any more.
        const QString file = saved("stripped.ts", stripped.body);
        const Run programs = run("ffprobe", {"-v", "error", "-show_programs", "-of", "json", file});
        QCOMPARE(programs.exitCode, 0);
        const QJsonArray list = QJsonDocument::fromJson(programs.out).object().value("programs").toArray();
        QCOMPARE(list.size(), 1);
        // ffprobe takes a programme's tags, such as its service name, from the SDT, so they vanish
        // with that table.
        QVERIFY2(!list[0].toObject().contains("tags"), programs.out.constData());
        QCOMPARE(list[0].toObject().value("nb_streams").toInt(), 2);
        // Decodes everything and throws the result away. ffmpeg can report damaged data and still
        // exit with 0, so the error output has to be empty as well.
        const Run decode = run("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"});
        QCOMPARE(decode.exitCode, 0);
        QCOMPARE(decode.err, QByteArray());

        // The same stream unstripped still names its service (the check above can fail).
        const Answer whole = request(QUrl(proxy->registerMedia(source.toString(), false)));
        QCOMPARE(whole.body, m_broadcast);
        QCOMPARE(whole.headers.value("content-length"), QByteArray::number(m_broadcast.size()));
        const Run before = run("ffprobe", {"-v", "error", "-show_programs", "-of", "json", saved("whole.ts", whole.body)});
        QVERIFY(QJsonDocument::fromJson(before.out).object().value("programs").toArray()[0].toObject().contains("tags"));
    }

    void rangesAndHeadOnAStrippingRoute()
    {
        auto proxy = startedProxy();
        const QUrl url(proxy->registerMedia(m_upstream.url("/tv/broadcast.ts").toString(), true));

        // A part passes as it came, so its Content-Range stays true.
        const Answer part = request(url, "GET", {{"Range", "bytes=1880-3999"}});
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, m_broadcast.mid(1880, 2120));
        QCOMPARE(part.headers.value("content-range"), "bytes 1880-3999/" + QByteArray::number(m_broadcast.size()));

        // "bytes=0-" asks for every byte: the whole body, stripped like one and answered 200.
        TsDvbStripper reference;
        QByteArray stripped = reference.process(m_broadcast);
        stripped += reference.flush();
        // Two spellings of the same request: an open end, and an explicit last byte, which is the
        // size minus one because offsets count from 0.
        for (const QByteArray &range : {QByteArray("bytes=0-"), "bytes=0-" + QByteArray::number(m_broadcast.size() - 1)}) {
            const Answer all = request(url, "GET", {{"Range", range}});
            QCOMPARE(all.status, 200);
            QVERIFY(!all.headers.contains("content-range"));
            QVERIFY(!all.headers.contains("content-length"));
            QCOMPARE(all.body, stripped);
            const Answer allHead = request(url, "HEAD", {{"Range", range}});
            QCOMPARE(allHead.status, 200);
            QVERIFY(!allHead.headers.contains("content-range") && !allHead.headers.contains("content-length"));
        }
        // Without stripping the same request passes as it came.
        const QUrl unstripped(proxy->registerMedia(m_upstream.url("/tv/broadcast.ts").toString(), false));
        const Answer asIs = request(unstripped, "GET", {{"Range", "bytes=0-"}});
        QCOMPARE(asIs.status, 206);
        QCOMPARE(asIs.body, m_broadcast);

        // HEAD answers like its GET: no length on a stripping route, the source's length otherwise.
        const Answer head = request(url, "HEAD");
        QCOMPARE(head.status, 200);
        QVERIFY(!head.headers.contains("content-length"));
        QCOMPARE(head.body, QByteArray());
        const QUrl plain(proxy->registerMedia(m_upstream.url("/tv/broadcast.ts").toString(), false));
        QCOMPARE(request(plain, "HEAD").headers.value("content-length"), QByteArray::number(m_broadcast.size()));
    }

    // The loadedAs column is the type the transformer must report for its URL. Only mpegTs on the
    // chromecast side changes type and route; the other rows keep their type and use the stream
    // route.
    void transformers_data()
    {
        QTest::addColumn<bool>("chromecast");
        QTest::addColumn<CastMediaType>("type");
        QTest::addColumn<QString>("route");
        QTest::addColumn<CastMediaType>("loadedAs");
        for (CastMediaType t : {CastMediaType::hls, CastMediaType::mp4, CastMediaType::mkv}) {
            QTest::addRow("chromecast %s", qPrintable(castMediaTypeName(t))) << true << t << "/stream/" << t;
            QTest::addRow("airplay %s", qPrintable(castMediaTypeName(t))) << false << t << "/stream/" << t;
        }
        QTest::newRow("chromecast mpegTs") << true << CastMediaType::mpegTs << "/synthetic/" << CastMediaType::hls;
        QTest::newRow("airplay mpegTs") << false << CastMediaType::mpegTs << "/stream/" << CastMediaType::mpegTs;
    }

    // Every row uses the same transport stream as its source, whatever type it declares. The
    // choice of route therefore follows from the declared type, and the PID checks work for the
    // mp4 and mkv rows too.
    void transformers()
    {
        QFETCH(bool, chromecast);
        QFETCH(CastMediaType, type);
        QFETCH(QString, route);
        QFETCH(CastMediaType, loadedAs);
        auto proxy = startedProxy();
        const QString source = m_upstream.url("/tv/broadcast.ts").toString();
        // The cast gives both branches the base class type, so that the conditional expression can
        // yield one reference.
        const MediaTransformer &transformer = chromecast ? static_cast<const MediaTransformer &>(TsHlsMediaTransformer::instance())
                                                         : DefaultMediaTransformer::instance();
        // The coroutine and the test share ownership of this slot, so it stays valid for a late
        // write even if the test returns early.
        auto result = std::make_shared<std::optional<TransformedMedia>>();
        auto outcome = TaskRunner::start(transformInto(&transformer, CastMedia(source, type), proxy.get(), result));
        QVERIFY(waitUntil([&] { return outcome->done; }));
        // The slot stays empty if the transform ended with an exception, so it is checked before
        // being dereferenced.
        QVERIFY(*result);
        const TransformedMedia *transformed = &**result;
        QVERIFY2(transformed->url.startsWith(*proxy->baseUrl() + route), qPrintable(transformed->url));
        QCOMPARE(transformed->type, loadedAs);

        const Answer answer = request(QUrl(transformed->url));
        QCOMPARE(answer.status, 200);
        if (route == "/synthetic/") {
            // A one-entry playlist whose entry is the stripping stream route of the source.
            const QList<QByteArray> lines = answer.body.split('\n');
            QVERIFY(lines.contains("#EXT-X-ENDLIST"));
            // If the EXTINF line is missing, indexOf gives -1 and the first line of the playlist
            // is picked, which fails the prefix check below. An index past the end gives an empty
            // array, which fails it too.
            const QByteArray entry = lines.value(lines.indexOf("#EXTINF:99999.000,") + 1);
            QVERIFY2(entry.startsWith(proxy->baseUrl()->toUtf8() + "/stream/"), entry.constData());
            const Answer stream = request(QUrl(QString::fromUtf8(entry)));
            QVERIFY(!pidsOf(stream.body).contains(0x11));
        } else {
            QVERIFY(!pidsOf(answer.body).contains(0x11)); // registered with stripping on
        }
    }

    void subtitlesReachTheReceiverAsWebVtt()
    {
        auto proxy = startedProxy();
        const Answer srt = request(QUrl(proxy->registerMedia(m_upstream.url("/subs/film.srt").toString())));
        QCOMPARE(srt.status, 200);
        QCOMPARE(srt.headers.value("content-type"), QByteArray("text/vtt"));
        const QByteArray expected = "WEBVTT\n\n00:00:01.500 --> 00:00:03.000\r\nHello, world\r\n\r\n"
                                    "00:00:04.000 --> 00:00:05.250\r\nEn 1999\r\n1999\r\n\n";
        QCOMPARE(srt.body, expected); // the byte-order mark is gone, so the text was seen as SubRip
        // The length has to be that of the converted text, which differs from the source's; with
        // the wrong one a client would cut the body short or wait for more.
        QCOMPARE(srt.headers.value("content-length"), QByteArray::number(expected.size()));
        QCOMPARE(srt.headers.value("access-control-allow-origin"), QByteArray("*"));

        // ffprobe reads the same cue times from the source and from what the receiver gets.
        const Answer source = request(m_upstream.url("/subs/film.srt"));
        // Lists each cue as start and duration, so 00:00:01,500 to 00:00:03,000 prints as
        // 1.500000,1.500000.
        const auto cueTimes = [this](const QString &name, const QByteArray &bytes) {
            const Run r = run("ffprobe", {"-v", "error", "-show_entries", "packet=pts_time,duration_time", "-of", "csv",
                                          saved(name, bytes)});
            return r.out;
        };
        const QByteArray fromSrt = cueTimes("cues.srt", source.body);
        // Makes sure that real times were read; otherwise two empty outputs would count as equal
        // in the next check.
        QVERIFY(fromSrt.contains("1.500000,1.500000"));
        QCOMPARE(cueTimes("cues.vtt", srt.body), fromSrt);

        const Answer vtt = request(QUrl(proxy->registerMedia(m_upstream.url("/subs/track.vtt").toString())));
        QCOMPARE(vtt.status, 200);
        QCOMPARE(vtt.headers.value("content-type"), QByteArray("text/vtt"));
        // The timestamp map line is dropped, and the blank line that ends the header remains.
        QCOMPARE(vtt.body, QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\nÁ\n"));
        QCOMPARE(vtt.headers.value("content-length"), QByteArray::number(vtt.body.size()));

        // Not UTF-8: no answer to pass on. An error status passes with its body.
        QCOMPARE(request(QUrl(proxy->registerMedia(m_upstream.url("/subs/broken.srt").toString()))).status, 500);
        const Answer missing = request(QUrl(proxy->registerMedia(m_upstream.url("/subs/gone.srt").toString())));
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.body, QByteArray("<p>no such file.srt</p>"));
    }

    // Uses _addRoute directly to get a bare token and builds the URLs by hand, so that the same
    // token can also be tried on the wrong route.
    void localFileRoute()
    {
        auto proxy = startedProxy();
        const QString base = *proxy->baseUrl();
        const QString ts = m_media.filePath("broadcast.ts");
        const QString token = proxy->_addRoute(MediaProxy::RouteType::localFile, ts);

        Answer a = request(QUrl(base + "/file/" + token));
        QCOMPARE(a.status, 200);
        // The file arrives whole, service tables included: no stripping takes place on this route.
        QCOMPARE(a.body, m_broadcast);
        QCOMPARE(a.headers.value("content-type"), QByteArray("video/mp2t"));
        a = request(QUrl(base + "/file/" + token), "GET", {{"Range", "bytes=188-375"}});
        QCOMPARE(a.status, 206);
        QCOMPARE(a.body, m_broadcast.mid(188, 188));
        // The query form is inclusive at both ends like a Range header, 751 - 376 + 1 = 376 bytes
        // or the third and fourth packets, but it is answered 200 instead of 206.
        a = request(QUrl(base + "/file/" + token + "?start=376&end=751"));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body, m_broadcast.mid(376, 376));
        QCOMPARE(a.headers.value("content-length"), QByteArray("376"));
        // In turn: end before start, a negative start, an end past the file's last byte, and a
        // start that is not a number.
        for (const char *bad : {"?start=5&end=2", "?start=-1&end=2", "?start=0&end=99999999999", "?start=x&end=1"})
            QCOMPARE(request(QUrl(base + "/file/" + token + bad)).status, 416);

        // Subtitles on disk reach the receiver as WebVTT too.
        const QString srt = saved("local.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
        a = request(QUrl(base + "/file/" + proxy->_addRoute(MediaProxy::RouteType::localFile, srt)));
        QCOMPARE(a.headers.value("content-type"), QByteArray("text/vtt"));
        QCOMPARE(a.body, QByteArray("WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nHi\n\n"));

        // Only local-file routes of existing files; nothing registers any in use.
        const QString remote = proxy->registerMedia(m_upstream.url("/tv/broadcast.ts").toString()).section('/', -1);
        // Three ways to miss: a token of the wrong route type, a local route whose file does not
        // exist, and a token that was never handed out.
        for (const QString &t : {remote, proxy->_addRoute(MediaProxy::RouteType::localFile, m_media.filePath("gone.ts")),
                                 QStringLiteral("abcdefghijklmnop")}) {
            a = request(QUrl(base + "/file/" + t));
            QCOMPARE(a.status, 404);
            QCOMPARE(a.headers.value("access-control-allow-origin"), QByteArray("*"));
        }
        QCOMPARE(request(QUrl(base + "/stream/" + token)).status, 404); // not a remote route
    }

    // Lengths are given explicitly where the bytes include zeros, since a plain literal would end
    // at the first one. The bare 0xFF row shows that one byte is not enough for ADTS, and the JPEG
    // row, which also begins with 0xFF, that the second byte decides.
    void byteSignatures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << QByteArray() << "empty";
        QTest::newRow("ts") << QByteArray("\x47\x40\x00", 3) << "mpeg-ts (0x47)";
        QTest::newRow("adts") << QByteArray("\xFF\xF1", 2) << "aac-adts (0xFFFx)";
        QTest::newRow("ff alone") << QByteArray("\xFF", 1) << "unknown (0xff)";
        // The literal is split because the f of ftyp is a hex digit and would be read as part of
        // the escape. Four size bytes and eight letters make 12.
        QTest::newRow("fmp4") << QByteArray("\0\0\0\x18" "ftypisom", 12) << "fmp4 (ftyp)";
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF", 3) << "jpeg (real)";
        QTest::newRow("png") << QByteArray("\x89PNG\r\n", 6) << "png";
        QTest::newRow("other") << QByteArray("\x0a", 1) << "unknown (0x0a)";
    }

    void byteSignatures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, label);
        QCOMPARE(MediaProxy::_identifyByteSignature(bytes), label);
    }
};

// Runs without a display but still with an event loop, which the sockets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TstProxyMediaProcessing)
#include "tst_proxy_media_processing.moc"
