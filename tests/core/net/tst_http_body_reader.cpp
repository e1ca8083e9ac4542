// The body framing reader on its own: bytes in as they arrive (whole, byte by byte, in odd
// pieces), body bytes out, and how the body ends (its length, its last chunk and trailers, the
// close, or broken framing). The same answers must come whatever the pieces.
#include "core/net/http_body_reader.h"

#include <QtTest>

// Both types are used as test columns, and QTest keeps column values by their metatype.
Q_DECLARE_METATYPE(HttpBodyReader::State)
Q_DECLARE_METATYPE(HttpResponseBody::Plan)

namespace {
// The length counts only for Framing::length; the other framings leave it at 0.
HttpResponseBody::Plan plan(HttpResponseBody::Framing framing, qint64 length = 0)
{
    HttpResponseBody::Plan p;
    p.framing = framing;
    p.length = length;
    return p;
}
} // namespace

class TstHttpBodyReader : public QObject
{
    Q_OBJECT
private slots:
    void bodies_data()
    {
        using F = HttpResponseBody::Framing;
        using S = HttpBodyReader::State;
        QTest::addColumn<HttpResponseBody::Plan>("plan");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("closed"); // the connection closed after the input
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<S>("state");
        QTest::addColumn<QString>("error");

        // The sizes are 5 for "hello" and 6 for " world" with its blank, 11 bytes in all. The
        // extension after the semicolon and the two trailer lines must be consumed without
        // reaching the body.
        const QByteArray chunked = "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nExpires: never\r\nX-A: b\r\n\r\n";
        QTest::newRow("length") << plan(F::length, 11) << QByteArray("hello world") << false << QByteArray("hello world") << S::done << QString();
        QTest::newRow("length, bytes after it ignored") << plan(F::length, 5) << QByteArray("helloEXTRA") << false << QByteArray("hello") << S::done << QString();
        QTest::newRow("length, not yet all") << plan(F::length, 20) << QByteArray("hello") << false << QByteArray("hello") << S::needMore << QString();
        // Same plan and input as the row above; only the close turns needMore into failed. The
        // five bytes already decoded stay in the output.
        QTest::newRow("length cut short by the close") << plan(F::length, 20) << QByteArray("hello") << true << QByteArray("hello") << S::failed
                                                       << "Upstream closed the connection before the body ended";
        // Nothing is owed, so the reader must be done without taking any of the bytes offered to
        // it.
        QTest::newRow("zero length") << plan(F::length, 0) << QByteArray("junk") << false << QByteArray() << S::done << QString();
        QTest::newRow("no body") << plan(F::none) << QByteArray("junk") << false << QByteArray() << S::done << QString();
        QTest::newRow("until the close") << plan(F::untilClose) << QByteArray("all of it") << true << QByteArray("all of it") << S::done << QString();
        QTest::newRow("until the close, still open") << plan(F::untilClose) << QByteArray("so far") << false << QByteArray("so far") << S::needMore << QString();
        QTest::newRow("chunked, extensions and trailers") << plan(F::chunked) << chunked << false << QByteArray("hello world") << S::done << QString();
        QTest::newRow("chunked, bare line ends") << plan(F::chunked) << QByteArray("3\nabc\n0\n\n") << false << QByteArray("abc") << S::done << QString();
        // The size A is ten, the number of digits that follow.
        QTest::newRow("chunked, upper-case hex") << plan(F::chunked) << QByteArray("A\r\n0123456789\r\n0\r\n\r\n") << false << QByteArray("0123456789") << S::done << QString();
        QTest::newRow("chunked, last chunk missing") << plan(F::chunked) << QByteArray("3\r\nabc\r\n") << true << QByteArray("abc") << S::failed
                                                     << "Upstream closed the connection before the body ended";
        // After the three bytes announced, the reader needs a line end and meets "d". What was
        // decoded before stays, and the input fed after the failure must neither add bytes nor
        // change the state.
        QTest::newRow("chunked, data longer than its size") << plan(F::chunked) << QByteArray("3\r\nabcd\r\n0\r\n\r\n") << false << QByteArray("abc") << S::failed
                                                            << "Malformed chunk from upstream";
        QTest::newRow("chunked, size not hex") << plan(F::chunked) << QByteArray("zz\r\nabc\r\n") << false << QByteArray() << S::failed
                                               << "Malformed chunk size from upstream";
        // The size line never ends and the connection stays open, so the failure has to come from
        // the bytes alone, without waiting for a line end or a close.
        QTest::newRow("chunked, endless size line") << plan(F::chunked) << QByteArray(HttpBodyReader::kMaxLineBytes + 1, '1') << false << QByteArray()
                                                    << S::failed << "Malformed chunk size from upstream";
        QTest::newRow("chunked, endless trailer line") << plan(F::chunked) << "0\r\n" + QByteArray(HttpBodyReader::kMaxLineBytes + 1, 'x') << false
                                                       << QByteArray() << S::failed << "Malformed trailer from upstream";
        QTest::newRow("chunked, bytes after the end ignored") << plan(F::chunked) << QByteArray("2\r\nok\r\n0\r\n\r\nHTTP/1.1 200") << false << QByteArray("ok")
                                                              << S::done << QString();
    }
    void bodies()
    {
        QFETCH(HttpResponseBody::Plan, plan);
        QFETCH(QByteArray, input);
        QFETCH(bool, closed);
        QFETCH(QByteArray, body);
        // Each row runs four times with a fresh reader: whole, then in pieces of 1, 3 and 7 bytes,
        // which cut size lines, line ends and data in different places.
        for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3), qsizetype(7)}) {
            HttpBodyReader reader(plan);
            QByteArray out;
            // Piece 0 stands for the whole input in one step; qMax keeps the step above zero
            // should an input be empty.
            const qsizetype step = piece == 0 ? qMax<qsizetype>(input.size(), 1) : piece;
            // The last piece may be shorter: 11 bytes in steps of 3 are cut at 0, 3, 6 and 9, and
            // the last slice holds 2.
            for (qsizetype at = 0; at < input.size(); at += step)
                reader.decode(QByteArrayView(input).sliced(at, qMin(step, input.size() - at)), out);
            // The close must come after all the bytes: it completes a body that runs until the
            // close and fails one that still owes data.
            if (closed)
                reader.endOfInput();
            // The message names the piece size, which the row name does not tell.
            QVERIFY2(out == body, qPrintable(QStringLiteral("pieces of %1: %2").arg(piece).arg(QString::fromLatin1(out))));
            // QTEST compares with the column of that name in the current row, so state and error
            // need no QFETCH above.
            QTEST(reader.state(), "state");
            QTEST(reader.error(), "error");
        }
    }

    // In place, the body bytes of a block end up at its front, in order.
    void decodesInPlace()
    {
        HttpBodyReader reader(plan(HttpResponseBody::Framing::chunked));
        // The block stops right after the data of its third chunk, with no line end and no last
        // chunk, so the reader must still want more.
        QByteArray block = "2\r\nab\r\n3\r\ncde\r\n1\r\nf";
        // The result counts body bytes, not bytes consumed: 2 + 3 + 1 = 6. What lies in the block
        // beyond them is no longer meaningful.
        const qint64 n = reader.decodeInPlace(block.data(), block.size());
        QCOMPARE(block.left(n), QByteArray("abcdef"));
        QCOMPARE(reader.state(), HttpBodyReader::State::needMore);
        // Chunked framing does not announce a total, so there is no upper bound to give and the
        // answer is -1.
        QCOMPARE(reader.bytesLeftAtMost(), qint64(-1));
        HttpBodyReader length(plan(HttpResponseBody::Framing::length, 10));
        QByteArray four = "abcd";
        QCOMPARE(length.decodeInPlace(four.data(), four.size()), qint64(4));
        // Of the 10 bytes announced 4 have come, which leaves 6.
        QCOMPARE(length.bytesLeftAtMost(), qint64(6));
    }
};

QTEST_GUILESS_MAIN(TstHttpBodyReader)
#include "tst_http_body_reader.moc"
