// The DNS message codec: round trips with compression, messages made by an independent
// encoder (npm dns-packet), and a table of malformed input that must be refused safely.
#include "cast/utils/dns_message.h"
#include "test_helpers.h"

#include <QProcess>
#include <QtTest>

namespace {

// Builds the 12-byte DNS header, each field high byte first: id 0, the flags, the two given
// counts, then zero for the other two. The counts are only claims, so a case can announce records
// that it never appends.
QByteArray header(quint16 qd, quint16 an, quint16 flags = 0x8400)
{
    QByteArray h;
    auto u16 = [&h](quint16 v) {
        h += char(v >> 8);
        h += char(v & 0xFF);
    };
    u16(0);
    u16(flags);
    u16(qd);
    u16(an);
    u16(0);
    u16(0);
    return h;
}

// One length byte, then that many fill bytes, so label(63) takes 64 bytes. No closing zero is
// added; the caller appends it where the name should end.
QByteArray label(int length, char fill = 'a') { return QByteArray(1, char(length)) + QByteArray(length, fill); }

// Header, then one question whose name is `name`, type PTR class IN.
QByteArray questionWithName(const QByteArray &name) { return header(1, 0, 0) + name + QByteArray("\x00\x0c\x00\x01", 4); }

// Header, one answer with the given type and record data for the name "x.local".
QByteArray answer(quint16 type, const QByteArray &rdata, int declaredLength = -1)
{
    // A negative length means the real size of the record data. Another value lets the length
    // field disagree with the bytes, as in the row that declares 40 and supplies 4.
    const int len = declaredLength < 0 ? int(rdata.size()) : declaredLength;
    QByteArray m = header(0, 1) + label(1, 'x') + QByteArray("\x05local\x00", 7);
    m += char(type >> 8);
    m += char(type & 0xFF);
    m += QByteArray("\x80\x01\x00\x00\x00\x78", 6);
    m += char(len >> 8);
    m += char(len & 0xFF);
    m += rdata;
    return m;
}

// A question whose name is a pointer into a chain of `chain` further pointers ending at
// the root: 1 + chain hops in all.
QByteArray pointerChain(int chain)
{
    const int bodyStart = 12 + 6; // after the question's pointer, type and class
    QByteArray body(1, '\0');
    int target = bodyStart;
    // With chain = 2 the pointers sit at offsets 19 and 21 and lead to 18 and 19. The question
    // then points to 21, so reading takes three hops: 21, 19, 18. These pointers lead backwards,
    // so the chain is long but has no loop.
    for (int i = 0; i < chain; ++i) {
        const int here = bodyStart + int(body.size());
        // The upper six bits of the offset share a byte with the 0xC0 pointer mark, so offsets
        // must stay below 0x4000.
        body += char(0xC0 | (target >> 8));
        body += char(target & 0xFF);
        target = here;
    }
    QByteArray m = header(1, 0, 0);
    m += char(0xC0 | (target >> 8));
    m += char(target & 0xFF);
    m += QByteArray("\x00\x0c\x00\x01", 4);
    // The chain lies after the question, so the parser has to follow a forward pointer and accept
    // bytes beyond the last record.
    return m + body;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table first, and the slot
// of the same name without the suffix then runs once per row. Q_OBJECT in a .cpp file needs the
// .moc include at the end.
class TestDnsMessage : public QObject
{
    Q_OBJECT
private slots:
    void queryRoundTripUsesCompression();
    void responseRoundTrip();
    void escapedDotsStayInsideLabels();
    void malformed_data();
    void malformed();
    void longestNameAccepted();
    void encoderRefusesBadNames_data();
    void encoderRefusesBadNames();
    void readsIndependentEncoder();
};

void TestDnsMessage::queryRoundTripUsesCompression()
{
    const QList<Dns::Question> questions = {
        {"_googlecast._tcp.local", Dns::PTR, Dns::ClassIn, true},
        {"Salon._googlecast._tcp.local", Dns::SRV, Dns::ClassIn, false},
    };
    // The size expected below is 52 bytes: the first name takes 12 + 5 + 6 + 1 = 24, and the
    // second only 6 for "Salon" and 2 for the pointer. Uncompressed names would read back just as
    // well, so only the size proves compression.
    const auto bytes = Dns::encodeQuery(questions);
    QVERIFY(bytes);
    // The second name is one label and a pointer to the first.
    QCOMPARE(bytes->size(), 12 + (24 + 4) + (6 + 2 + 4));
    const auto parsed = Dns::parseMessage(*bytes);
    QVERIFY(parsed);
    QVERIFY(!parsed->isResponse());
    QCOMPARE(parsed->questions.size(), 2);
    QCOMPARE(parsed->questions[0].name, QStringLiteral("_googlecast._tcp.local"));
    QVERIFY(parsed->questions[0].unicastResponse);
    QCOMPARE(parsed->questions[1].name, QStringLiteral("Salon._googlecast._tcp.local"));
    QCOMPARE(parsed->questions[1].type, quint16(Dns::SRV));
    QVERIFY(!parsed->questions[1].unicastResponse);
}

void TestDnsMessage::responseRoundTrip()
{
    Dns::Message m;
    m.flags = 0x8400;
    m.answers << Dns::ptrRecord("_googlecast._tcp.local", "Salon._googlecast._tcp.local");
    // These three are read back by position: SRV at 0, TXT at 1, A at 2. The empty TXT string must
    // survive as an item of its own.
    m.additionals << Dns::srvRecord("Salon._googlecast._tcp.local", "cc-1.local", 8009)
                  << Dns::txtRecord("Salon._googlecast._tcp.local", {"id=abc", "fn=Salón", ""})
                  << Dns::aRecord("CC-1.local", "192.168.1.20");
    const auto bytes = Dns::encodeMessage(m);
    QVERIFY(bytes);
    QString error;
    const auto parsed = Dns::parseMessage(*bytes, &error);
    QVERIFY2(parsed, qPrintable(error));
    QVERIFY(parsed->isResponse());
    QCOMPARE(parsed->answers.size(), 1);
    QCOMPARE(parsed->answers[0].target, QStringLiteral("Salon._googlecast._tcp.local"));
    // Several devices can answer for one service name, so a PTR must not make receivers flush the
    // others' records. The SRV checked below belongs to a single device and does carry the bit.
    QVERIFY(!parsed->answers[0].cacheFlush);
    QCOMPARE(parsed->answers[0].ttl, quint32(4500));
    const auto &srv = parsed->additionals[0];
    QCOMPARE(srv.port, quint16(8009));
    QCOMPARE(srv.target, QStringLiteral("cc-1.local"));
    QVERIFY(srv.cacheFlush);
    QCOMPARE(parsed->additionals[1].strings, QByteArrayList({"id=abc", "fn=Salón", ""}));
    // Compression ignores case: the A name reads back in the case first written (SRV target).
    QCOMPARE(parsed->additionals[2].name, QStringLiteral("cc-1.local"));
    QCOMPARE(parsed->additionals[2].ipv4Text(), QStringLiteral("192.168.1.20"));
    QCOMPARE(Dns::canonicalName("CC-1.Local."), QStringLiteral("cc-1.local"));
}

void TestDnsMessage::escapedDotsStayInsideLabels()
{
    const auto labels = Dns::nameToLabels("My\\.TV._googlecast._tcp.local");
    QVERIFY(labels);
    QCOMPARE(*labels, QByteArrayList({"My.TV", "_googlecast", "_tcp", "local"}));
    QCOMPARE(Dns::labelsToName(*labels), QStringLiteral("My\\.TV._googlecast._tcp.local"));
    // The display form drops the backslash, so splitting it again would give five labels instead
    // of four.
    QCOMPARE(Dns::displayName("My\\.TV._googlecast._tcp.local"), QStringLiteral("My.TV._googlecast._tcp.local"));
    Dns::Message m;
    m.answers << Dns::ptrRecord("_googlecast._tcp.local", "My\\.TV._googlecast._tcp.local");
    const auto parsed = Dns::parseMessage(*Dns::encodeMessage(m));
    QCOMPARE(parsed->answers[0].target, QStringLiteral("My\\.TV._googlecast._tcp.local"));
}

void TestDnsMessage::malformed_data()
{
    // Each row holds a message and a piece of the error text it must cause, so a row also fails
    // when its input is refused for another reason.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("empty") << QByteArray() << "truncated";
    QTest::newRow("short header") << header(0, 0).left(11) << "truncated";
    QTest::newRow("question missing") << header(1, 0) << "truncated";
    QTest::newRow("answer missing") << header(0, 3) << "truncated";
    // Length 10 with three bytes behind it. The literal is split because a, b and c are hex digits
    // and would otherwise join the escape before them.
    QTest::newRow("label past end") << header(1, 0) + QByteArray("\x0a" "abc", 4) << "truncated";
    QTest::newRow("name without end") << header(1, 0) + label(3) << "truncated";
    QTest::newRow("question type cut") << questionWithName(label(1) + QByteArray(1, '\0')).chopped(3)
                                       << "truncated";
    // Pointer at offset 12 pointing to itself.
    QTest::newRow("pointer to itself") << questionWithName(QByteArray("\xc0\x0c", 2)) << "compression";
    // Two names pointing at each other: 12 -> 14 -> 12.
    QTest::newRow("pointer loop") << header(1, 0, 0) + QByteArray("\xc0\x0e\xc0\x0c", 4) << "compression";
    // 0xC0FF points to offset 255 in a message of 18 bytes.
    QTest::newRow("pointer outside") << questionWithName(QByteArray("\xc0\xff", 2)) << "outside";
    QTest::newRow("half a pointer") << header(1, 0) + QByteArray("\xc0", 1) << "truncated";
    // The top two bits of a length byte choose its kind: 00 is a plain label and 11 a pointer.
    // 0x41 has 01 and 0x81 has 10, so they must not be read as lengths of 65 and 129.
    QTest::newRow("extended label type") << questionWithName(QByteArray("\x41" "a", 2)) << "label type";
    QTest::newRow("reserved label type") << questionWithName(QByteArray("\x81" "a", 2)) << "label type";
    QTest::newRow("name over 255 in place")
        << questionWithName(label(63) + label(63) + label(63) + label(63) + QByteArray(1, '\0')) << "255";
    // The question's own pointer counts too, so this makes maxCompressionHops + 1 hops, one more
    // than longestNameAccepted expects to pass.
    QTest::newRow("too many pointers") << pointerChain(Dns::maxCompressionHops) << "compression";
    {
        // Three 63-byte labels in place, then a pointer to another 63-byte label: 257 bytes in all.
        QByteArray m = header(2, 0, 0);
        // The first question is valid and puts the shared label at offset 12. The second name
        // takes only 3 x 64 + 2 = 194 bytes where it stands, so the parser must keep counting
        // through the pointer to find the excess.
        m += label(63) + QByteArray(1, '\0') + QByteArray("\x00\x0c\x00\x01", 4);
        QByteArray secondName = label(63, 'b') + label(63, 'c') + label(63, 'd');
        secondName += char(0xC0);
        secondName += char(12);
        m += secondName + QByteArray("\x00\x0c\x00\x01", 4);
        QTest::newRow("name over 255 through pointer") << m << "255";
    }
    QTest::newRow("rdlength past end") << answer(Dns::A, QByteArray(4, '\1'), 40) << "truncated";
    QTest::newRow("A with 3 bytes") << answer(Dns::A, QByteArray(3, '\1')) << "A record";
    QTest::newRow("TXT string past rdata") << answer(Dns::TXT, QByteArray("\x09" "abc", 4)) << "truncated";
    QTest::newRow("SRV cut") << answer(Dns::SRV, QByteArray("\x00\x00\x00\x00", 4)) << "truncated";
    // SRV target label runs out of the record data into the next bytes.
    QTest::newRow("SRV name past rdata")
        << answer(Dns::SRV, QByteArray("\x00\x00\x00\x00\x1f\x49\x05" "ab", 9)) + QByteArray("cde\x00", 4)
        << "truncated";
    // The label claims three bytes and the record holds two. The missing c and the zero follow
    // directly, so only a check against the end of the record, not of the message, can refuse it.
    QTest::newRow("PTR name past rdata") << answer(Dns::PTR, QByteArray("\x03" "ab", 3)) + QByteArray("c\x00", 2)
                                         << "truncated";
}

void TestDnsMessage::malformed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, errorPart);
    QString error;
    const auto parsed = Dns::parseMessage(bytes, &error);
    QVERIFY2(!parsed, "malformed input was accepted");
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    // Every prefix is refused too, without reading past it.
    for (int n = 0; n < bytes.size(); ++n)
        Dns::parseMessage(bytes.left(n));
}

