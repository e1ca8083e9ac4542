// Casting the playing channel from the player screen to a fake Chromecast on 127.0.0.1,
// found through an injected mDNS browse: which addresses ride the LAN proxy, the LOAD's
// type, the status dialogs and notices, failures, stopping, and who may stop the proxy.
#include "../../../cast/common/fake_airplay_receiver.h"
#include "../../../cast/common/fake_receiver.h"
#include "apps/iptv_player/screens/player/casting_controller.h"
#include "cast/core/cast_service.h"
#include "cast/core/discovery_manager.h"
#include "cast/protocols/airplay/airplay_discovery_provider.h"
#include "cast/protocols/chromecast/chromecast_discovery_provider.h"
#include "core/ui/snack_bar_service.h"
#include "core/utils/iptv_local_proxy.h"
#include "loopback_http_server.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QProcess>
#include <QtTest>

namespace {
// Cast channel namespace for media commands; the tests pair it with the LOAD type to wait for that
// one message.
const QString kMediaNs = QStringLiteral("urn:x-cast:com.google.cast.media");

// A browse that finds one receiver per service type the test names. The receivers it finds
// are shared with the browses it made: a discovery may still browse after its test's end.
struct FakeMdns
{
    std::shared_ptr<QHash<QString, MdnsServiceInfo>> receivers = std::make_shared<QHash<QString, MdnsServiceInfo>>();
    // Refers to the hash that receivers owns, so it has to stay declared after it: members are
    // initialised in declaration order.
    QHash<QString, MdnsServiceInfo> &found = *receivers; // service type -> the receiver it finds
    DeviceDiscoveryProvider::MdnsLookup lookup()
    {
        // Holds its own share of the hash, so the lookup keeps working after the FakeMdns is gone.
        // The hash is read on each browse, not when the lookup is made, so a receiver inserted
        // later is still found. A type without an entry gets a stream on which nothing arrives.
        return [receivers = receivers](const QString &type) {
            auto stream = std::make_shared<MdnsServiceStream>();
            if (receivers->contains(type)) {
                const MdnsServiceInfo info = receivers->value(type);
                // Added on a later turn of the event loop, so the caller already holds the stream
                // when the service turns up. The stream is also the timer's context object: if it
                // is destroyed first, the lambda never runs and the raw pointer is never used.
                QTimer::singleShot(0, stream.get(), [s = stream.get(), info] { s->add(info); });
            }
            return stream;
        };
    }
};

// Records every status dialog's message as it opens.
void recordStatuses(CastingController &c, QList<QString> &seen)
{
    QObject::connect(&c, &CastingController::statusChanged, &c, [&c, &seen] {
        // An empty text means no dialog is open. Skipping it leaves just the opened dialogs, in
        // order, so a test can compare the whole list at once.
        if (!c.statusText().isEmpty())
            seen << c.statusText();
    });
}
} // namespace

// The upstream server is shared by all tests, while each test that casts builds its own Rig:
// open() puts a channel on the screen, then castTo() goes from the cast button to the result
// notice. SnackBarService and IptvLocalProxy are singletons that outlive a Rig, so a test that
// left the proxy running would upset the later ones that expect it stopped.
class TestPlayerScreenCasting : public QObject
{
    Q_OBJECT

    LoopbackHttpServer m_upstream;
    QByteArray m_tsBody;
    // Holds the generated HLS segments. The routes read them from disk on each request, so the
    // directory has to live as long as the server; it is deleted with the test object.
    QTemporaryDir m_media;

    // (The receiver shares this machine's address, so no local address is reported.)
    // A screen playing `address`, with the fake receiver (and optionally an AirPlay one) on offer.
    struct Rig
    {
        PlayerScreenFixture f;
        FakeReceiver receiver;
        FakeMdns mdns;
        FakeAirPlayReceiver airPlay;
        QList<QString> statuses;
    };

