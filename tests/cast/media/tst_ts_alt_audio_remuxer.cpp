// The alternate-audio remuxer: its tables against ffmpeg's, a table of segment shapes made by
// hand, counter renumbering, hostile lengths, and a real pair made by ffmpeg checked with
// ffprobe, ffmpeg and mpv.
#include "cast/core/crc32_mpeg.h"
#include "cast/core/psi_builder.h"
#include "cast/core/ts_alt_audio_remuxer.h"
#include "cast/core/ts_scan.h"
#include "ts_packets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TsPackets;

namespace {

// Builds transport stream segments, by hand or with ffmpeg, passes a video and an audio segment to
// TsAltAudioRemuxer::mux and checks the result in steps of 188 bytes. The output expected is a
// PAT, a PMT, the video packets on PID 0x100 and then the audio packets on 0x101. Hand-made
// segments use other PIDs and counters, which makes remapping and renumbering visible. The ffmpeg
// cases write their files to one temporary directory, and the muxed file is then given to external
// programs whose exit codes and output decide the result.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends, for at most 120 seconds. A crash is turned into -1, so a caller
// that compares with 0 sees a failure. The two output channels stay apart because the decode check
// needs the error output alone.
Run run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(), p.readAllStandardError()};
}

// Steps from offset 0 in whole packets, so the data must begin on a packet boundary. A shorter
// tail is ignored, and a PID that does not occur gives an empty array.
QByteArray firstPacketOn(const QByteArray &ts, int pid)
{
    for (qsizetype i = 0; i + 188 <= ts.size(); i += 188)
        if (TsScan::pidAt(ts, i) == pid)
            return ts.mid(i, 188);
    return {};
}

QList<int> pidsInOrder(const QByteArray &ts)
{
    QList<int> pids;
    for (qsizetype i = 0; i + 188 <= ts.size(); i += 188)
        pids << TsScan::pidAt(ts, i);
    return pids;
}

// Only the first packet carries the unit-start flag. Counters begin at 7 and wrap after 15, so 20
// packets run 7 to 15 and then 0 to 10; an output that begins at 0 therefore proves renumbering.
QByteArray payloads(int pid, int count, char fill)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += packet(pid, fill, i == 0, (i + 7) % 16);
    return out;
}

} // namespace