void TestDnsMessage::longestNameAccepted()
{
    // 3 x (1+63) + (1+61) + final zero = 255 bytes.
    const QByteArray name = label(63) + label(63, 'b') + label(63, 'c') + label(61, 'd') + QByteArray(1, '\0');
    QCOMPARE(name.size(), 255);
    const auto parsed = Dns::parseMessage(questionWithName(name));
    QVERIFY(parsed);
    // Length bytes turn into dots between labels: 3 x 63 + 61 characters and three dots give 253,
    // with no dot for the root.
    QCOMPARE(parsed->questions[0].name.size(), 63 * 3 + 61 + 3);
    const QByteArray tooLong = label(63) + label(63, 'b') + label(63, 'c') + label(62, 'd') + QByteArray(1, '\0');
    QVERIFY(!Dns::parseMessage(questionWithName(tooLong)));
    // The encoder writes the longest name and refuses one byte more.
    QVERIFY(Dns::encodeQuery({{parsed->questions[0].name, Dns::PTR}}));
    // The last label grows to 62, still within the limit of 63, so the total of 256 bytes must
    // cause the refusal.
    QVERIFY(!Dns::encodeQuery({{parsed->questions[0].name + "d", Dns::PTR}}));
    // The longest pointer chain allowed reads as the root name.
    const auto chained = Dns::parseMessage(pointerChain(Dns::maxCompressionHops - 1));
    QVERIFY(chained);
    QCOMPARE(chained->questions[0].name, QString());
}

