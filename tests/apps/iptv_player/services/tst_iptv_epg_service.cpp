/*
 * Runs the EPG service against local HTTP origins and checks what a load returns, logs, signals
 * and leaves in the guide. Most tests register canned replies for a JSON address and an XMLTV
 * address, build the service with both, start a log capture, then block on loadEpg() until the
 * coroutine finishes. The JSON address comes first; a failed download moves the load on to XMLTV,
 * while a JSON body that arrives but parses badly does not. Fixture titles and channel counts
 * differ between the two guides, so the result reveals which source was used.
 */
#include "apps/iptv_player/services/iptv_epg_service.h"
#include "child_http_origin.h"
#include "core/app_config.h"
#include "event_loop_gaps.h"
#include "loopback_http_server.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

// Lets QVariant hold the type, which QTest::addColumn and QFETCH need. It has to stand at global
// scope, ahead of the first data table that uses it.
Q_DECLARE_METATYPE(LoopbackResponse)

namespace {
// Two channels, one of them with no events: the success log still counts both, giving "2 canales
// mapeados". The title "Telediario" appears in this guide alone.
const QByteArray kJson = "[{\"name\":\"La 1\",\"events\":[{\"hi\":1797501600,\"hf\":1797505200,\"t\":\"Telediario\"}]},"
                         "{\"name\":\"Antena 3\",\"events\":[]}]";
// Three channels against two in the JSON, and another title for La 1, so both the logged count and
// the programme title tell a fallback from a primary load. The programme comes after the channel
// elements, and the cut-short test relies on that order to slice the text.
const QByteArray kXml = "<channel id=\"la1.es\"><display-name>La 1</display-name></channel>"
                        "<channel id=\"a3.es\"><display-name>Antena 3</display-name></channel>"
                        "<channel id=\"c4.es\"><display-name>Cuatro</display-name></channel>"
                        "<programme start=\"20261217120000 +0100\" stop=\"20261217130000 +0100\" channel=\"la1.es\">"
                        "<title>Desde XMLTV</title></programme>";

// The delay holds back the response headers. At 0 the answer is immediate; the stall tests pass
// 60000 against a 300 ms deadline, so the deadline is reached long before the reply.
LoopbackResponse reply(int status, const QByteArray &body, int headersDelayMs = 0)
{
    LoopbackResponse r;
    r.status = status;
    r.body = body;
    r.headersDelayMs = headersDelayMs;
    return r;
}

// Developer-log lines only.
class DevLog
{
public:
    // Registers a sink that captures this object's address, so an instance must stay where it was
    // built until its destructor removes the sink. Lines logged before construction are missed,
    // which is why tests create it before calling loadEpg().
    DevLog()
    {
        m_id = Log::addSink([this](Log::Stream s, const QString &line) {
            if (s == Log::Stream::Developer)
                m_lines << line;
            else
                m_console << line;
        });
    }
    ~DevLog() { Log::removeSink(m_id); }
    QStringList lines() const { return m_lines; }
    QStringList console() const { return m_console; }

private:
    int m_id = 0;
    QStringList m_lines, m_console;
};

// The name equals the display name in both guide fixtures, so the same channel can be looked up
// whichever source was loaded.
IptvChannelModel la1()
{
    IptvChannelModel c;
    c.name = QStringLiteral("La 1");
    c.streamUrl = QStringLiteral("http://h/la1");
    return c;
}
} // namespace

