// The program table of a transport-stream segment: each elementary stream's kind and
// language, in table order, from tables built here byte by byte (one packet or several, with
// adaptation fields) and from bytes that are no transport stream at all.
#include "core/hls/hls_segment_streams.h"

#include <QtTest>

using Hls::SegmentStream;
using Kind = SegmentStream::Kind;

namespace {

// Tag, one length byte, then the body, so a body must stay under 256 bytes. iso639({"eng"}) below
// comes out as 0A 04 'e' 'n' 'g' 00, six bytes.
QByteArray descriptor(uchar tag, const QByteArray &body) { return QByteArray(1, char(tag)) + char(body.size()) + body; }
// ISO 639 language descriptor: each code followed by its audio type.
QByteArray iso639(const QByteArrayList &codes)
{
    QByteArray body;
    for (const QByteArray &c : codes)
        body += c + '\0';
    return descriptor(0x0A, body);
}
QByteArray subtitling(const QByteArray &code) { return descriptor(0x59, code + QByteArray("\x10\x00\x01\x00\x01", 5)); }
QByteArray teletext(const QByteArrayList &codes)
{
    QByteArray body;
    for (const QByteArray &c : codes)
        body += c + QByteArray("\x10\x00", 2);
    return descriptor(0x56, body);
}

// One stream entry of the PMT: type, 13-bit PID and 12-bit descriptor length, with the spare high
// bits set. PID 0x101 with one six-byte language descriptor gives 0F E1 01 F0 06 for type 0x0F, 11
// bytes in all.
QByteArray es(uchar type, int pid, const QByteArray &descriptors = {})
{
    QByteArray e;
    e += char(type);
    e += char(0xE0 | (pid >> 8));
    e += char(pid & 0xFF);
    e += char(0xF0 | (descriptors.size() >> 8));
    e += char(descriptors.size() & 0xFF);
    return e + descriptors;
}

// A section: table id, length, the body and a CRC (not checked by the reader).
QByteArray section(uchar tableId, const QByteArray &body)
{
    // The length counts what follows its own field, so the four CRC bytes belong to it. The PAT
    // below has a 13-byte body: length 17, written B0 11, in a section of 20 bytes.
    const int length = body.size() + 4;
    QByteArray s;
    s += char(tableId);
    s += char(0xB0 | (length >> 8));
    s += char(length & 0xFF);
    return s + body + QByteArray(4, '\0');
}
QByteArray pat(int pmtPid)
{
    // Program 0 (the network table) first: it names no PMT.
    return section(0x00, QByteArray("\x00\x01\xC1\x00\x00", 5) + QByteArray("\x00\x00\xE0\x10", 4)
                             + QByteArray("\x00\x01", 2) + char(0xE0 | (pmtPid >> 8)) + char(pmtPid & 0xFF));
}
QByteArray pmt(const QByteArray &streams)
{
    // The last two of these nine bytes give a program descriptor length of 0, so the stream
    // entries follow at once. The whole section is 16 bytes longer than `streams`.
    return section(0x02, QByteArray("\x00\x01\xC1\x00\x00\xE1\x00\xF0\x00", 9) + streams);
}

// The section cut into packets of `pid`; with `adaptation`, every packet carries a short
// adaptation field before its payload.
QByteArray packets(int pid, const QByteArray &sectionBytes, bool adaptation = false)
{
    QByteArray payload = QByteArray(1, '\0') + sectionBytes; // pointer_field 0
    QByteArray out;
    bool first = true;
    // A packet is 188 bytes with a 4-byte header. The adaptation field takes its length byte and
    // three more, leaving 180 for the payload.
    const int room = adaptation ? 184 - 4 : 184;
    for (qsizetype at = 0; at < payload.size(); at += room) {
        QByteArray p;
        p += char(0x47);
        p += char((first ? 0x40 : 0x00) | (pid >> 8));
        p += char(pid & 0xFF);
        p += char(adaptation ? 0x30 : 0x10);
        if (adaptation)
            p += QByteArray("\x03\x00\xFF\xFF", 4); // length 3: flags and two stuffing bytes
        p += payload.mid(at, room);
        p += QByteArray(188 - p.size(), char(0xFF));
        out += p;
        first = false;
    }
    return out;
}
QByteArray nullPacket() { return QByteArray("\x47\x1F\xFF\x10", 4) + QByteArray(184, char(0xFF)); }

SegmentStream stream(Kind kind, int type, int pid, const QString &language = {}) { return {kind, type, pid, language}; }

} // namespace