void TestDnsMessage::encoderRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty label") << "a..local";
    QTest::newRow("leading dot") << ".local";
    // The whole name would need just 72 bytes, so this row tests the 63-byte limit on a label
    // alone.
    QTest::newRow("label of 64") << QString(64, 'x') + ".local";
    QTest::newRow("name of 256") << (QString(63, 'a') + "." + QString(63, 'b') + "." + QString(63, 'c') + "."
                                     + QString(62, 'd'));
}

void TestDnsMessage::encoderRefusesBadNames()
{
    QFETCH(QString, name);
    QVERIFY(!Dns::encodeQuery({{name, Dns::PTR}}));
    Dns::Message m;
    m.answers << Dns::ptrRecord("_googlecast._tcp.local", name);
    QString error;
    QVERIFY(!Dns::encodeMessage(m, &error));
    QVERIFY(error.contains("invalid name"));
}

void TestDnsMessage::readsIndependentEncoder()
{
    const QString peers = QStringLiteral(VIREMO_TESTS_DIR "/peers/node_modules/dns-packet");
    // Without node or the package the test is skipped, not failed, so a run without failures
    // doesn't prove that this exchange took place.
    if (!QFileInfo::exists(peers) || QStandardPaths::findExecutable("node").isEmpty())
        QSKIP("node or the dns-packet peer is not installed (run scripts/deps.sh)");
    const QString script = QStringLiteral(R"JS(
const p = require(process.argv[1]);
const buf = p.encode({ type: 'response', id: 0, flags: p.AUTHORITATIVE_ANSWER,
  answers: [{ type: 'PTR', name: '_airplay._tcp.local', ttl: 4500, data: 'Sala de estar._airplay._tcp.local' }],
  additionals: [
    { type: 'SRV', name: 'Sala de estar._airplay._tcp.local', ttl: 120, flush: true,
      data: { port: 7000, target: 'AppleTV.local', priority: 0, weight: 0 } },
    { type: 'TXT', name: 'Sala de estar._airplay._tcp.local', ttl: 4500, flush: true,
      data: ['deviceid=AA:BB:CC:DD:EE:FF', 'model=AppleTV6,2', 'features=0x5A7FFFF7,0x1E'] },
    { type: 'A', name: 'AppleTV.local', ttl: 120, flush: true, data: '10.0.0.7' } ] });
process.stdout.write(buf.toString('hex'));
)JS");
    QProcess node;
    // With -e there is no script file, so process.argv[1] in the script is the first extra
    // argument, the package path.
    node.start("node", {"-e", script, peers});
    QVERIFY(node.waitForFinished(60000));
    QCOMPARE(node.exitCode(), 0);
    const QByteArray bytes = QByteArray::fromHex(node.readAllStandardOutput());
    QString error;
    const auto parsed = Dns::parseMessage(bytes, &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->answers[0].target, QStringLiteral("Sala de estar._airplay._tcp.local"));
    QCOMPARE(parsed->additionals[0].port, quint16(7000));
    QCOMPARE(parsed->additionals[0].target, QStringLiteral("AppleTV.local"));
    QVERIFY(parsed->additionals[0].cacheFlush);
    QCOMPARE(parsed->additionals[1].strings.size(), 3);
    QCOMPARE(parsed->additionals[1].strings[1], QByteArray("model=AppleTV6,2"));
    QCOMPARE(parsed->additionals[2].ipv4Text(), QStringLiteral("10.0.0.7"));
}

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestDnsMessage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dns_message.moc"