// Needs ffmpeg, ffprobe and mpv on the search path for the slots that use real streams. Files in
// m_dir live as long as the test object, so names must differ between slots unless overwriting is
// meant.
class TstTsAltAudioRemuxer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // A failed run is only logged here; callers notice it by checking the returned bytes for being
    // empty.
    QByteArray ffmpegTs(const QString &name, const QStringList &args)
    {
        const QString path = m_dir.filePath(name);
        const Run r = run("ffmpeg", QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args + QStringList{"-f", "mpegts", path});
        if (r.exitCode != 0)
            qWarning() << r.err;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Segment `index` of a constant-bitrate HLS encoding of the input (one-second segments).
    QByteArray ffmpegHlsSegment(const QString &name, const QStringList &args, int index)
    {
        // ffmpeg numbers the files from 0 in place of %d, so index 1 opens the second segment. The
        // fixed muxrate makes ffmpeg fill up the stream with stuffing.
        const Run r = run("ffmpeg", QStringList{"-y", "-hide_banner", "-loglevel", "error"} + args
                                        + QStringList{"-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
                                                      "-hls_ts_options", "muxrate=2000000", "-hls_segment_filename",
                                                      m_dir.filePath(name + "%d.ts"), m_dir.filePath(name + ".m3u8")});
        if (r.exitCode != 0)
            qWarning() << r.err;
        QFile f(m_dir.filePath(name + QString::number(index) + ".ts"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void crcAndTablesEqualFfmpegs()
    {
        const QByteArray ts = ffmpegTs("both.ts", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i",
                                                   "sine=sample_rate=48000", "-t", "1", "-c:v", "libx264", "-preset",
                                                   "ultrafast", "-c:a", "aac"});
        QVERIFY(!ts.isEmpty());
        // Compares all 188 bytes, so the header, the CRC and the stuffing must agree with ffmpeg's
        // and not just the table entries.
        QCOMPARE(PsiBuilder::buildPatPacket().toHex(), firstPacketOn(ts, 0).toHex());
        const QByteArray pmt = PsiBuilder::buildPmtPacket(0x100, {{0x1B, 0x100}, {0x0F, 0x101}});
        QCOMPARE(pmt.toHex(), firstPacketOn(ts, 0x1000).toHex());
        // The length counts what follows it: 9 bytes up to the stream list, 2 x 5 bytes for the
        // streams and 4 for the CRC, which makes 23. Its low byte is at index 7, after the 4-byte
        // packet header, the pointer field, the table id and the high length bits.
        QCOMPARE(int(uchar(pmt[7])), 23); // section_length for two streams
    }

    void shapes_data()
    {
        QTest::addColumn<QByteArray>("video");
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<QByteArray>("expectedPmt"); // empty: the video bytes come back unchanged
        QTest::addColumn<QList<int>>("pids");

        // The packets on 0x11 and 0x1FFF belong to no chosen stream and must be missing from the
        // output; the three on 0x44 come out on 0x100.
        const QByteArray v = pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}) + payloads(0x44, 3, 'v')
                             + packet(0x11) + packet(0x1FFF);
        const QByteArray a = pat({{1, 0x1000}}) + pmt(0x1000, 0x45, {{0x0F, 0x45, {}}}) + payloads(0x45, 2, 'a');
        const QList<int> both = {0, 0x1000, 0x100, 0x100, 0x100, 0x101, 0x101};
        QTest::newRow("video and audio") << v << a << PsiBuilder::buildPmtPacket(0x100, {{0x1B, 0x100}, {0x0F, 0x101}}) << both;

        // The private stream is listed first, so taking simply the first entry would pick PID 0x46
        // and let its 'x' payload through. The descriptor's size is given as 6 because the array
        // would otherwise end before its final zero byte.
        const QByteArray ac3 = pat({{1, 0x1000}})
                               + pmt(0x1000, 0x45, {{0x06, 0x46, {}}, {0x81, 0x45, QByteArray("\x0a\x04spa\x00", 6)}})
                               + payloads(0x45, 2, 'a') + payloads(0x46, 1, 'x');
        QTest::newRow("AC-3 as 0x81 after a private stream, with descriptors")
            << v << ac3 << PsiBuilder::buildPmtPacket(0x100, {{0x1B, 0x100}, {0x81, 0x101}}) << both;

        // Without a PAT there is no way to the PMT, so the 0x44 packets cannot be recognised as
        // video and are left out. The first argument of the expected PMT then names the audio PID
        // instead of the video PID.
        const QByteArray noPat = payloads(0x44, 3, 'v');
        QTest::newRow("video without PAT: audio only")
            << noPat << a << PsiBuilder::buildPmtPacket(0x101, {{0x0F, 0x101}}) << QList<int>{0, 0x1000, 0x101, 0x101};
        QTest::newRow("audio without PAT: video only")
            << v << payloads(0x45, 2, 'a') << PsiBuilder::buildPmtPacket(0x100, {{0x1B, 0x100}})
            << QList<int>{0, 0x1000, 0x100, 0x100, 0x100};
        // No stream is found in either input, so the video comes back as it was, still on PID
        // 0x44. The empty array selects that branch in shapes().
        QTest::newRow("neither") << noPat << payloads(0x45, 2, 'a') << QByteArray() << QList<int>{0x44, 0x44, 0x44};

        // Program 0 in a PAT gives the network PID, not a PMT. The search must go past it to
        // program 1, or it would look for the PMT on 0x10.
        const QByteArray networkFirst = pat({{0, 0x10}, {1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}})
                                        + payloads(0x44, 3, 'v');
        QTest::newRow("program 0 first") << networkFirst << a
                                         << PsiBuilder::buildPmtPacket(0x100, {{0x1B, 0x100}, {0x0F, 0x101}}) << both;
    }

    void shapes()
    {
        QFETCH(QByteArray, video);
        QFETCH(QByteArray, audio);
        QFETCH(QByteArray, expectedPmt);
        QFETCH(QList<int>, pids);
        const RemuxedSegment out = TsAltAudioRemuxer::mux(video, audio);
        QCOMPARE(pidsInOrder(out.bytes), pids);
        QCOMPARE(out.packets, qint64(pids.size()));
        // For an unchanged segment the packet total is still filled in, while the video, audio and
        // dropped counts stay 0.
        if (expectedPmt.isEmpty()) {
            QCOMPARE(out.bytes, video);
            QCOMPARE(out.video + out.audio + out.dropped, qint64(0));
            return;
        }
        QCOMPARE(out.bytes.left(188), PsiBuilder::buildPatPacket());
        // The two tables take bytes 0 to 375, so media packets start at 376, the offset used by
        // the loops in this class.
        QCOMPARE(out.bytes.mid(188, 188).toHex(), expectedPmt.toHex());
        QCOMPARE(out.video, qint64(pids.count(0x100)));
        QCOMPARE(out.audio, qint64(pids.count(0x101)));
        // Payloads travel unchanged.
        for (qsizetype i = 376; i < out.bytes.size(); i += 188)
            QCOMPARE(out.bytes.at(i + 100), TsScan::pidAt(out.bytes, i) == 0x100 ? 'v' : 'a');
        QCOMPARE(out.toString(), QStringLiteral("RemuxedSegment(packets=%1, video=%2, audio=%3, dropped=%4, bytes=%5)")
                                     .arg(out.packets).arg(out.video).arg(out.audio).arg(out.dropped).arg(out.bytes.size()));
    }

    void countersRenumberedAndWrapped()
    {
        // Payload packets count from 0 and wrap; a packet with an adaptation field only repeats
        // the current counter (whatever it had), and the flags of byte 1 stay.
        const QByteArray es = payloads(0x44, 20, 'v');
        QByteArray adaptationOnly = packet(0x44, 'v', false, 9);
        // The two control bits hold 0x20, an adaptation field without payload, and the low four
        // bits hold the counter 9.
        adaptationOnly[3] = char(0x20 | 9);
        QByteArray flagged = adaptationOnly;
        flagged[1] = char(flagged[1] | 0x80); // transport_error_indicator
        // Five payload packets, one without payload, fifteen more payload packets and the flagged
        // one without payload: 22 counters in all.
        const QByteArray video = pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}) + es.left(5 * 188) + adaptationOnly
                                 + es.mid(5 * 188) + flagged;
        const RemuxedSegment out = TsAltAudioRemuxer::mux(video, QByteArray());
        QList<int> counters;
        for (qsizetype i = 376; i < out.bytes.size(); i += 188)
            counters << (uchar(out.bytes[i + 3]) & 0x0F);
        // The sixth packet repeats 4 and the next payload packet takes 5. After 15 the count
        // returns to 0, and the last packet repeats 3.
        QCOMPARE(counters, (QList<int>{0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 3}));
        QCOMPARE(uchar(out.bytes[376 + 1]) & 0xE0, 0x40); // the first keeps its unit-start flag
        QCOMPARE(uchar(out.bytes[376 + 5 * 188 + 3]) & 0xF0, 0x20); // still adaptation only
        // The low bits 0x01 are the upper part of the new PID 0x100, so the PID was replaced while
        // the error flag next to it survived.
        QCOMPARE(uchar(out.bytes[out.bytes.size() - 188 + 1]), uchar(0x80 | 0x01));

        // Before any payload, an adaptation-only packet takes the counter before 0.
        const RemuxedSegment first = TsAltAudioRemuxer::mux(
            pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}) + adaptationOnly + es.left(188), QByteArray());
        // The counter before 0 is 15 modulo 16, so the payload packet that follows can start at 0
        // without a gap.
        QCOMPARE(uchar(first.bytes[376 + 3]) & 0x0F, 15);
        QCOMPARE(uchar(first.bytes[376 + 188 + 3]) & 0x0F, 0);
    }

    void hostileLengthsStayInBounds_data()
    {
        QTest::addColumn<QByteArray>("segment");
        QTest::addColumn<bool>("findsVideo");
        const QByteArray es = payloads(0x44, 2, 'v');
        // A pointer of 250 leads beyond the 188 bytes, so the PAT is unusable and the video
        // packets after it stay unknown.
        QTest::newRow("pointer_field past the packet") << sectionPacket(0, QByteArray(12, '\0'), 250) + es << false;
        // The false length must not make the table useless: entries inside the packet are still
        // read, so the video is found.
        QTest::newRow("PAT section_length 0xFFF") << pat({{1, 0x1000}}, 0xFFF) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}) + es << true;
        // The 44 entries of 4 bytes need 176 bytes, but 188 - 4 - 1 - 8 leaves 175 for them. As
        // all of them name program 0, no PMT is found either.
        QTest::newRow("PAT entries filling the packet")
            << pat(QList<QPair<int, int>>(44, {0, 0x10}), 0xFFF) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}) << false;
        // The second packet on the PMT's PID is filled with 0x1B, the H.264 stream type, which
        // would look like more entries if reading ran on into it.
        QTest::newRow("PMT section_length 0xFFF, entries read in its packet only")
            << pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}, 0xFFF) + packet(0x1000, '\x1B') << true;
        QTest::newRow("PMT program_info_length past the packet")
            << pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {}, 0xFFF, 0xFFF) + es << false;
        QTest::newRow("ES_info_length past the packet")
            << pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, QByteArray(3, 'x')}, {0x0F, 0x45, {}}}, 0xFFF) << true;
        // The search for a PMT has no bytes left after this PAT.
        QTest::newRow("PAT at the very end") << es + pat({{1, 0x1000}}).left(188) << false;
        // At 150 bytes the last packet is incomplete, so it is not read although its stream entry
        // lies within those bytes.
        QTest::newRow("PMT cut short") << pat({{1, 0x1000}}) + pmt(0x1000, 0x44, {{0x1B, 0x44, {}}}).left(150) << false;
    }

    void hostileLengthsStayInBounds()
    {
        QFETCH(QByteArray, segment);
        QFETCH(bool, findsVideo);
        // Read through a copy with nothing after it, so a read past the end shows under ASan.
        const QByteArray exact(segment.constData(), segment.size());
        const auto streams = TsAltAudioRemuxer::_inspect(exact);
        QCOMPARE(TsAltAudioRemuxer::_pickByCategory(streams, TsAltAudioRemuxer::StreamCategory::video).has_value(), findsVideo);
        // Since 188 = 4 x 47, the cuts fall on each packet boundary and at three places inside
        // each packet.
        for (qsizetype cut = 0; cut <= exact.size(); cut += 47) {
            const QByteArray part(exact.constData(), cut);
            const RemuxedSegment out = TsAltAudioRemuxer::mux(part, part);
            // Either the result was built from whole packets or nothing was found and the input
            // came back, possibly with a torn tail.
            QVERIFY(out.bytes.size() % 188 == 0 || out.bytes == part);
        }
    }

    void ffmpegPairPlaysAfterRemuxing_data()
    {
        QTest::addColumn<bool>("constantBitrate");
        QTest::newRow("variable bitrate, whole files") << false;
        // As broadcast: PCR and stuffing in packets with an adaptation field only, and (as in
        // every HLS segment after the first) counters that carry on from the segment before.
        QTest::newRow("constant bitrate, second HLS segments") << true;
    }

    void ffmpegPairPlaysAfterRemuxing()
    {
        QFETCH(bool, constantBitrate);
        const auto make = [&](const QString &name, const QStringList &input) {
            return constantBitrate ? ffmpegHlsSegment(name, input + QStringList{"-t", "4"}, 1)
                                   : ffmpegTs(name + ".ts", input + QStringList{"-t", "2"});
        };
        // At 25 frames a second, "-g 25" gives a key frame each second, where the HLS output can
        // cut its one-second segments.
        const QByteArray video = make("v", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-c:v", "libx264", "-preset",
                                            "ultrafast", "-g", "25", "-an"});
        const QByteArray audio = make("a", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-c:a", "aac",
                                            "-metadata:s:a:0", "language=spa"});
        // Makes sure that the input really holds packets without payload; otherwise this row would
        // pass without testing how their counters are treated.
        if (constantBitrate) {
            int adaptationOnly = 0;
            for (qsizetype i = 0; i + 188 <= video.size(); i += 188)
                adaptationOnly += TsScan::pidAt(video, i) == 0x100 && (uchar(video[i + 3]) & 0x30) == 0x20;
            QVERIFY2(adaptationOnly > 10, qPrintable(QString::number(adaptationOnly)));
        }
        QVERIFY(!video.isEmpty() && !audio.isEmpty());
        QCOMPARE(TsScan::pidAt(firstPacketOn(video, 0x100), 0), 0x100); // both streams on 0x100, as ffmpeg's HLS writes them
        const RemuxedSegment out = TsAltAudioRemuxer::mux(video, audio);
        QVERIFY(out.video > 10 && out.audio > 5);
        const QString path = m_dir.filePath("muxed.ts");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(out.bytes);
        // Closing writes out buffered data before the external programs open the file.
        f.close();

        const Run probe = run("ffprobe", {"-v", "error", "-show_streams", "-of", "json", path});
        QCOMPARE(probe.exitCode, 0);
        const QJsonArray streams = QJsonDocument::fromJson(probe.out).object().value("streams").toArray();
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[0].toObject().value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(streams[0].toObject().value("id").toString(), QStringLiteral("0x100"));
        QCOMPARE(streams[1].toObject().value("codec_name").toString(), QStringLiteral("aac"));
        QCOMPARE(streams[1].toObject().value("id").toString(), QStringLiteral("0x101"));

        const Run decode = run("ffmpeg", {"-v", "error", "-i", path, "-f", "null", "-"});
        QCOMPARE(decode.exitCode, 0);
        // At the error level a clean decode prints nothing, so a single message fails the test
        // even when ffmpeg exits with 0.
        QCOMPARE(decode.err, QByteArray());
        // A broken continuity counter is reported only at the debug level.
        const Run debug = run("ffmpeg", {"-v", "debug", "-i", path, "-f", "null", "-"});
        QCOMPARE(debug.exitCode, 0);
        // Without this check, missing debug output would give a count of 0 below and look like
        // success.
        QVERIFY(debug.err.contains("mpegts")); // the debug level is on
        const qsizetype broken = debug.err.count("Continuity check failed");
        QVERIFY2(broken == 0, qPrintable(QStringLiteral("%1 continuity errors").arg(broken)));
        const Run mpv = run("mpv", {"--no-config", "--vo=null", "--ao=null", "--msg-level=all=error", path});
        QCOMPARE(mpv.exitCode, 0);
        // The shortened word matches both "Error" and "error".
        QVERIFY2(!mpv.out.contains("rror") && !mpv.err.contains("rror"), (mpv.out + mpv.err).constData());
    }
};

QTEST_GUILESS_MAIN(TstTsAltAudioRemuxer)
#include "tst_ts_alt_audio_remuxer.moc"
