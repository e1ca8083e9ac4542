/*
 * Checks how a Range header and a body size become one inclusive byte range, or a verdict that
 * there is none to serve. parse_data() supplies the header, the size and the expected result, and
 * QTest runs parse() once for each row. Two verdicts are kept apart: an absent, malformed,
 * reversed or multiple range gives None, while a well-formed range that selects no byte of the
 * body gives Unsatisfiable.
 */
#include "core/net/byte_range.h"

#include <QTest>

class TestByteRange : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        const int none = int(ByteRange::Kind::None), ok = int(ByteRange::Kind::Satisfiable),
                  bad = int(ByteRange::Kind::Unsatisfiable);
        QTest::newRow("absent") << QByteArray() << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("closed") << QByteArray("bytes=10-19") << qint64(100) << ok << qint64(10) << qint64(19);
        QTest::newRow("open end") << QByteArray("bytes=90-") << qint64(100) << ok << qint64(90) << qint64(99);
        // A suffix counts from the end: the last 10 of 100 bytes start at 100 - 10 = 90 and end at
        // 99.
        QTest::newRow("suffix") << QByteArray("bytes=-10") << qint64(100) << ok << qint64(90) << qint64(99);
        // A suffix longer than the body is cut to the whole body and must not give a negative
        // start.
        QTest::newRow("suffix longer than body") << QByteArray("bytes=-500") << qint64(100) << ok << qint64(0) << qint64(99);
        QTest::newRow("end clamped") << QByteArray("bytes=50-1000") << qint64(100) << ok << qint64(50) << qint64(99);
        QTest::newRow("single last byte") << QByteArray("bytes=99-99") << qint64(100) << ok << qint64(99) << qint64(99);
        QTest::newRow("blanks and case") << QByteArray("  Bytes = 1 - 2 ") << qint64(100) << ok << qint64(1) << qint64(2);
        // The last offset of 100 bytes is 99, so 100 is the first start that fails.
        QTest::newRow("start at end") << QByteArray("bytes=100-") << qint64(100) << bad << qint64(0) << qint64(-1);
        QTest::newRow("start beyond end") << QByteArray("bytes=200-300") << qint64(100) << bad << qint64(0) << qint64(-1);
        QTest::newRow("zero suffix") << QByteArray("bytes=-0") << qint64(100) << bad << qint64(0) << qint64(-1);
        // An empty body has no byte 0, so even the widest range selects nothing.
        QTest::newRow("empty body") << QByteArray("bytes=0-") << qint64(0) << bad << qint64(0) << qint64(-1);
        QTest::newRow("reversed") << QByteArray("bytes=20-10") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("several ranges") << QByteArray("bytes=0-1,5-6") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("other unit") << QByteArray("items=0-1") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("no dash") << QByteArray("bytes=5") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("no numbers") << QByteArray("bytes=-") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("negative") << QByteArray("bytes=--5") << qint64(100) << none << qint64(0) << qint64(-1);
        QTest::newRow("letters") << QByteArray("bytes=1a-5") << qint64(100) << none << qint64(0) << qint64(-1);
        // The number does not fit in a qint64 and must count as malformed, not wrap round to some
        // other offset.
        QTest::newRow("overflow") << QByteArray("bytes=99999999999999999999999-") << qint64(100) << none << qint64(0)
                                  << qint64(-1);
        // Both offsets lie above 4294967295, so a step that went through 32 bits would show here.
        QTest::newRow("large file") << QByteArray("bytes=5000000000-") << qint64(6000000000) << ok << qint64(5000000000)
                                    << qint64(5999999999);
    }
    void parse()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, size);
        QFETCH(int, kind);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const ByteRange r = parseRangeHeader(header, size);
        QCOMPARE(int(r.kind), kind);
        // The other kinds carry no range, so the 0 and -1 in their rows are fillers that are not
        // compared.
        if (r.kind == ByteRange::Kind::Satisfiable) {
            QCOMPARE(r.first, first);
            QCOMPARE(r.last, last);
        }
    }
};

QTEST_GUILESS_MAIN(TestByteRange)
#include "tst_byte_range.moc"