class TestIptvEpgService : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, so its effect is in place for all of them.
    void initTestCase() { isolateUserDirs(); }

    void defaults()
    {
        const auto o = IptvEpgService::defaultOptions();
        QCOMPARE(o.jsonGuideUrl, QUrl(AppConfig::jsonGuideUrl()));
        QCOMPARE(o.xmltvUrl, QUrl(AppConfig::xmltvUrl()));
        QCOMPARE(o.jsonTimeoutMs, 15000);
        QCOMPARE(o.xmltvTimeoutMs, 20000);
        // 1024 * 1024 * 1024 is 1 GiB, computed as qint64 to compare against a 64-bit byte count.
        QCOMPARE(o.maxGuideBytes, qint64(1024) * 1024 * 1024);
        QVERIFY(AppConfig::jsonGuideUrl().endsWith(QLatin1String("/epg/TV.json")));
    }

    // Each row: what the two addresses answer, and what the load ends with.
    void load_data()
    {
        QTest::addColumn<LoopbackResponse>("json");
        QTest::addColumn<LoopbackResponse>("xml");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("xmlRequests");
        QTest::addColumn<QString>("la1Title");
        QTest::addColumn<QStringList>("log");

        const QString start = QStringLiteral("[IPTV Provider] Cargando guía EPG en tiempo real (JSON)...");
        QTest::newRow("json guide") << reply(200, kJson) << reply(200, kXml) << true << 0 << "Telediario"
                                    << QStringList({start, QString::fromUtf8("[IPTV Provider] Guía EPG cargada con éxito: 2 canales mapeados.")});
        // An empty array is a valid guide with zero channels, so the load succeeds and XMLTV is
        // not requested. Compare the empty body below, which counts as a failed download and does
        // fall back.
        QTest::newRow("json empty array, no fallback")
            << reply(200, "[]") << reply(200, kXml) << true << 0 << ""
            << QStringList({start, QString::fromUtf8("[IPTV Provider] Guía EPG cargada con éxito: 0 canales mapeados.")});
        // The body is a valid guide, so the status alone causes the fallback. A bad status adds no
        // failure line to the log: the expected text goes straight from the start line to the
        // XMLTV result.
        QTest::newRow("json status 500 falls back")
            << reply(500, kJson) << reply(200, kXml) << true << 1 << "Desde XMLTV"
            << QStringList({start, QString::fromUtf8("[IPTV Provider] Guía EPG XMLTV de respaldo cargada: 3 canales.")});
        QTest::newRow("json empty body falls back")
            << reply(200, "") << reply(200, kXml) << true << 1 << "Desde XMLTV"
            << QStringList({start, QString::fromUtf8("[IPTV Provider] Guía EPG XMLTV de respaldo cargada: 3 canales.")});
        // Both sources answer 404, and the log still holds just the start line. The load reports
        // failure through its return value and the absent signal.
        QTest::newRow("xmltv status 404 ends silently")
            << reply(404, "") << reply(404, kXml) << false << 1 << "" << QStringList({start});
    }
    // Runs once per row of load_data(). QTEST compares a value with the named column of the
    // current row.
    void load()
    {
        QFETCH(LoopbackResponse, json);
        QFETCH(LoopbackResponse, xml);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/epg/TV.json", [json](const LoopbackRequest &) { return json; });
        server.route("/guiatv.xml", [xml](const LoopbackRequest &) { return xml; });

        // The order is JSON address, XMLTV address, JSON deadline, XMLTV deadline, both in
        // milliseconds. Ten seconds leaves ample room for a loopback reply, so these rows do not
        // end by timeout.
        IptvEpgService service({server.url("/epg/TV.json"), server.url("/guiatv.xml"), 10000, 10000});
        QSignalSpy loadedSpy(&service, &IptvEpgService::epgLoaded);
        DevLog log;
        const bool loaded = QCoro::waitFor(service.loadEpg());
        QTEST(loaded, "loaded");
        // The signal goes with the return value: emitted once when the load succeeds, not at all
        // when it fails.
        QCOMPARE(loadedSpy.count(), loaded ? 1 : 0);
        QTEST(server.requestCount("/guiatv.xml"), "xmlRequests");
        QCOMPARE(server.requestCount("/epg/TV.json"), 1);
        QTEST(log.lines(), "log");
        QVERIFY(log.console().isEmpty());
        const auto programmes = service.getEpgForChannel(la1());
        QTEST(programmes.isEmpty() ? QString() : programmes.first().title, "la1Title");
        // The JSON request carries no extra headers of ours.
        QVERIFY(!server.requests().first().headers.contains("authorization"));
    }

    // Fallback depends on the download, not on parsing. The body arrives whole with status 200 but
    // its event is unusable, so the parse error is logged, the load still returns true with 0
    // channels, and XMLTV is left alone.
    void malformedJsonDoesNotFallBack()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/epg/TV.json", [](const LoopbackRequest &) { return reply(200, "[{\"name\":\"La 1\",\"events\":[{\"t\":3}]}]"); });
        server.route("/guiatv.xml", [](const LoopbackRequest &) { return reply(200, kXml); });
        IptvEpgService service({server.url("/epg/TV.json"), server.url("/guiatv.xml"), 10000, 10000});
        DevLog log;
        QVERIFY(QCoro::waitFor(service.loadEpg()));
        QCOMPARE(server.requestCount("/guiatv.xml"), 0);
        QCOMPARE(log.lines().size(), 3);
        QVERIFY(log.lines()[1].startsWith(QStringLiteral("[IPTV Provider] Error parseando JSON EPG: ")));
        QCOMPARE(log.lines()[2], QString::fromUtf8("[IPTV Provider] Guía EPG cargada con éxito: 0 canales mapeados."));
        QCOMPARE(service.guide()->lookupNameCount(), 1); // the lookup names read before the fault remain
    }

    void stalledJsonFallsBackAfterItsDeadline()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/epg/TV.json", [](const LoopbackRequest &) { return reply(200, kJson, 60000); });
        server.route("/guiatv.xml", [](const LoopbackRequest &) { return reply(200, kXml); });
        // Only the JSON deadline is short. The delayed body is a valid guide, so the fallback here
        // can come from nothing but the 300 ms limit.
        IptvEpgService service({server.url("/epg/TV.json"), server.url("/guiatv.xml"), 300, 10000});
        DevLog log;
        QVERIFY(QCoro::waitFor(service.loadEpg()));
        QCOMPARE(log.lines().size(), 3);
        QVERIFY(log.lines()[1].startsWith(QStringLiteral("[IPTV Provider] Falló descarga primaria JSON EPG: ")));
        QVERIFY(log.lines()[1].endsWith(QStringLiteral(". Intentando XMLTV fallback...")));
        QCOMPARE(log.lines()[2], QString::fromUtf8("[IPTV Provider] Guía EPG XMLTV de respaldo cargada: 3 canales."));
        QCOMPARE(service.getEpgForChannel(la1()).size(), 1);
    }

    // Both sources fail in different ways: the JSON connection is refused at once, then XMLTV runs
    // past its own 300 ms deadline. Unlike a 404, each of these failures writes a log line, giving
    // three with the start line.
    void stalledXmltvIsAnError()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/guiatv.xml", [](const LoopbackRequest &) { return reply(200, kXml, 60000); });
        // Nothing listens on the JSON address's port once this server is gone: a refused connection.
        const QUrl deadJson(QStringLiteral("http://127.0.0.1:%1/epg/TV.json").arg(refusedLoopbackPort()));
        IptvEpgService service({deadJson, server.url("/guiatv.xml"), 10000, 300});
        DevLog log;
        QSignalSpy loadedSpy(&service, &IptvEpgService::epgLoaded);
        QVERIFY(!QCoro::waitFor(service.loadEpg()));
        QCOMPARE(log.lines().size(), 3);
        QVERIFY(log.lines()[1].startsWith(QStringLiteral("[IPTV Provider] Falló descarga primaria JSON EPG: ")));
        QVERIFY(log.lines()[2].startsWith(QStringLiteral("[IPTV Provider] Error cargando EPG de respaldo: ")));
        QCOMPARE(loadedSpy.count(), 0);
        QVERIFY(service.guide()->isEmpty());
    }

    void onlyWebAddressesAreFetched()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/guiatv.xml", [](const LoopbackRequest &) { return reply(200, kXml); });
        QTemporaryDir dir;
        QFile local(dir.filePath(QStringLiteral("TV.json")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write(kJson);
        local.close();
        // The file holds a valid JSON guide, so reading it would yield "Telediario". Getting
        // "Desde XMLTV" instead shows that a file address is refused as a failed download and the
        // normal fallback follows.
        IptvEpgService service({QUrl::fromLocalFile(local.fileName()), server.url("/guiatv.xml"), 10000, 10000});
        DevLog log;
        QVERIFY(QCoro::waitFor(service.loadEpg()));
        QVERIFY(log.lines()[1].startsWith(QStringLiteral("[IPTV Provider] Falló descarga primaria JSON EPG: ")));
        QCOMPARE(service.getEpgForChannel(la1()).first().title, QStringLiteral("Desde XMLTV"));
    }

    // Endless guides from another process, sent as fast as it can: each download ends at the
    // size cap, named in the log, nothing is loaded, and the event loop keeps turning meanwhile.
    void endlessGuidesEndAtTheCap()
    {
        QTemporaryDir empty;
        ChildHttpOrigin origin;
        QCOMPARE(origin.start(empty.path()), QString());
        // The 120 s deadlines are generous so that the size cap, not a timeout, is what ends each
        // download.
        IptvEpgService::Options options{origin.url("/endless/TV.json"), origin.url("/endless/guiatv.xml"), 120000, 120000};
        // 16 * 1024 * 1024 is 16777216 bytes, which the log reports as "16 MiB". Changing the cap
        // means changing the expected log lines below.
        constexpr qint64 kCap = 16 * 1024 * 1024;
        options.maxGuideBytes = kCap;
        IptvEpgService service(options);
        DevLog log;
        // Created right before the load so that the gaps and memory growth it measures belong to
        // the two downloads.
        EventLoopGaps gaps;
        QVERIFY(!QCoro::waitFor(service.loadEpg()));
        QVERIFY(service.guide()->isEmpty());
        QCOMPARE(log.lines().size(), 3);
        QCOMPARE(log.lines()[1], QString::fromUtf8("[IPTV Provider] Falló descarga primaria JSON EPG: Body larger than the "
                                                   "limit of 16 MiB. Intentando XMLTV fallback..."));
        QCOMPARE(log.lines()[2], QStringLiteral("[IPTV Provider] Error cargando EPG de respaldo: Body larger than the limit of 16 MiB"));
        QVERIFY2(gaps.worstGapMs() < 1000, qPrintable(QString::number(gaps.worstGapMs())));
        // Allows growth of up to 64 MiB, four times the cap. That leaves room for buffering while
        // still catching a body that is collected without limit.
        QVERIFY2(gaps.peakGrowthBytes() < 4 * kCap, qPrintable(QString::number(gaps.peakGrowthBytes())));
    }

    // A guide cut short in transit is a failed download: the JSON guide falls back to XMLTV,
    // and a cut-short XMLTV loads nothing (no partial guide).
    void cutShortGuideIsAFailure_data()
    {
        QTest::addColumn<LoopbackResponse>("json");
        QTest::addColumn<LoopbackResponse>("xml");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("la1Title");
        QTest::addColumn<QString>("failureLine");

        const QString jsonFailed = QString::fromUtf8("[IPTV Provider] Falló descarga primaria JSON EPG: ");
        const QString xmlFailed = QStringLiteral("[IPTV Provider] Error cargando EPG de respaldo: ");
        // The first 40 bytes end inside the first event's start time, after "17975016" of
        // 1797501600. The channel name has already arrived by then, but the JSON is incomplete.
        const QByteArray jsonPart = kJson.left(40);
        // Stops just before the programme, leaving three complete channel elements. A loader that
        // kept partial data would therefore have names to show for it.
        const QByteArray xmlPart = kXml.left(kXml.indexOf("<programme"));
        QTest::newRow("json short of its length falls back")
            << LoopbackResponse::cutShort(jsonPart, kJson.size()) << reply(200, kXml) << true << "Desde XMLTV" << jsonFailed;
        QTest::newRow("json chunked without its last chunk falls back")
            << LoopbackResponse::cutShortChunked(jsonPart) << reply(200, kXml) << true << "Desde XMLTV" << jsonFailed;
        // The JSON side answers 500, which leads to XMLTV without logging a failure, so the
        // expected line is the XMLTV one.
        QTest::newRow("xmltv short of its length")
            << reply(500, "") << LoopbackResponse::cutShort(xmlPart, kXml.size()) << false << "" << xmlFailed;
        QTest::newRow("xmltv chunked without its last chunk")
            << reply(500, "") << LoopbackResponse::cutShortChunked(xmlPart) << false << "" << xmlFailed;
    }
    void cutShortGuideIsAFailure()
    {
        QFETCH(LoopbackResponse, json);
        QFETCH(LoopbackResponse, xml);
        QFETCH(bool, loaded);
        QFETCH(QString, failureLine);
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        server.route("/epg/TV.json", [json](const LoopbackRequest &) { return json; });
        server.route("/guiatv.xml", [xml](const LoopbackRequest &) { return xml; });
        IptvEpgService service({server.url("/epg/TV.json"), server.url("/guiatv.xml"), 10000, 10000});
        QSignalSpy loadedSpy(&service, &IptvEpgService::epgLoaded);
        DevLog log;
        QCOMPARE(QCoro::waitFor(service.loadEpg()), loaded);
        QCOMPARE(loadedSpy.count(), loaded ? 1 : 0);
        QCOMPARE(server.requestCount("/guiatv.xml"), 1);
        const auto programmes = service.getEpgForChannel(la1());
        QTEST(programmes.isEmpty() ? QString() : programmes.first().title, "la1Title");
        // The missing title proves little here, since the cut XMLTV never contained a programme.
        // The name count does: it would be 3 if the channels received before the cut had been
        // kept.
        if (!loaded)
            QCOMPARE(service.guide()->lookupNameCount(), 0);
        QVERIFY(std::any_of(log.lines().cbegin(), log.lines().cend(),
                            [&](const QString &line) { return line.startsWith(failureLine); }));
    }

    // A second load replaces the guide instead of merging into it. The first answer has La 1 with
    // one event, the second is an empty array, and afterwards the lookup finds nothing.
    void laterLoadReplacesTheGuide()
    {
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        int calls = 0;
        server.route("/epg/TV.json", [&calls](const LoopbackRequest &) {
            return ++calls == 1 ? reply(200, kJson) : reply(200, "[]");
        });
        IptvEpgService service({server.url("/epg/TV.json"), server.url("/guiatv.xml"), 10000, 10000});
        QVERIFY(QCoro::waitFor(service.loadEpg()));
        // Held across the second load on purpose, to check below that the list does not depend on
        // the guide that produced it.
        const auto before = service.getEpgForChannel(la1());
        QCOMPARE(before.size(), 1);
        QVERIFY(QCoro::waitFor(service.loadEpg()));
        QVERIFY(service.getEpgForChannel(la1()).isEmpty());
        QCOMPARE(before.first().title, QStringLiteral("Telediario")); // lists handed out stay valid
    }
};

// Supplies a main() with a QCoreApplication, enough for the event loop that networking and
// QCoro::waitFor need, without a display. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIptvEpgService)
#include "tst_iptv_epg_service.moc"
