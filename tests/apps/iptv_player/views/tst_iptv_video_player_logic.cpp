// The video view's rules that need no media: the resume-point table, the
// on-demand test, YouTube id derivation and an engine that fails to start. The engine here is a scripted one; everything
// that plays media is tested against libmpv in tst_iptv_video_player_state.
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "apps/iptv_player/views/video_surface_layout.h"
#include "apps/iptv_player/views/youtube_video_id.h"
#include "core/preferences.h"
#include "manual_clock.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {
// An engine whose position and duration the test sets.
class ScriptedEngine : public IptvPlaybackEngine
{
public:
    QString error;
    std::optional<double> pos, dur;
    QString initError() const override { return error; }
    void open(const QString &, int) override {}
    void seek(double) override {}
    void setVolume(int) override {}
    void setPaused(bool) override {}
    std::optional<double> position() const override { return pos; }
    std::optional<double> duration() const override { return dur; }
    bool isBuffering() const override { return false; }
    bool isPlaying() const override { return false; }
    QList<IptvEngineTrack> audioTracks() const override { return {}; }
    QList<IptvEngineTrack> subtitleTracks() const override { return {}; }
    void selectAudioTrack(const QString &) override {}
    void selectSubtitleTrack(const QString &) override {}
};
} // namespace

class TestIptvVideoPlayerLogic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        static QTemporaryDir dir;
        Preferences::resetInstance(dir.path() + "/prefs.json");
    }

    void progressSaver_data()
    {
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<int>("stored");   // -1: key absent afterwards; -2: untouched
        QTest::addColumn<int>("reported"); // -1: no callback
        QTest::newRow("start of a film") << QVariant(3600.0) << QVariant(4.0) << -2 << -1;
        QTest::newRow("five seconds") << QVariant(3600.0) << QVariant(5.9) << -2 << -1;
        QTest::newRow("six seconds") << QVariant(3600.0) << QVariant(6.2) << 6 << 6;
        QTest::newRow("two minutes") << QVariant(3600.0) << QVariant(120.7) << 120 << 120;
        QTest::newRow("eleven before the end") << QVariant(3600.0) << QVariant(3589.0) << 3589 << 3589;
        QTest::newRow("ten before the end") << QVariant(3600.0) << QVariant(3590.0) << -1 << 0;
        QTest::newRow("nine before the end") << QVariant(3600.0) << QVariant(3591.0) << -1 << 0;
        QTest::newRow("short clip") << QVariant(8.0) << QVariant(0.0) << -1 << 0;
        QTest::newRow("live: no duration") << QVariant() << QVariant(300.0) << -2 << -1;
        QTest::newRow("zero duration") << QVariant(0.4) << QVariant(0.1) << -2 << -1;
        QTest::newRow("no position yet") << QVariant(3600.0) << QVariant() << -2 << -1;
    }
    void progressSaver()
    {
        QFETCH(QVariant, duration);
        QFETCH(QVariant, position);
        QFETCH(int, stored);
        QFETCH(int, reported);
        const QString url = "http://127.0.0.1:1/movie/u/p/42.mkv";
        const QString key = "iptv_vod_progress:" + url;
        Preferences::instance().setInt(key, 777); // an older resume point
        auto clock = std::make_shared<ManualClock>();
        ScriptedEngine *engine = nullptr;
        IptvVideoPlayerState p;
        p.setClock(clock);
        p.setEngineFactory([&](const QString &) {
            auto e = std::make_unique<ScriptedEngine>();
            engine = e.get();
            return e;
        });
        p.setStreamUrl(url);
        QSignalSpy spy(&p, &IptvVideoPlayerState::progress);
        p.mount();
        QVERIFY(engine);
        if (duration.isValid())
            engine->dur = duration.toDouble();
        if (position.isValid())
            engine->pos = position.toDouble();
        // Before the preferences handle arrives, ticks do nothing.
        clock->advance(5000);
        QCOMPARE(spy.count(), 0);
        QCoreApplication::processEvents();
        clock->advance(4999);
        QCOMPARE(spy.count(), 0);
        clock->advance(1);
        if (reported < 0) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            QCOMPARE(spy.first().at(0).toString(), url);
            QCOMPARE(spy.first().at(1).toInt(), reported);
        }
        if (stored == -2)
            QCOMPARE(Preferences::instance().getInt(key).value_or(-1), 777);
        else if (stored == -1)
            QVERIFY(!Preferences::instance().contains(key));
        else
            QCOMPARE(Preferences::instance().getInt(key).value_or(-1), stored);
        // The saver keeps ticking every 5 s.
        clock->advance(5000);
        QCOMPARE(spy.count(), reported < 0 ? 0 : 2);
    }

    void initFailureIsLoggedAndRetried()
    {
        LogCapture log;
        auto clock = std::make_shared<ManualClock>();
        int created = 0;
        IptvVideoPlayerState p;
        p.setClock(clock);
        p.setEngineFactory([&](const QString &) {
            ++created;
            auto e = std::make_unique<ScriptedEngine>();
            e->error = "mpv_initialize failed";
            return e;
        });
        QSignalSpy errors(&p, &IptvVideoPlayerState::error);
        p.setStreamUrl("http://127.0.0.1:1/live.ts");
        p.mount();
        QVERIFY(log.contains("[IPTV Desktop Player Init Error] mpv_initialize failed. Reconectando..."));
        QCOMPARE(p.reconnectAttempts(), 1);
        QVERIFY(!p.isInitialized());
        clock->advance(1500);
        clock->advance(3000);
        clock->advance(4500);
        QCOMPARE(created, 4);
        QCOMPARE(errors.count(), 1);
    }

    void streamAddressesInLogsAreRedacted()
    {
        LogCapture log;
        auto clock = std::make_shared<ManualClock>();
        ScriptedEngine *engine = nullptr;
        IptvVideoPlayerState p;
        p.setClock(clock);
        p.setEngineFactory([&](const QString &) {
            auto e = std::make_unique<ScriptedEngine>();
            engine = e.get();
            return e;
        });
        p.setStreamUrl("http://alice:s3cr3tpw@127.0.0.1:1/live/alice/s3cr3tpw/7.ts");
        p.mount();
        emit engine->errorOccurred("Failed to open http://alice:s3cr3tpw@127.0.0.1:1/live/alice/s3cr3tpw/7.ts.");
        p.setStreamUrl("http://127.0.0.1:1/movie/bob/hunter2pw/9.mkv");
        p.applyParameterChanges();
        QVERIFY(log.contains("[IPTV Desktop Player Error] "));
        QVERIFY(log.contains("[IPTV Player Stub] streamUrl changed from "));
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains("s3cr3tpw"), qPrintable(line));
            QVERIFY2(!line.contains("hunter2pw"), qPrintable(line));
        }
    }

    void onDemandStreams_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("onDemand");
        QTest::newRow("xtream movie") << "http://h/movie/u/p/1.ts" << true;
        QTest::newRow("xtream series") << "http://h/series/u/p/1.ts" << true;
        QTest::newRow("mp4") << "http://h/a.mp4" << true;
        QTest::newRow("mkv") << "/home/u/a.mkv" << true;
        QTest::newRow("avi") << "http://h/a.avi" << true;
        // The one address rule reads any letter case.
        QTest::newRow("upper-case MKV") << "http://h/a.MKV" << true;
        QTest::newRow("live hls") << "http://h/live/index.m3u8" << false;
        QTest::newRow("mp4 with query") << "http://h/a.mp4?t=1" << false;
    }
    void onDemandStreams()
    {
        QFETCH(QString, url);
        QFETCH(bool, onDemand);
        QCOMPARE(IptvVideoPlayerState::isOnDemandStream(url), onDemand);
    }

    void surfaceLayout_data()
    {
        QTest::addColumn<QVariant>("ratio");
        QTest::addColumn<QRectF>("surface");
        QTest::addColumn<double>("xScale");
        QTest::addColumn<double>("yScale");
        const QSizeF area(800, 600);
        QTest::newRow("natural") << QVariant() << QRectF(0, 0, 800, 600) << 1.0 << 1.0;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << QRectF(0, 0, 800, 600) << 1.0 << 1.0;
        QTest::newRow("stretch") << QVariant(qInf()) << QRectF(0, 0, 1920, 1080) << 800 / 1920.0 << 600 / 1080.0;
        QTest::newRow("16:9 in 4:3") << QVariant(16.0 / 9) << QRectF(0, 75, 800, 450) << 1.0 << 1.0;
        QTest::newRow("1:2 tall") << QVariant(0.5) << QRectF(250, 0, 300, 600) << 1.0 << 1.0;
        QTest::newRow("zero") << QVariant(0.0) << QRectF(0, 0, 800, 600) << 1.0 << 1.0;
        QTest::newRow("negative") << QVariant(-1.0) << QRectF(0, 0, 800, 600) << 1.0 << 1.0;
    }
    void surfaceLayout()
    {
        QFETCH(QVariant, ratio);
        QFETCH(QRectF, surface);
        QFETCH(double, xScale);
        QFETCH(double, yScale);
        const VideoSurfaceLayout l = VideoSurfaceLayout::compute(QSizeF(800, 600), ratio);
        QCOMPARE(QRectF(l.position, l.size), surface);
        QCOMPARE(l.xScale, xScale);
        QCOMPARE(l.yScale, yScale);
    }

    void trackLabels()
    {
        const QList<IptvEngineTrack> tracks{{"auto", "", ""}, {"no", "", ""}, {"1", "Director", "eng"}, {"2", "", "spa"}, {"3", "", ""}};
        QCOMPARE(IptvVideoPlayerState::trackLabels(tracks), QStringList({"auto", "no", "Director", "spa", "3"}));
    }

    // The languages read from an HLS stream fill in only what the engine left out, and only
    // when the stream and the engine count the same tracks.
    void hlsLanguagesFillOnlyWhatTheEngineLeftOut_data()
    {
        QTest::addColumn<QList<IptvEngineTrack>>("tracks");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QStringList>("labels");
        const IptvEngineTrack autoTrack{"auto", "", ""}, noTrack{"no", "", ""};
        QTest::newRow("both filled") << QList<IptvEngineTrack>{autoTrack, noTrack, {"1", "", ""}, {"2", "", ""}}
                                     << QStringList{"eng", "spa"} << QStringList{"auto", "no", "eng", "spa"};
        QTest::newRow("engine language and title kept")
            << QList<IptvEngineTrack>{autoTrack, noTrack, {"1", "", "fre"}, {"2", "Director", ""}, {"3", "", ""}}
            << QStringList{"eng", "spa", "ita"} << QStringList{"auto", "no", "fre", "Director", "ita"};
        QTest::newRow("a track without language stays a number")
            << QList<IptvEngineTrack>{autoTrack, noTrack, {"1", "", ""}, {"2", "", ""}} << QStringList{"", "spa"}
            << QStringList{"auto", "no", "1", "spa"};
        QTest::newRow("counts differ: as reported") << QList<IptvEngineTrack>{autoTrack, noTrack, {"1", "", ""}, {"2", "", ""}}
                                                    << QStringList{"eng"} << QStringList{"auto", "no", "1", "2"};
        QTest::newRow("no real track") << QList<IptvEngineTrack>{autoTrack, noTrack} << QStringList{}
                                       << QStringList{"auto", "no"};
    }
    void hlsLanguagesFillOnlyWhatTheEngineLeftOut()
    {
        QFETCH(QList<IptvEngineTrack>, tracks);
        QFETCH(QStringList, languages);
        QFETCH(QStringList, labels);
        QCOMPARE(IptvVideoPlayerState::trackLabels(HlsTrackLanguageHints::withLanguages(tracks, languages)), labels);
    }

    void hlsAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hls");
        QTest::newRow("playlist") << "http://h/live/1.m3u8?token=x" << true;
        QTest::newRow("upper case, https") << "https://h/a/INDEX.M3U8" << true;
        QTest::newRow("m3u") << "http://h/list.m3u" << true;
        QTest::newRow("ts") << "http://h/live/1.ts" << false;
        QTest::newRow("m3u8 in the query only") << "http://h/play?f=x.m3u8" << false;
        QTest::newRow("local file") << "/home/u/x.m3u8" << false;
        QTest::newRow("file URL") << "file:///home/u/x.m3u8" << false;
    }
    void hlsAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, hls);
        QCOMPARE(HlsTrackLanguageHints::isHlsAddress(url), hls);
    }

    void youtubeIds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("isYoutube");
        QTest::addColumn<QString>("id"); // empty: none
        QTest::newRow("channel scheme") << "youtube://channel/UC123" << true << "live_stream?channel=UC123";
        QTest::newRow("video scheme") << "youtube://video/dQw4w9WgXcQ" << true << "dQw4w9WgXcQ";
        QTest::newRow("watch") << "https://www.youtube.com/watch?v=abc&t=10" << true << "abc";
        QTest::newRow("mobile watch") << "https://m.youtube.com/watch?v=xyz" << true << "xyz";
        QTest::newRow("embed") << "https://www.youtube.com/embed/emb1" << true << "emb1";
        QTest::newRow("short link") << "https://youtu.be/short1/extra?si=x" << true << "short1";
        QTest::newRow("short link without id") << "https://youtu.be/" << true << "";
        QTest::newRow("watch without v") << "https://www.youtube.com/watch?list=PL1" << true << "";
        QTest::newRow("domain only in query") << "https://example.org/r?to=youtube.com" << true << "";
        QTest::newRow("unknown scheme form") << "youtube://playlist/PL1" << true << "";
        QTest::newRow("plain stream") << "http://127.0.0.1:8080/live.m3u8" << false << "";
        QTest::newRow("local file") << "/home/u/Videos/film.mkv" << false << "";
    }
    void youtubeIds()
    {
        QFETCH(QString, url);
        QFETCH(bool, isYoutube);
        QFETCH(QString, id);
        QCOMPARE(YoutubeVideoId::isYoutubeAddress(url), isYoutube);
        QCOMPARE(YoutubeVideoId::derive(url).value_or(QString()), id);
    }

    void youtubeEmbedPage()
    {
        QCOMPARE(YoutubeVideoId::embedUrl("abc"), QString("https://www.youtube.com/embed/abc?autoplay=1"));
        QCOMPARE(YoutubeVideoId::embedUrl("live_stream?channel=UC1"),
                 QString("https://www.youtube.com/embed/live_stream?channel=UC1&autoplay=1"));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvVideoPlayerLogic t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_iptv_video_player_logic.moc"
