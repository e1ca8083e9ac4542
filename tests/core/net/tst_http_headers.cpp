// The header-list rules shared by the network layer: joined values, hop-by-hop names and
// setting a Qt request's headers.
#include "core/net/http_headers.h"

#include <QNetworkRequest>
#include <QTest>

class TestHttpHeaders : public QObject
{
    Q_OBJECT
private slots:
    // Names match whatever their case, and the values keep the order of the list even with another
    // header between them. The separator is a bare comma here, unlike the comma and blank that
    // setRequestHeaders() puts into a request.
    void joinedValue()
    {
        const HttpHeaders h = {{"Accept", "a"}, {"X", "1"}, {"accept", "b"}};
        QCOMPARE(joinedHeaderValue(h, "ACCEPT"), QByteArray("a,b"));
        QCOMPARE(joinedHeaderValue(h, "missing"), QByteArray());
    }

    void hopByHop_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("connection");
        QTest::addColumn<bool>("hop");
        QTest::newRow("connection") << QByteArray("Connection") << QByteArray() << true;
        QTest::newRow("transfer-encoding") << QByteArray("TRANSFER-ENCODING") << QByteArray() << true;
        QTest::newRow("proxy-authorization") << QByteArray("proxy-authorization") << QByteArray() << true;
        QTest::newRow("end-to-end") << QByteArray("Content-Type") << QByteArray() << false;
        // X-Trace is hop-by-hop only because the Connection value names it, in another case and
        // after a blank.
        QTest::newRow("named by Connection") << QByteArray("X-Trace") << QByteArray("keep-alive, x-trace") << true;
        QTest::newRow("not named") << QByteArray("X-Other") << QByteArray("x-trace") << false;
    }
    void hopByHop()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, connection);
        QFETCH(bool, hop);
        QCOMPARE(isHopByHopHeader(name, connection), hop);
    }

    // QNetworkRequest::setRawHeader() replaces an earlier value of the same name, so setting the
    // entries one by one would leave only "b". The list of two names shows that "Accept" and
    // "accept" became one header.
    void requestHeadersJoinRepeatedNames()
    {
        QNetworkRequest request;
        setRequestHeaders(request, {{"Accept", "a"}, {"User-Agent", "u"}, {"accept", "b"}});
        QCOMPARE(request.rawHeader("Accept"), QByteArray("a, b"));
        QCOMPARE(request.rawHeader("User-Agent"), QByteArray("u"));
        QCOMPARE(request.rawHeaderList().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHttpHeaders)
#include "tst_http_headers.moc"
