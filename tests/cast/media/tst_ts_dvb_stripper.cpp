// The DVB table stripper on hand-made packets: how chunk boundaries, garbage and tails are
// handled, and that any split of a body gives the output of one pass.
#include "cast/core/ts_dvb_stripper.h"
#include "ts_packets.h"

#include <QRandomGenerator>
#include <QtTest>

using TsPackets::packet;

namespace {

// Feeds chunks to a TsDvbStripper, joins what process() returns and adds flush() at the end, which
// hands out a tail still held back. The tests compare this with bytes written by hand or, for
// random and ambiguous input, with the output of a single pass. Chunk boundaries must not
// influence the result, because the stripper carries an incomplete packet over to the next call. A
// caller that passes its own stripper can read its counters afterwards; otherwise a fresh one is
// used for each run.
QByteArray stripInChunks(const QList<QByteArray> &chunks, TsDvbStripper *stripper = nullptr)
{
    TsDvbStripper local;
    TsDvbStripper &s = stripper ? *stripper : local;
    QByteArray out;
    for (const QByteArray &c : chunks)
        out += s.process(c);
    return out + s.flush();
}

} // namespace

class TstTsDvbStripper : public QObject
{
    Q_OBJECT
private slots:
    void chunking_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("dropped");

        const QByteArray video = packet(0x100, 'v');
        const QByteArray sdt = packet(0x11, 's');
        QTest::newRow("100 + 88 bytes make a kept packet") << QList<QByteArray>{video.left(100), video.mid(100)} << video << 1 << 0;
        QTest::newRow("100 + 88 bytes make a removed packet") << QList<QByteArray>{sdt.left(100), sdt.mid(100)} << QByteArray() << 0 << 1;
        // None of the three bytes is the sync value 0x47, so reading starts at the fourth.
        QTest::newRow("garbage before the first sync byte is dropped")
            << QList<QByteArray>{QByteArray("\x01\x02\x03") + video + video} << video + video << 2 << 0;
        QTest::newRow("an empty chunk between two changes nothing")
            << QList<QByteArray>{video.left(30), QByteArray(), video.mid(30) + sdt} << video << 1 << 1;
        // The tail reaches the output through flush() but is not counted: one packet kept, not
        // two.
        QTest::newRow("a 50-byte tail of a started packet is passed on at the end")
            << QList<QByteArray>{video + video.left(50)} << video + video.left(50) << 1 << 0;
        QByteArray removed;
        for (int pid : {0x10, 0x11, 0x12, 0x13, 0x14, 0x1E, 0x1F})
            removed += packet(pid);
        // 0x15 and 0x20 lie just outside the removed values, so a filter taking the whole range
        // from 0x10 to 0x1F, or one value more, would fail here.
        const QByteArray passing = packet(0) + packet(0x1000) + packet(0x1FFF) + packet(0x15) + packet(0x20);
        QTest::newRow("the DVB tables go; PAT, PMT, null and neighbours stay")
            << QList<QByteArray>{removed + passing} << passing << 5 << 7;
        // The garbage itself is split, 7 bytes at the end of one chunk and 5 at the start of the
        // next, so the search for a sync byte must continue across calls.
        QTest::newRow("garbage between packets")
            << QList<QByteArray>{video + QByteArray(7, '\x11'), QByteArray(5, '\x22') + video} << video + video << 2 << 0;
    }

    void chunking()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QByteArray, expected);
        QFETCH(int, kept);
        QFETCH(int, dropped);
        TsDvbStripper s;
        QCOMPARE(stripInChunks(chunks, &s), expected);
        QCOMPARE(s.kept(), qint64(kept));
        QCOMPARE(s.dropped(), qint64(dropped));
        QCOMPARE(s.toString(), QStringLiteral("TsDvbStripper(kept=%1, dropped=%2)").arg(kept).arg(dropped));
    }

    void holdsOnlyAnIncompletePacket()
    {
        TsDvbStripper s;
        // Nothing is returned until all 188 bytes are there, since the packet is passed on or
        // removed as a whole.
        QCOMPARE(s.process(packet(0x100).left(100)), QByteArray());
        QCOMPARE(s.carry().size(), 100);
        QCOMPARE(s.process(QByteArray()), QByteArray());
        QCOMPARE(s.carry().size(), 100);
        // The 88 missing bytes complete the first packet, which comes out at once; the 10 after it
        // become the new carry.
        QCOMPARE(s.process(packet(0x100).mid(100) + packet(0x101).left(10)), packet(0x100));
        QCOMPARE(s.carry().size(), 10);
        QCOMPARE(s.flush(), packet(0x101).left(10));
        QVERIFY(s.carry().isEmpty());
    }

    void tallyAndFirstSeenList()
    {
        TsDvbStripper s;
        QByteArray body = packet(0x11) + packet(0x100) + packet(0) + packet(0x100) + packet(0x11);
        s.process(body);
        // PIDs stand in order of first appearance, without repeats, and a removed PID such as 0x11
        // is listed and counted too.
        QCOMPARE(s.firstSeenPids(), (QList<quint16>{0x11, 0x100, 0}));
        QCOMPARE(s.pidCount(0x100), qint64(2));
        QCOMPARE(s.pidCount(0x11), qint64(2));
        QCOMPARE(s.pidCount(0x101), qint64(0));

        // Every PID once, twice over: the list stops at 4096 entries.
        TsDvbStripper all;
        QByteArray many;
        // A PID has 13 bits, so 8192 values cover the whole range.
        for (int pid = 0; pid < 8192; ++pid)
            many += packet(pid);
        all.process(many);
        all.process(many);
        QCOMPARE(all.firstSeenPids().size(), TsDvbStripper::kMaxFirstSeenPids);
        // PIDs arrive in rising order from 0, so the 4096th entry is 4095. Counting goes on for
        // PIDs that no longer fit in the list, as the next check shows for 8191.
        QCOMPARE(all.firstSeenPids().last(), quint16(4095));
        QCOMPARE(all.pidCount(8191), qint64(2));
        QCOMPARE(all.kept() + all.dropped(), qint64(2 * 8192));
    }

    void splitsOfAFixture_data()
    {
        // Sizes of the pieces, repeated until the body is used up (none: one pass).
        QTest::addColumn<QList<int>>("pieces");
        QTest::newRow("one pass") << QList<int>{};
        QTest::newRow("byte by byte") << QList<int>{1};
        QTest::newRow("packet by packet") << QList<int>{188};
        // The chunk boundary moves back by one byte with each packet, so it falls at many
        // different places inside packets.
        QTest::newRow("one short of a packet") << QList<int>{187};
        QTest::newRow("one more than a packet") << QList<int>{189};
        // 200 + 35 = 235, so the body without a sync byte ends exactly with the second piece.
        QTest::newRow("200 and 35") << QList<int>{200, 35};
        QTest::newRow("odd sizes") << QList<int>{7, 300, 1, 50, 513};
    }

    void splitsOfAFixture()
    {
        QFETCH(QList<int>, pieces);
        const QByteArray video = packet(0x100, 'v');
        const QByteArray audio = packet(0x101, 'a');
        // Packets with runs of bytes that are no packet between and after them; 235 such bytes
        // alone; and a run holding a stray sync byte (read as a packet start, in every split).
        const QByteArray body = video + QByteArray(50, '\x11') + packet(0x11) + audio + video + QByteArray(100, '\x33');
        const QByteArray noSync(235, '\x01');
        QByteArray strayed = video + QByteArray(40, '\x22') + audio + QByteArray(20, '\x22');
        // Offset 198 lies in the first garbage run. A packet read from there covers bytes 198 to
        // 385 and swallows the first 158 bytes of the audio packet at 228, so the one-pass output
        // serves as the expected value.
        strayed[188 + 10] = 0x47;
        const QByteArray strayedOnce = stripInChunks({strayed});
        for (const auto &[input, expected] : {std::pair{body, video + audio + video}, std::pair{noSync, QByteArray()},
                                              std::pair{strayed, strayedOnce}}) {
            QList<QByteArray> chunks;
            for (qsizetype at = 0, i = 0; at < input.size(); ++i) {
                // Sizes are used in turn and start again after the last one. The final piece may
                // ask for more than is left; mid() shortens it and the loop then ends.
                const qsizetype n = pieces.isEmpty() ? input.size() : pieces[i % pieces.size()];
                chunks << input.mid(at, n);
                at += n;
            }
            QCOMPARE(stripInChunks(chunks), expected);
        }
    }

    void anySplitEqualsOnePass()
    {
        // Packets, tables, garbage runs (some with stray sync bytes) and a torn tail.
        QRandomGenerator rng(20261217);
        QByteArray body;
        for (int i = 0; i < 400; ++i) {
            const int kind = rng.bounded(10);
            if (kind < 6)
                body += packet(0x100 + rng.bounded(3), char(rng.bounded(256)));
            else if (kind < 8)
                body += packet(0x10 + rng.bounded(16));
            else {
                QByteArray junk(rng.bounded(1, 300), '\0');
                for (char &c : junk)
                    c = char(rng.bounded(256));
                body += junk;
            }
        }
        body += packet(0x100).left(77);
        const QByteArray once = stripInChunks({body});
        // Guards against a comparison of nearly empty outputs, which would hold for any split.
        QVERIFY(once.size() > 100 * 188);
        for (int round = 0; round < 200; ++round) {
            QList<QByteArray> chunks;
            for (qsizetype at = 0; at < body.size();) {
                // The lower bound 0 allows empty chunks, which do not advance the position. Odd
                // rounds use pieces below 400 bytes, even rounds pieces below 5000.
                const qsizetype n = std::min<qsizetype>(body.size() - at, rng.bounded(0, round % 2 ? 400 : 5000));
                chunks << body.mid(at, n);
                at += n;
            }
            QCOMPARE(stripInChunks(chunks), once);
        }
    }
};

QTEST_GUILESS_MAIN(TstTsDvbStripper)
#include "tst_ts_dvb_stripper.moc"