class TstHlsSegmentStreams : public QObject
{
    Q_OBJECT
private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("ts");
        QTest::addColumn<QList<SegmentStream>>("expected");

        QTest::newRow("video and two audio languages")
            << packets(0, pat(0x1000)) + packets(0x1000, pmt(es(0x1B, 0x100) + es(0x0F, 0x101, iso639({"eng"}))
                                                               + es(0x0F, 0x102, iso639({"spa"}))))
            << QList<SegmentStream>{stream(Kind::Video, 0x1B, 0x100), stream(Kind::Audio, 0x0F, 0x101, "eng"),
                                    stream(Kind::Audio, 0x0F, 0x102, "spa")};
        // Type 0x06 does not settle the kind, so the descriptors decide: 0x6A or a 0x05 body of
        // "AC-3" makes audio, 0x59 and 0x56 make subtitles. Without descriptors, as on PID 0x35,
        // the kind is Other.
        QTest::newRow("private streams by their descriptors")
            << nullPacket() + packets(0, pat(0x20))
                   + packets(0x20, pmt(es(0x06, 0x31, descriptor(0x6A, "\x00") + iso639({"fre"}))
                                       + es(0x06, 0x32, subtitling("deu")) + es(0x06, 0x33, teletext({"ita", "eng"}))
                                       + es(0x06, 0x34, descriptor(0x05, "AC-3")) + es(0x06, 0x35)
                                       + es(0x86, 0x36)))
            << QList<SegmentStream>{stream(Kind::Audio, 0x06, 0x31, "fre"), stream(Kind::Subtitle, 0x06, 0x32, "deu"),
                                    stream(Kind::Subtitle, 0x06, 0x33, "ita,eng"), stream(Kind::Audio, 0x06, 0x34),
                                    stream(Kind::Other, 0x06, 0x35), stream(Kind::Other, 0x86, 0x36)};
        // All three stay audio streams by their type; the language alone varies. "und" and a code
        // with a control character leave it empty, two codes are joined by a comma in descriptor
        // order.
        QTest::newRow("undetermined, several codes, not a code")
            << packets(0, pat(0x20))
                   + packets(0x20, pmt(es(0x0F, 0x41, iso639({"und"})) + es(0x03, 0x42, iso639({"eng", "fra"}))
                                       + es(0x81, 0x43, iso639({QByteArray("e\x01g", 3)}))))
            << QList<SegmentStream>{stream(Kind::Audio, 0x0F, 0x41), stream(Kind::Audio, 0x03, 0x42, "eng,fra"),
                                    stream(Kind::Audio, 0x81, 0x43)};

