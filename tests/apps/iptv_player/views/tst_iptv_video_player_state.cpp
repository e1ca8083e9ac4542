// The video view's state machine on the real libmpv engine (no display, null
// audio) against media that ffmpeg makes and a loopback HTTP server serves.
// Timers run on a clock the test advances, so delays are checked exactly.
#include "apps/iptv_player/views/iptv_video_player_state.h"
#include "core/preferences.h"
#include "manual_clock.h"
#include "media/mpv/mpv_names.h"
#include "media/mpv_playback_engine.h"
#include "player_test_support.h"
#include "test_helpers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QtTest>

using namespace PlayerTest;

class TestIptvVideoPlayerState : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_media;
    std::unique_ptr<MediaServer> m_server;
    std::shared_ptr<ManualClock> m_clock;

    std::unique_ptr<IptvVideoPlayerState> makePlayer(const QString &url, int start = 0)
    {
        auto p = std::make_unique<IptvVideoPlayerState>();
        p->setEngineFactory(MpvPlaybackEngine::factory({false, "null"}));
        p->setClock(m_clock);
        p->setStreamUrl(url);
        p->setStartPositionSeconds(start);
        return p;
    }
    static MpvEngine *engineOf(IptvVideoPlayerState &p)
    {
        auto *e = qobject_cast<MpvPlaybackEngine *>(p.player());
        return e ? e->engine() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_media.isValid());
        const QString d = m_media.path();
        QVERIFY(makeClip(d + "/clip.ts", 3));
        QVERIFY(makeClip(d + "/live.ts", 20));
        QVERIFY(makeClip(d + "/vod60.mkv", 60, "160x120", 10));
        QVERIFY(makeMultiTrackMkv(d, "tracks.mkv"));
        QVERIFY(makeTwoLanguageHls(d, "langs", 6));
        QVERIFY(makeHls(d, "single", 4));
        m_server = std::make_unique<MediaServer>(d);
        QVERIFY(m_server->ok());
        Preferences::resetInstance(d + "/prefs.json");
    }
    void init() { m_clock = std::make_shared<ManualClock>(); }

    void tracksAreLabelledAndChosenByLabel()
    {
        auto p = makePlayer(m_server->url("tracks.mkv"));
        QList<QStringList> audio, subs;
        connect(p.get(), &IptvVideoPlayerState::tracksChanged, this, [&](const QStringList &a, const QStringList &s) {
            audio << a;
            subs << s;
        });
        p->mount();
        QVERIFY(waitUntil([&] { return !audio.isEmpty() && audio.last().size() > 2; }, 30000));
        QCOMPARE(audio.first().mid(0, 2), QStringList({"auto", "no"}));
        QCOMPARE(subs.first().mid(0, 2), QStringList({"auto", "no"}));
        QCOMPARE(audio.last(), QStringList({"auto", "no", "English", "spa"}));
        QCOMPARE(subs.last(), QStringList({"auto", "no", "fre"}));

        MpvEngine *engine = engineOf(*p);
        p->setSelectedAudioTrack("spa");
        p->setSelectedSubtitleTrack("fre");
        p->applyParameterChanges();
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Aid).toString() == "2"; }, 10000));
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Sid).toString() == "1"; }, 10000));
        QVERIFY(waitUntil([&] { return p->subtitleText() == "Hola subtitulo"; }, 10000));
        // An unknown label changes nothing; "no" turns subtitles off.
        p->setSelectedAudioTrack("Klingon");
        p->setSelectedSubtitleTrack("no");
        p->applyParameterChanges();
        QVERIFY(waitUntil([&] { return !engine->property(MpvNames::Sid).toBool(); }, 10000));
        QCOMPARE(engine->property(MpvNames::Aid).toString(), QString("2"));
        // The view draws the subtitles itself: the engine keeps its own hidden.
        QCOMPARE(engine->property(MpvNames::SubVisibility).toBool(), false);
    }

    // An HLS stream's audio tracks carry no titles: they are labelled by their languages,
    // whether the master playlist names them or only the segments' program table does.
    void hlsTracksAreLabelledByTheirLanguages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("languages in the segments") << "langs/muxed.m3u8";
        QTest::newRow("audio renditions of a master playlist") << "langs/master.m3u8";
    }
    void hlsTracksAreLabelledByTheirLanguages()
    {
        QFETCH(QString, path);
        auto p = makePlayer(m_server->url(path));
        QStringList audio, subs;
        connect(p.get(), &IptvVideoPlayerState::tracksChanged, this, [&](const QStringList &a, const QStringList &s) {
            audio = a;
            subs = s;
        });
        p->mount();
        QVERIFY(waitUntil([&] { return audio.size() > 2 && !audio.contains("1"); }, 30000));
        QCOMPARE(audio, QStringList({"auto", "no", "eng", "spa"}));
        QCOMPARE(subs, QStringList({"auto", "no"}));

        MpvEngine *engine = engineOf(*p);
        p->setSelectedAudioTrack("spa");
        p->applyParameterChanges();
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Aid).toString() == "2"; }, 10000));
        p->setSelectedAudioTrack("eng");
        p->applyParameterChanges();
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Aid).toString() == "1"; }, 10000));
    }

    // A stream with one audio track needs no name for it: its segments are not looked into.
    void aLoneHlsTrackKeepsItsNumber()
    {
        auto p = makePlayer(m_server->url("single/index.m3u8"));
        QStringList audio;
        connect(p.get(), &IptvVideoPlayerState::tracksChanged, this, [&](const QStringList &a, const QStringList &) { audio = a; });
        p->mount();
        QVERIFY(waitUntil([&] { return p->playing() && p->position() > 1; }, 30000));
        QCOMPARE(audio, QStringList({"auto", "no", "1"}));
        for (const LoopbackRequest &r : m_server->requests())
            if (r.path.startsWith("/single/"))
                QVERIFY2(r.headers.value("range") != "bytes=0-65535", r.target.constData());
    }

    void requestsCarryTheFixedHeaders()
    {
        auto p = makePlayer(m_server->url("clip.ts"));
        p->mount();
        QVERIFY(waitUntil([&] { return p->playing(); }, 30000));
        const auto h = m_server->lastRequestHeaders();
        QCOMPARE(h.value("user-agent"), QByteArray("IPTVSmarters"));
        QCOMPARE(h.value("accept"), QByteArray("*/*"));
    }

    void reconnectsThreeTimesThenReportsError()
    {
        LogCapture log;
        auto p = makePlayer(QStringLiteral("http://127.0.0.1:%1/live/stream.ts").arg(refusedLoopbackPort()));
        QSignalSpy errors(p.get(), &IptvVideoPlayerState::error);
        p->mount();
        QVERIFY(p->isInitialized());
        const QList<int> delays{1500, 3000, 4500};
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY2(waitUntil([&] { return p->hasPendingReconnect(); }, 30000), qPrintable(QString::number(attempt)));
            QCOMPARE(p->reconnectAttempts(), attempt);
            QVERIFY(p->isReconnecting());
            QVERIFY(!p->isInitialized());
            QVERIFY(p->player() == nullptr);
            QCOMPARE(m_clock->pendingOneShots(), QList<int>{delays[attempt - 1]});
            const QString line = QStringLiteral("[IPTV Player Reconnection] Intentando reconectar %1/3 en %2s...")
                                     .arg(attempt)
                                     .arg(QString::number(delays[attempt - 1] / 1000.0, 'f', 1));
            QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join('\n')));
            // Just before the delay nothing starts; at the delay a new player does.
            m_clock->advance(delays[attempt - 1] - 1);
            QVERIFY(p->player() == nullptr);
            m_clock->advance(1);
            QVERIFY(p->player() != nullptr);
            QVERIFY(p->isInitialized());
        }
        QVERIFY(waitUntil([&] { return errors.count() > 0; }, 30000));
        QVERIFY(log.contains("[IPTV Player Reconnection] Se ha alcanzado el número máximo de intentos (3). Fallback a onError."));
        QVERIFY(log.contains("[IPTV Desktop Player Error] "));
        QVERIFY(!p->isReconnecting());
        QCOMPARE(p->reconnectAttempts(), 3);
        QVERIFY(p->player() != nullptr); // the last player is kept
        QVERIFY(!p->hasPendingReconnect());
        // Each later engine error gives up again.
        const int before = errors.count();
        emit p->player()->errorOccurred("late error");
        QCOMPARE(errors.count(), before + 1);
    }

    void burstOfErrorsStartsOneAttempt()
    {
        auto p = makePlayer(m_server->url("clip.ts"));
        p->mount();
        QVERIFY(p->player());
        IptvPlaybackEngine *engine = p->player();
        emit engine->errorOccurred("e1");
        QVERIFY(p->hasPendingReconnect());
        QCOMPARE(p->reconnectAttempts(), 1);
        QCOMPARE(m_clock->pendingOneShots(), QList<int>{1500});
        // Later errors of the same burst (also from the disposed player's queue) are absorbed.
        m_clock->advance(500);
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(p.get(), [&] { if (p->player()) emit p->player()->errorOccurred("again"); });
        QTest::qWait(50);
        QCOMPARE(p->reconnectAttempts(), 1);
        QCOMPARE(m_clock->pendingOneShots(), QList<int>{1000 + 500});
    }

    void playbackResetsTheAttemptCount()
    {
        // The first attempt fails (nothing at that path yet); by the retry the stream exists.
        const QString name = QStringLiteral("late.ts");
        QFile::remove(m_media.path() + "/" + name);
        auto p = makePlayer(m_server->url(name));
        p->mount();
        QVERIFY(waitUntil([&] { return p->hasPendingReconnect(); }, 30000));
        QCOMPARE(p->reconnectAttempts(), 1);
        QVERIFY(QFile::copy(m_media.path() + "/live.ts", m_media.path() + "/" + name));
        m_clock->advance(1500);
        QVERIFY(waitUntil([&] { return p->playing(); }, 30000));
        QVERIFY(!p->isReconnecting());
        // The count is forgiven only after 10 s of playback without a stall.
        QCOMPARE(p->reconnectAttempts(), 1);
        QVERIFY(p->hasSteadyPlaybackTimer());
        m_clock->advance(IptvVideoPlayerState::kSteadyPlaybackMs - 1);
        QCOMPARE(p->reconnectAttempts(), 1);
        m_clock->advance(1);
        QCOMPARE(p->reconnectAttempts(), 0);
    }

    void streamThatKeepsStallingReachesTheError()
    {
        // Each attempt plays a few seconds, then the engine's read gives up (as a stream that
        // stalls every few seconds does). The attempts add up; after the third the view gives up.
        auto p = makePlayer(m_server->url("live.ts"));
        QSignalSpy errors(p.get(), &IptvVideoPlayerState::error);
        p->mount();
        const QList<int> delays{1500, 3000, 4500};
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY2(waitUntil([&] { return p->playing(); }, 30000), qPrintable(QString::number(attempt)));
            QVERIFY(!p->isReconnecting());
            m_clock->advance(5000); // plays for a while, less than the 10 s that forgive the attempts
            emit p->player()->errorOccurred("tcp: Connection timed out");
            if (attempt == 4)
                break;
            QCOMPARE(p->reconnectAttempts(), attempt);
            QVERIFY(p->isReconnecting());
            QCOMPARE(errors.count(), 0);
            m_clock->advance(delays[attempt - 1]);
        }
        QCOMPARE(errors.count(), 1);
        QVERIFY(!p->isReconnecting());
    }

    void stallWatchdogReconnectsAStuckLiveStream()
    {
        LogCapture log;
        auto p = makePlayer(m_server->url("stall/live.ts"));
        p->mount();
        QVERIFY(waitUntil([&] { return p->hasStallWatchdog(); }, 30000));
        QCOMPARE(m_clock->pendingOneShots(), QList<int>{3000});
        QVERIFY(waitUntil([&] { return p->player() && p->player()->isBuffering(); }, 10000));
        m_clock->advance(3000);
        QVERIFY2(log.contains("[IPTV Desktop Player] Buffer colgado detectado (>3s). Reconectando..."),
                 qPrintable(log.lines().join('\n')));
        QVERIFY(p->hasPendingReconnect());
        QCOMPARE(p->reconnectAttempts(), 1);
    }

    void stallWatchdogWaitsLongerOnDemandAndStopsWhenDataFlows()
    {
        auto vod = makePlayer(m_server->url("stall/vod60.mkv"));
        vod->mount();
        QVERIFY(waitUntil([&] { return vod->hasStallWatchdog(); }, 30000));
        QCOMPARE(m_clock->pendingOneShots(), QList<int>{8000});
        vod.reset();

        m_clock = std::make_shared<ManualClock>();
        auto live = makePlayer(m_server->url("live.ts"));
        live->mount();
        QVERIFY(waitUntil([&] { return live->playing(); }, 30000));
        QVERIFY(waitUntil([&] { return !live->hasStallWatchdog(); }, 10000));
        m_clock->advance(10000);
        QVERIFY(!live->hasPendingReconnect());
        QCOMPARE(live->reconnectAttempts(), 0);
    }

    void resumePointLandsNearThirtySeconds()
    {
        auto p = makePlayer(m_server->url("vod60.mkv"), 30);
        // Positions as the engine publishes them (event time, not the time this test reads them).
        // The engine may report 0 while loading; playback itself must begin at 30, not run up from 0.
        QList<double> seen;
        connect(p.get(), &IptvVideoPlayerState::positionChanged, this, [&] { seen << p->position(); });
        p->mount();
        std::optional<double> first;
        QVERIFY(waitUntil([&] {
            for (double s : seen)
                if (s >= 1.0) {
                    first = s;
                    return true;
                }
            return false;
        }, 30000));
        QVERIFY2(*first >= 29.0 && *first <= 31.0, qPrintable(QString::number(*first)));
    }

    void progressIsSavedAndRemovedNearTheEnd()
    {
        const QString url = m_media.path() + "/vod60.mkv"; // a local file of known duration
        const QString key = "iptv_vod_progress:" + url;
        Preferences::instance().remove(key);
        auto p = makePlayer(url, 20);
        QList<int> reported;
        connect(p.get(), &IptvVideoPlayerState::progress, this, [&](const QString &u, int s) {
            QCOMPARE(u, url);
            reported << s;
        });
        p->mount();
        QVERIFY(waitUntil([&] { return p->playing(); }, 30000));
        QVERIFY(waitUntil([&] { return p->player()->position().value_or(0) >= 21; }, 10000));
        m_clock->advance(5000);
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported.first() >= 21 && reported.first() <= 30);
        QCOMPARE(Preferences::instance().getInt(key).value_or(-1), qint64(reported.first()));
        p->seekTo(55);
        QVERIFY(waitUntil([&] { return p->player()->position().value_or(0) >= 50; }, 10000));
        m_clock->advance(5000);
        QCOMPARE(reported.last(), 0);
        QVERIFY(!Preferences::instance().contains(key));
    }

    void mutedChangesOnlyTheVolume()
    {
        auto p = makePlayer(m_server->url("live.ts"));
        p->mount();
        MpvEngine *engine = engineOf(*p);
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Volume).toDouble() == 100.0; }, 10000));
        IptvPlaybackEngine *before = p->player();
        p->setMuted(true);
        QVERIFY(waitUntil([&] { return engine->property(MpvNames::Volume).toDouble() == 0.0; }, 10000));
        QCOMPARE(p->player(), before);
    }

    void urlChangeDisposesTheOldPlayerAndOpensTheNewOne()
    {
        LogCapture log;
        auto p = makePlayer(m_server->url("live.ts"));
        p->mount();
        QPointer<IptvPlaybackEngine> old = p->player();
        p->setStreamUrl(m_server->url("vod60.mkv"));
        p->setStartPositionSeconds(40);
        QVERIFY(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return old.isNull();
        }, 10000));
        QVERIFY(log.contains("[IPTV Player Stub] streamUrl changed from "));
        QVERIFY(p->player() != nullptr);
        QVERIFY(waitUntil([&] { return p->playing(); }, 30000));
        QVERIFY(p->player()->position().value_or(0) >= 39);

        // A pending reconnection belongs to the old address: a change cancels it.
        emit p->player()->errorOccurred("x");
        QVERIFY(p->hasPendingReconnect());
        QCOMPARE(p->reconnectAttempts(), 1);
        p->setStreamUrl(m_server->url("clip.ts"));
        p->applyParameterChanges();
        QVERIFY(!p->hasPendingReconnect());
        QVERIFY(!p->isReconnecting());
        QCOMPARE(p->reconnectAttempts(), 0);
        QVERIFY(p->player() != nullptr);
    }

    void youtubeAddressTakesTheEmbeddedPath()
    {
        auto p = makePlayer("https://www.youtube.com/watch?v=abc123");
        p->mount();
        QVERIFY(p->player() == nullptr);
        QVERIFY(p->isYoutube());
        QVERIFY(p->isYoutubeReady());
        QCOMPARE(p->youtubeEmbedUrl(), QString("https://www.youtube.com/embed/abc123?autoplay=1"));
        // Without an id the indicator stays: no player, not ready.
        p->setStreamUrl("https://example.org/?next=youtube.com");
        p->applyParameterChanges();
        QVERIFY(p->isYoutube());
        QVERIFY(!p->isYoutubeReady());
        QVERIFY(p->player() == nullptr);
        // Back to a stream: the engine path again.
        p->setStreamUrl(m_server->url("clip.ts"));
        p->applyParameterChanges();
        QVERIFY(!p->isYoutube());
        QVERIFY(p->player() != nullptr);
    }

    void networkPlaylistCannotReadLocalFiles()
    {
        // A playlist served over http that names a local file as its segment.
        const QString dir = m_media.path();
        QVERIFY(makeHls(dir, "hls", 3));
        QFile pl(dir + "/evil.m3u8");
        QVERIFY(pl.open(QIODevice::WriteOnly));
        pl.write(QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n"
                                "#EXTINF:1.0,\nfile://%1/hls/seg000.ts\n#EXT-X-ENDLIST\n")
                     .arg(dir)
                     .toUtf8());
        pl.close();
        auto net = makePlayer(m_server->url("evil.m3u8"));
        net->mount();
        m_clock->advance(0);
        QVERIFY(waitUntil([&] { return net->hasPendingReconnect() || net->playing(); }, 30000));
        QVERIFY(!net->playing());
        QVERIFY(net->hasPendingReconnect());

        // The same playlist opened from disk may use local segments.
        auto local = makePlayer(dir + "/evil.m3u8");
        local->mount();
        QVERIFY(waitUntil([&] { return local->playing(); }, 30000));
    }

    void cleanupTestCase() { m_server.reset(); }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestIptvVideoPlayerState t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_iptv_video_player_state.moc"