    // Prepares everything up to the moment before the cast button: receiver running, its record in
    // the fake browse, service factory in place, channel selected and playing. The factory has to
    // be set before castTo(), since the button press is what asks it for a service.
    void open(Rig &rig, const QString &address, const QStringList &receiverArgs, bool withAirPlay = false)
    {
        QCOMPARE(rig.receiver.start(receiverArgs), QString());
        // The receiver is started before this line because its port goes into the record.
        rig.mdns.found.insert("_googlecast._tcp.local",
                              MdnsServiceInfo{"Fake TV._googlecast._tcp.local", "127.0.0.1", rig.receiver.port(),
                                              {{"fn", "Fake TV"}, {"id", "fake-id"}}});
        // This record has no friendly-name entry, so the row name "Apple TV" that castTo()
        // searches for can only come from the first part of the service name.
        if (withAirPlay)
            rig.mdns.found.insert("_airplay._tcp.local",
                                  MdnsServiceInfo{"Apple TV._airplay._tcp.local", "127.0.0.1", rig.airPlay.port(),
                                                  {{"deviceid", "58:55:CA:1A:2B:3C"}, {"features", "0x5A7FFFF7"}}});
        auto &s = rig.f.open();
        FakeMdns *mdns = &rig.mdns;
        // May run more than once in a test, since a stopped cast is followed by a new service.
        // Each run builds fresh providers, while all their lookups share the one hash of found
        // receivers.
        s.casting()->setServiceFactoryForTesting([mdns] {
            auto manager = std::make_shared<DiscoveryManager>(QList<DiscoveryManager::ProviderPtr>{
                std::make_shared<ChromecastDiscoveryProvider>(mdns->lookup()),
                std::make_shared<AirPlayDiscoveryProvider>(mdns->lookup())});
            manager->setLocalIpLookup([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
            // The real sessions, as the app makes them.
            return std::make_shared<CastService>(manager, &CastingController::makeSession);
        });
        IptvChannelModel c = channel("Canal Uno", "Noticias");
        c.streamUrl = address;
        rig.f.setChannels({c});
        rig.f.iptv->selectChannel(c);
        // The cast takes the address the screen is playing, so wait until the selection has
        // settled on it, unchanged.
        QTRY_COMPARE(s.currentPlayableUrl(), address);
        recordStatuses(*s.casting(), rig.statuses);
    }

    // Discovery from the cast button, then the row of `name` as soon as the dialog lists it
    // (as a user picks it, while discovery goes on).
    void castTo(Rig &rig, const QString &name)
    {
        auto *c = rig.f.screen->casting();
        c->castButtonPressed();
        QVERIFY(c->isDeviceDialogOpen());
        // Index of the row with that display name, or -1 while it is not listed. Rows appear as
        // discovery goes on, so this is asked again until it succeeds.
        const auto rowOf = [c, &name] {
            for (int i = 0; i < c->deviceRows().size(); ++i)
                if (c->deviceRows().at(i).toMap().value("name").toString() == name)
                    return i;
            return -1;
        };
        QVERIFY2(waitUntil([&] { return rowOf() >= 0; }, 10000), "device not found");
        const int row = rowOf();
        QSignalSpy castChanged(c, &CastingController::castChanged);
        // Created before the connection starts, so that a notice sent during the call below is
        // counted too.
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        c->connectToDeviceAt(row);
        QVERIFY(!c->isDeviceDialogOpen());
        // The first notice ends the wait whether it reports success or failure, so the failing
        // casts can use this helper as well; each test then checks the text and colour itself.
        QTRY_VERIFY_WITH_TIMEOUT(notices.size() > 0, 40000);
        QTRY_VERIFY(c->statusText().isEmpty());
    }

private slots:
    void initTestCase()
    {
        // Forty MPEG-TS packets of 188 bytes, 7520 bytes in all, filled with the TS sync byte.
        // There is no video in them, so the tests check how many bytes arrive and never try to
        // play them.
        m_tsBody = QByteArray(188 * 40, '\x47');
        // The path ends in .mp4 although the body is labelled as a transport stream. That does not
        // matter for routing: mediaTypeFor() is given the address alone and never sees this
        // header.
        m_upstream.route("/tv/clip.mp4", [this](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "video/mp2t"}}, m_tsBody};
        });
        // Two real segments, one named relative to the playlist and one from the root.
        QVERIFY(m_media.isValid());
        QProcess ffmpeg;
        // Four seconds at 25 frames per second make 100 frames. The segmenter can only cut at a
        // key frame, and -g 25 puts one at least every second, so the cut falls at 2 s and leaves
        // two files, seg0.ts and seg1.ts, of 50 frames each.
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                                "-t", "4", "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-f", "segment",
                                "-segment_time", "2", "-segment_format", "mpegts", m_media.filePath("seg%d.ts")});
        // Also false when ffmpeg could not be started, so these tests need it on the PATH, built
        // with libx264.
        QVERIFY(ffmpeg.waitForFinished(120000));
        QVERIFY2(ffmpeg.exitCode() == 0, ffmpeg.readAllStandardError().constData());
        m_upstream.route("/hls/index.m3u8", [](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "application/vnd.apple.mpegurl"}},
                                    "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n#EXTINF:2,\n/hls/seg1.ts\n"
                                    "#EXT-X-ENDLIST\n"};
        });
        for (const QByteArray name : {"seg0.ts", "seg1.ts"})
            m_upstream.route("/hls/" + name, [this, name](const LoopbackRequest &r) {
                // Runs when a request comes in, long after the loop has ended, which is why the
                // name is captured by value.
                return LoopbackResponse::file(m_media.path(), QString::fromLatin1(name), r);
            });
        QVERIFY(m_upstream.isListening());
    }

    void routingTable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("lanProxy");
        QTest::addColumn<int>("mediaType");
        const int cc = int(CastProtocol::chromecast), ap = int(CastProtocol::airplay);
        const int hls = int(CastMediaType::hls), mp4 = int(CastMediaType::mp4);
        QTest::newRow("plain TS to Chromecast") << "http://h/live/1.ts" << cc << true << mp4;
        // The query must not hide the extension: "index.m3u8?t=1" still counts as HLS.
        QTest::newRow("plain HLS to Chromecast") << "http://h/hls/index.m3u8?t=1" << cc << false << hls;
        QTest::newRow("https TS to Chromecast") << "https://h/live/1.ts" << cc << false << mp4;
        QTest::newRow("https HLS to Chromecast") << "https://h/x.m3u8" << cc << false << hls;
        QTest::newRow("upper-case scheme") << "HTTP://h/live/1.ts" << cc << false << mp4;
        QTest::newRow("plain TS to AirPlay") << "http://h/live/1.ts" << ap << false << mp4;
        QTest::newRow("plain HLS to AirPlay") << "http://h/a.m3u8" << ap << false << hls;
    }
    void routingTable()
    {
        QFETCH(QString, address);
        QFETCH(int, protocol);
        QFETCH(bool, lanProxy);
        QFETCH(int, mediaType);
        QCOMPARE(CastingController::needsLanProxy(address, CastProtocol(protocol)), lanProxy);
        QCOMPARE(int(CastingController::mediaTypeFor(address)), mediaType);
    }

    // The full life of a cast that needs the LAN proxy: the statuses and the notice, what the LOAD
    // says, the bytes read through both proxies, then the stop and a second start.
    void plainTsGoesThroughTheLanProxy()
    {
        Rig rig;
        open(rig, m_upstream.baseUrl() + "/tv/clip.mp4", {"--auto-launch", "--auto-play"});
        auto *c = rig.f.screen->casting();
        castTo(rig, "Fake TV");
        QCOMPARE(SnackBarService::instance()->text(), QString("Transmitiendo con éxito a Fake TV"));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        // The middle status belongs to the proxy start; plainHlsGoesAsIs() expects the same list
        // without it.
        QCOMPARE(rig.statuses, (QList<QString>{"Conectando a Fake TV...", "Iniciando Proxy Local LAN para canal HTTP...",
                                                "Transmitiendo vídeo a la televisión..."}));
        QVERIFY(c->isCastActive());
        QCOMPARE(c->castDeviceName(), QString("Fake TV"));
        QVERIFY(c->ownsLanProxy());
        QVERIFY(IptvLocalProxy::_instance().isRunning());

        const QJsonObject load = FakeReceiver::payload(rig.receiver.waitForMessage(kMediaNs, "LOAD"));
        const QJsonObject media = load.value("media").toObject();
        // The address is not HLS, so it is announced as MP4, whatever the upstream's own
        // Content-Type says.
        QCOMPARE(media.value("contentType").toString(), QString("video/mp4"));
        QCOMPARE(media.value("metadata").toObject().value("title").toString(), QString("Canal Uno"));
        // The receiver reads the upstream bytes through the session's proxy and the LAN proxy.
        const QJsonObject fetched = rig.receiver.fetch(media.value("contentId").toString());
        QCOMPARE(fetched.value("status").toInt(), 200);
        // The full 7520 bytes have to come through, so a proxy that cut the stream short would
        // fail here.
        QCOMPARE(fetched.value("bytes").toInt(), m_tsBody.size());
        QVERIFY(m_upstream.requestCount("/tv/clip.mp4") >= 1);

        // Stop: the notice, the proxy stopped, a fresh service next time.
        const auto oldService = c->castService();
        // The same button does two things: with a cast running it opens the active-cast dialog,
        // otherwise it starts discovery, as it does in castTo() and again after the stop.
        c->castButtonPressed();
        QVERIFY(c->isActiveDialogOpen());
        c->stopFromActiveDialog();
        // Stopping goes on in the background. The checks after this one do not wait, so the cast,
        // the service and the proxy must already be gone when the notice shows.
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(), QString("Transmisión detenida"), 20000);
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kOrangeRed);
        QVERIFY(!c->isCastActive());
        QVERIFY(!c->castService());
        QVERIFY(!IptvLocalProxy::_instance().isRunning());
        c->castButtonPressed();
        QVERIFY(c->castService());
        QVERIFY(c->castService() != oldService);
        // The press above started a new discovery; it is closed before the rig goes away.
        c->closeDiscoveryDialog();
    }

    void plainHlsGoesAsIs()
    {
        Rig rig;
        open(rig, m_upstream.baseUrl() + "/hls/index.m3u8", {"--auto-launch", "--auto-play"});
        auto *c = rig.f.screen->casting();
        castTo(rig, "Fake TV");
        QCOMPARE(SnackBarService::instance()->text(), QString("Transmitiendo con éxito a Fake TV"));
        QCOMPARE(rig.statuses, (QList<QString>{"Conectando a Fake TV...", "Transmitiendo vídeo a la televisión..."}));
        QVERIFY(!c->ownsLanProxy());
        QVERIFY(!IptvLocalProxy::_instance().isRunning());
        const QJsonObject media = FakeReceiver::payload(rig.receiver.waitForMessage(kMediaNs, "LOAD")).value("media").toObject();
        QVERIFY(media.value("contentType").toString() != QLatin1String("video/mp4"));
        // The playlist the receiver reads resolves both relative and root-relative segments:
        // a player given the LOAD's address decodes frames from both.
        const QJsonObject fetched = rig.receiver.fetch(media.value("contentId").toString());
        QCOMPARE(fetched.value("status").toInt(), 200);
        // mpv stands in for the television's player and gets exactly the address the LOAD carried.
        QProcess mpv;
        // The first segment has only 50 frames, so 75 cannot be reached without reading the second
        // one as well.
        mpv.start("mpv", {"--no-config", "--vo=null", "--ao=null", "--frames=75", "--msg-level=all=error",
                          media.value("contentId").toString()});
        // This wait keeps the event loop turning while mpv plays. A blocking waitForFinished(),
        // which is enough for ffmpeg above, would stall a server that answers from this loop.
        QTRY_VERIFY_WITH_TIMEOUT(mpv.state() == QProcess::NotRunning, 60000);
        QVERIFY2(mpv.exitCode() == 0, mpv.readAllStandardError().constData());
        QVERIFY(m_upstream.requestCount("/hls/seg0.ts") >= 1);
        QVERIFY(m_upstream.requestCount("/hls/seg1.ts") >= 1);
    }

    // The LAN proxy is started before the LOAD is sent, so a refused LOAD leaves one running
    // unless the failure path stops it.
    void failedLoadStopsTheProxyItStarted()
    {
        Rig rig;
        open(rig, m_upstream.baseUrl() + "/tv/clip.mp4", {"--auto-launch", "--fail-load"});
        auto *c = rig.f.screen->casting();
        castTo(rig, "Fake TV");
        QVERIFY2(SnackBarService::instance()->text().startsWith("Fallo en la transmisión: CastException: "),
                 qPrintable(SnackBarService::instance()->text()));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QVERIFY(!c->isCastActive());
        QVERIFY(!IptvLocalProxy::_instance().isRunning());
    }

    // An AirPlay receiver gets the address as is (plain http: no LAN proxy) and fetches it itself.
    void castsToAnAirPlayReceiver()
    {
        Rig rig;
        rig.airPlay.playbackInfo = {{"readyToPlay", true}, {"rate", 1.0}, {"duration", 10.0}, {"position", 0.0}};
        open(rig, m_upstream.baseUrl() + "/tv/clip.mp4", {"--auto-launch", "--auto-play"}, true);
        auto *c = rig.f.screen->casting();
        // The server counts requests across all tests and this path was fetched by earlier ones,
        // so only an increase proves that this cast read it.
        const int fetchesBefore = m_upstream.requestCount("/tv/clip.mp4");
        castTo(rig, "Apple TV");
        QCOMPARE(SnackBarService::instance()->text(), QString("Transmitiendo con éxito a Apple TV"));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kGreen);
        QVERIFY(c->isCastActive());
        QVERIFY(!IptvLocalProxy::_instance().isRunning());
        // The receiver reads the source through the session's own media proxy (the bytes here are
        // no real media, so only the fetch is checked).
        QTRY_VERIFY_WITH_TIMEOUT(rig.airPlay.probeExitCode != -100, 30000);
        QVERIFY2(rig.airPlay.playedUrl.startsWith("http://127.0.0.1:"), qPrintable(rig.airPlay.playedUrl));
        QVERIFY(m_upstream.requestCount("/tv/clip.mp4") > fetchesBefore);

        c->castButtonPressed();
        QVERIFY(c->isActiveDialogOpen());
        c->stopFromActiveDialog();
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(), QString("Transmisión detenida"), 20000);
        // Waited for separately, because the notice alone does not prove that the request has
        // reached the receiver.
        QTRY_VERIFY(rig.airPlay.http().requestCount("/stop") >= 1);
        QVERIFY(!c->isCastActive());
    }

    void airPlayRefusalShowsTheSessionError()
    {
        Rig rig;
        // The receiver answers the play request with HTTP 500, so the connection works but the
        // playback is refused.
        rig.airPlay.scripted.insert("/play", 500);
        open(rig, m_upstream.baseUrl() + "/tv/clip.mp4", {"--auto-launch", "--auto-play"}, true);
        auto *c = rig.f.screen->casting();
        castTo(rig, "Apple TV");
        QVERIFY2(SnackBarService::instance()->text().startsWith("Fallo en la transmisión: "),
                 qPrintable(SnackBarService::instance()->text()));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QVERIFY(!c->isCastActive());
        QVERIFY(!IptvLocalProxy::_instance().isRunning());
    }

    // There is a single proxy instance, so when someone else starts it the cast loses its server.
    // The controller has to end the cast, but it must not stop the proxy on the way out, as that
    // would cut off the new user.
    void anotherProxyUserEndsTheCastAndKeepsItsServer()
    {
        Rig rig;
        open(rig, m_upstream.baseUrl() + "/tv/clip.mp4", {"--auto-launch", "--auto-play"});
        auto *c = rig.f.screen->casting();
        castTo(rig, "Fake TV");
        QVERIFY(c->isCastActive());
        // A download starts playing through the proxy: the cast ends, the new server stays.
        QVERIFY(IptvLocalProxy::_instance().start(m_upstream.baseUrl() + "/tv/clip.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(SnackBarService::instance()->text(), QString("Transmisión detenida"), 20000);
        QVERIFY(!c->isCastActive());
        QVERIFY(IptvLocalProxy::_instance().isRunning());
        // The cast no longer owns the proxy and will not stop it, and the singleton outlives the
        // rig, so the test has to do it.
        IptvLocalProxy::_instance().stop();
    }
};

int main(int argc, char **argv)
{
    // Has to come before the application object is made; QTEST_MAIN would leave no place for such
    // a call.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenCasting t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_casting.moc"