        // Thirty audio streams with two descriptors each: the table spans three packets.
        QByteArray many;
        QList<SegmentStream> manyExpected;
        for (int i = 0; i < 30; ++i) {
            // After i = 25 the middle character runs past 'z', up to "l~x" at 29. The row expects
            // such printable characters back unchanged, unlike the \x01 above.
            const QByteArray code = QByteArray("l") + char('a' + i) + 'x';
            many += es(0x0F, 0x200 + i, iso639({code}) + descriptor(0x7C, QByteArray(2, '\0')));
            manyExpected << stream(Kind::Audio, 0x0F, 0x200 + i, QString::fromLatin1(code));
        }
        // Entries of 5 + 6 + 4 bytes make 450, the section 466, above the 368 that two full
        // payloads hold. The check keeps the row a real several-packet case if the entries are
        // ever changed.
        QVERIFY(pmt(many).size() > 2 * 184);
        QTest::newRow("table over several packets, adaptation fields")
            << packets(0, pat(0x30), true) + nullPacket() + packets(0x30, pmt(many), true) << manyExpected;
    }
    void read()
    {
        QFETCH(QByteArray, ts);
        QFETCH(QList<SegmentStream>, expected);
        const auto streams = Hls::readSegmentStreams(ts);
        QVERIFY(streams);
        QCOMPARE(*streams, expected);
    }

    void noProgramTable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray table = packets(0, pat(0x30)) + packets(0x30, pmt(es(0x0F, 0x101, iso639({"eng"}))));
        QByteArray long_;
        for (int i = 0; i < 20; ++i)
            long_ += es(0x0F, 0x200 + i, iso639({"eng"}) + QByteArray(30, '\0'));
        QTest::newRow("empty") << QByteArray();
        // 800 bytes, more than four packets' worth, so the refusal cannot rest on too little data.
        QTest::newRow("not a transport stream") << QByteArray("#EXTM3U\n").repeated(100);
        QTest::newRow("out of step") << QByteArray(5, '\0') + table;
        QTest::newRow("PAT only") << packets(0, pat(0x30)) + nullPacket();
        QTest::newRow("PMT before its PAT") << packets(0x30, pmt(es(0x0F, 0x101))) + packets(0, pat(0x30));
        // Twenty entries of 41 bytes make a section of 836 bytes over five packets, of which one
        // is left.
        QTest::newRow("PMT cut after its first packet") << packets(0, pat(0x30)) + packets(0x30, pmt(long_)).left(188);
        // The PMT section needs 27 bytes and lies whole within the 100 kept, so the incomplete
        // packet itself is what must be refused.
        QTest::newRow("short packet") << table.left(188 + 100);
        QTest::newRow("PAT without a program") << packets(0, section(0x00, QByteArray("\x00\x01\xC1\x00\x00", 5)));
        QTest::newRow("pointer past the packet") << QByteArray("\x47\x40\x00\x10\xFF", 5) + QByteArray(183, '\0');
    }
    void noProgramTable()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!Hls::readSegmentStreams(bytes));
    }

    void brokenLengthsStayInsideTheTable()
    {
        // A stream entry whose descriptor length runs past the table ends the list there;
        // a descriptor longer than its entry is ignored.
        QByteArray broken = es(0x0F, 0x101, iso639({"eng"})) + es(0x0F, 0x102, descriptor(0x0A, "spa\0")).left(5);
        // left(5) kept just the second entry's header, so this is the low byte of its descriptor
        // length: 127 bytes claimed where the table has none left. Stream 0x102 is therefore not
        // expected.
        broken[broken.size() - 1] = char(0x7F);
        const auto streams = Hls::readSegmentStreams(packets(0, pat(0x30)) + packets(0x30, pmt(broken)));
        QVERIFY(streams);
        QCOMPARE(*streams, QList<SegmentStream>{stream(Kind::Audio, 0x0F, 0x101, "eng")});
        // The entry's own length of 5 is right, but the descriptor inside claims 0x40 = 64 bytes
        // and has three. The stream stays, without a language.
        QByteArray overlong = es(0x0F, 0x103, QByteArray("\x0A\x40spa", 5));
        const auto second = Hls::readSegmentStreams(packets(0, pat(0x30)) + packets(0x30, pmt(overlong)));
        QVERIFY(second);
        QCOMPARE(*second, QList<SegmentStream>{stream(Kind::Audio, 0x0F, 0x103)});
    }
};

QTEST_GUILESS_MAIN(TstHlsSegmentStreams)
#include "tst_hls_segment_streams.moc"
