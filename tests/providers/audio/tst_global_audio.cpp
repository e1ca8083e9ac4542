// Global audio on real libmpv audio-only players with the null audio output
// (VIREMO_AUDIO_OUTPUT=null): the click warm-up, the four round-robin effect
// players, the mute preference and the first-interaction unlock.
#include "core/asset_paths.h"
#include "core/preferences.h"
#include "loopback_http_server.h"
#include "player_test_support.h"
#include "media/mpv/mpv_names.h"
#include "providers/audio/global_audio_notifier.h"
#include "providers/audio/global_audio_unblock_wrapper.h"
#include "providers/audio/mpv_audio_player.h"
#include "providers/audio/music_channel.h"
#include "providers/audio/sound_splash_factory.h"
#include "providers/audio/voice_channel.h"
#include "providers/locale_provider.h"
#include "test_helpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The same click in two encodings. The warm-up loads the .m4a as it stands, while playSFX turns an
// .m4a path into its .mp3 twin, so the tests expect a different file depending on which way the
// click came in.
const QString kClickMp3 = QStringLiteral("assets/audio/common/ui/click1.mp3");
const QString kClickM4a = QStringLiteral("assets/audio/common/ui/click1.m4a");

// Counts matching lines, not matches, so a line holding the fragment twice adds one. Used where a
// message has to appear exactly once, which LogCapture::contains cannot tell.
int countLines(const LogCapture &log, const QString &fragment)
{
    int n = 0;
    for (const QString &l : log.lines())
        n += l.contains(fragment) ? 1 : 0;
    return n;
}
} // namespace

// Tests that need a notifier create the SoundSplashFactory first and the GlobalAudioNotifier
// second. The config holds only a plain pointer to the factory, and locals are destroyed in
// reverse order, so the notifier goes first. Preferences, LocaleProvider and the portal variable
// are process-wide: init() renews the preferences before each test, and the voice test puts the
// other two back itself.
class TstGlobalAudio : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One path for all tests, which is why init() has to delete the file between them.
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("prefs.json")); }

    // Without an argument the players find the shipped click. A test passes a temporary directory
    // as root to make the click missing or to replace it with something that stalls.
    AudioSettings nullAudio(const QString &assetsRoot = QString()) const
    {
        AudioSettings s;
        s.audioOutput = "null";
        s.assetsRoot = assetsRoot;
        return s;
    }
    // The factory is not owned by the config, so it must outlive the notifier built from it.
    // Without a predicate, isTvClient stays an empty std::function.
    GlobalAudioConfig config(SoundSplashFactory *factory, std::function<bool()> tv = {}) const
    {
        GlobalAudioConfig c;
        c.audio = nullAudio();
        c.splashFactory = factory;
        c.isTvClient = std::move(tv);
        return c;
    }

private slots:
    void init()
    {
        Preferences::instance().flush(); // the last test's changes reach the file before it goes
        // Has to come between the flush and the reset: a flush after the removal would write the
        // old values back, and the new instance must find no file. Otherwise the muted flag set by
        // one test would silence the effects of the next.
        QFile::remove(prefsPath());
        Preferences::resetInstance(prefsPath());
    }

    void clickSoundsShipWithTheBuild()
    {
        for (const QString &asset : {kClickMp3, kClickM4a}) {
            const QString file = AssetPaths::locate(asset);
            QVERIFY2(!file.isEmpty(), qPrintable(asset));
            // A file that exists but is empty or a stub would pass the lookup, so a minimum size
            // is asked for as well.
            QVERIFY(QFileInfo(file).size() > 200);
        }
        // The leading "assets/" is optional: both spellings give the same file.
        QCOMPARE(AssetPaths::locate(QStringLiteral("audio/common/ui/click1.mp3")), AssetPaths::locate(kClickMp3));
        // A path that climbs out of the assets folder with ".." gives an empty result, just like a
        // file that does not exist, so a caller needs only one check.
        QVERIFY(AssetPaths::locate(QStringLiteral("assets/../CMakeCache.txt")).isEmpty());
        QVERIFY(AssetPaths::locate(QStringLiteral("assets/audio/nothing.mp3")).isEmpty());
    }

    // Volumes here are fractions of full. The round-robin test sees the other end of the same
    // value: the click's 0.6 reaches mpv as 60.
    void normalizedVolume_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("volume");
        QTest::newRow("empty") << "" << 1.0;
        QTest::newRow("click") << "audio/common/ui/click1.mp3" << 0.6;
        QTest::newRow("loop") << "audio/music/LOOP_theme.mp3" << 0.6;
        QTest::newRow("voice") << "voices/es_hello.mp3" << 1.0;
        QTest::newRow("final") << "audio/Final_win.mp3" << 1.0;
        // This path matches two rules: voices alone give 1.0, as in the row for es_hello, but
        // "loop" brings it down to 0.6. The loop rule must therefore win over the voice rule.
        QTest::newRow("loop beats voice") << "voices/loop.mp3" << 0.6;
    }
    void normalizedVolume()
    {
        QFETCH(QString, path);
        QFETCH(double, volume);
        // QCOMPARE compares doubles with a relative tolerance, so the result need not be
        // bit-identical to the literal.
        QCOMPARE(GlobalAudioNotifier::normalizedVolume(path), volume);
    }

    void warmUpLoadsTheClickAndSetsReady()
    {
        // Created before the notifier, so that the message about the start of the pre-caching
        // cannot be missed.
        LogCapture log;
        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        QSignalSpy changed(&notifier, &GlobalAudioNotifier::stateChanged);
        // The constructor returns with the default state. The ready flag is set later, from the
        // event loop that waitUntil runs, which is why the spy attached after construction still
        // sees the change.
        QCOMPARE(notifier.state(), GlobalAudioState{});
        QVERIFY(waitUntil([&] { return notifier.isPrecached(); }, 20000));
        // Becoming ready is the only change reported; the load itself must not emit stateChanged
        // on the way.
        QCOMPARE(changed.count(), 1);
        QVERIFY(log.contains("[Global Audio] Starting pre-caching of key audio assets..."));
        QVERIFY(log.contains("[Global Audio] Pre-caching completed successfully."));
        QVERIFY(factory.clickPlayer());
        // The warm-up keeps the .m4a path. Only effects played through playSFX are switched to
        // .mp3.
        QCOMPARE(factory.clickPlayer()->loadedSource(), AssetPaths::locate(kClickM4a));
        QCOMPARE(factory.clickPlayer()->playCount(), 0); // warmed up, never played
        QVERIFY(!notifier.isMuted());
    }

    void missingClickIsLoggedAndReadyAnyway()
    {
        LogCapture log;
        QTemporaryDir empty;
        // The root is an empty directory, so the click cannot be found. isPrecached() means that
        // the attempt is over, not that it worked; if a failure kept it false, whoever waits for
        // it would wait forever.
        SoundSplashFactory factory(nullAudio(empty.path()));
        GlobalAudioNotifier notifier(config(&factory));
        QVERIFY(waitUntil([&] { return notifier.isPrecached(); }, 20000));
        QVERIFY(log.contains("[Global Audio] Failed to pre-cache click sound: "));
        QVERIFY(!log.contains("Pre-caching completed successfully."));
    }

    void stalledClickLoadTimesOutAndReadyAnyway()
    {
        // A click "file" that never delivers a byte: a FIFO nobody writes to.
        QTemporaryDir root;
        // Repeats the shipped folder layout below the temporary root, so that the lookup of the
        // click ends at the FIFO.
        const QString dir = root.filePath("assets/audio/common/ui");
        QVERIFY(QDir().mkpath(dir));
        const QByteArray fifo = QFile::encodeName(dir + "/click1.m4a");
        // Opening a FIFO for reading blocks until someone opens it for writing. The load thus
        // neither fails nor finishes, which a missing or empty file could not imitate.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        LogCapture log;
        {
            // The second argument bounds the wait for the load and keeps it well inside the 20
            // seconds allowed below.
            SoundSplashFactory factory(nullAudio(root.path()), 1000);
            GlobalAudioNotifier notifier(config(&factory));
            QVERIFY(waitUntil([&] { return notifier.isPrecached(); }, 20000));
            // The time-out is not a failure.
            QVERIFY(log.contains("[Global Audio] Pre-caching completed successfully."));
            // The time-out only ends the waiting. The load is not cancelled, so the player is
            // still busy although the notifier is ready.
            QVERIFY(factory.clickPlayer()->isLoading());
            // Let the engine's read end so that it can shut down.
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            // A negative descriptor means that no reader has the FIFO open, so there is nothing to
            // release.
            if (fd >= 0)
                ::close(fd);
        }
    }

    void effectsGoRoundRobinOverFourPlayers()
    {
        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        const QString click = AssetPaths::locate(kClickMp3);
        // QSignalSpy is a QObject and cannot be copied into a list, hence the shared pointers. The
        // spies are attached before the first effect, so that no restart is missed.
        QList<std::shared_ptr<QSignalSpy>> restarts;
        for (int i = 0; i < GlobalAudioNotifier::kEffectPlayers; ++i)
            restarts << std::make_shared<QSignalSpy>(notifier.effectPlayer(i), &MpvAudioPlayer::playbackRestarted);

        for (int i = 0; i < 4; ++i) {
            // nextEffectIndex() names the player that the coming call will use. It reads 0, 1, 2,
            // 3 before the four calls and is back at 0 after them.
            QCOMPARE(notifier.nextEffectIndex(), i);
            notifier.playSFX(GlobalAudioNotifier::kClickSound);
        }
        QCOMPARE(notifier.nextEffectIndex(), 0);
        for (int i = 0; i < 4; ++i) {
            MpvAudioPlayer *p = notifier.effectPlayer(i);
            QCOMPARE(p->playCount(), 1);
            QCOMPARE(p->loadCount(), 1);
            QCOMPARE(p->loadedSource(), click); // the .mp3 twin of the .m4a path
            // Loading goes on asynchronously in mpv. The engine's path and volume are read only
            // after playback has started, because mpv has no path to report before a file is open.
            QVERIFY2(waitUntil([&] { return restarts[i]->count() >= 1; }, 20000), qPrintable(QString::number(i)));
            QCOMPARE(p->engine().property(MpvNames::Path).toString(), click);
            // The click's normalized volume of 0.6 on mpv's scale, where 100 is full.
            QCOMPARE(p->engine().property(MpvNames::Volume).toDouble(), 60.0);
        }

        // The fifth reuses the first: stopped, rewound (no second load), played again.
        notifier.playSFX(GlobalAudioNotifier::kClickSound);
        MpvAudioPlayer *first = notifier.effectPlayer(0);
        QCOMPARE(first->playCount(), 2);
        // Each play begins with a stop, the first one included. Two effects on this player
        // therefore give two stops and two plays, but a single load, since the source is
        // unchanged.
        QCOMPARE(first->stopCount(), 2);
        QCOMPARE(first->loadCount(), 1);
        QCOMPARE(notifier.effectPlayer(1)->playCount(), 1);
        QCOMPARE(notifier.nextEffectIndex(), 1);
        // The first restart came from the load and the second comes from the rewind, so the count
        // has to reach two on the same spy.
        QVERIFY(waitUntil([&] { return restarts[0]->count() >= 2; }, 20000));
        // The click is short and may have run out before this check, so either still playing or
        // having reached the end is accepted.
        QVERIFY(waitUntil([&] { return first->engine().property(MpvNames::Pause).toBool() == false
                                       || first->engine().property(MpvNames::EofReached).toBool(); }, 20000));
    }

    void mutedPreferenceSilencesEverything()
    {
        // Set before the notifier is built, because the notifier must know the answer as soon as
        // its constructor returns.
        Preferences::instance().setBool("global_audio_muted", true);
        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        QVERIFY(notifier.isMuted());
        for (int i = 0; i < 4; ++i)
            QVERIFY(waitUntil([&] { return notifier.effectPlayer(i)->engine().property(MpvNames::Volume).toDouble() == 0.0; }));
        // A muted effect is dropped before a player is chosen: no play is counted and the
        // round-robin position stays at 0.
        notifier.playSFX(GlobalAudioNotifier::kClickSound);
        notifier.playSFX(GlobalAudioNotifier::kClickSound);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(notifier.effectPlayer(i)->playCount(), 0);
        QCOMPARE(notifier.nextEffectIndex(), 0);
        // The splash still goes on.
        QVERIFY(waitUntil([&] { return notifier.isPrecached(); }, 20000));
        // Read only: nothing writes the preference.
        QCOMPARE(Preferences::instance().getBool("global_audio_muted"), std::optional<bool>(true));
    }

    void mutePreferenceReadsBack_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("errorLogged");
        QTest::newRow("absent") << "{}" << false << false;
        QTest::newRow("false") << R"({"global_audio_muted": false})" << false << false;
        QTest::newRow("true") << R"({"global_audio_muted": true})" << true << false;
        // Text is not converted to a boolean. The value counts as unmuted and is logged as an
        // error, whereas an absent key is the normal first start and logs nothing.
        QTest::newRow("text") << R"({"global_audio_muted": "yes"})" << false << true;
    }
    void mutePreferenceReadsBack()
    {
        QFETCH(QString, json);
        QFETCH(bool, muted);
        QFETCH(bool, errorLogged);
        QFile f(prefsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(json.toUtf8());
        // Closing writes out the buffered text. It must happen before the reset below, or the new
        // instance could read an empty file.
        f.close();
        Preferences::resetInstance(prefsPath()); // as read by a fresh process
        // The setting is read while the notifier is constructed, so the capture has to be in place
        // before that.
        LogCapture log;
        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        QCOMPARE(notifier.isMuted(), muted);
        QCOMPARE(log.contains("[Global Audio] Error loading persisted settings: "), errorLogged);
    }

    void logoSoundNeedsATvClient()
    {
        SoundSplashFactory factory(nullAudio());
        bool tv = false;
        // The predicate captures the flag by reference and is asked again for each logo sound.
        // Flipping the flag later changes the outcome without a new notifier.
        GlobalAudioNotifier notifier(config(&factory, [&] { return tv; }));
        LogCapture log;
        notifier.playSFX("audio/splash/logo_intro.m4a");
        QCOMPARE(countLines(log, "[Global Audio] Blocking splash logo sound on mobile client"), 1);
        // A blocked sound uses up no player. Compare the missing file below, which is found out
        // only after a player was taken and so moves the index to 1.
        QCOMPARE(notifier.nextEffectIndex(), 0);
        tv = true;
        notifier.playSFX("audio/splash/logo_intro.m4a");
        // Not blocked any more; this app ships no logo sound, so the missing file is reported.
        QCOMPARE(countLines(log, "Blocking splash logo sound"), 1);
        QVERIFY(log.contains("[Global Audio] Error playing SFX \"audio/splash/logo_intro.mp3\": missing asset assets/audio/splash/logo_intro.mp3"));
        QCOMPARE(notifier.nextEffectIndex(), 1);
        QVERIFY(!GlobalAudioNotifier::defaultIsTvClient()); // no window at all
        QVERIFY(GlobalAudioNotifier::defaultIsTvClient("9999"));
    }

    void remoteEffectsLoadAsUrlsAndFailuresAreLogged()
    {
        // Real click bytes are served, since mpv must be able to decode the answer for the load to
        // count as finished.
        QFile clickFile(AssetPaths::locate(kClickMp3));
        QVERIFY(clickFile.open(QIODevice::ReadOnly));
        const QByteArray clickBytes = clickFile.readAll();
        LoopbackHttpServer server;
        QVERIFY(server.isListening());
        // The .m4a address answers 404, so the load can succeed only if the switch to the .mp3
        // twin is made for URLs too.
        server.route("/fx/click.m4a", [](const LoopbackRequest &) { return LoopbackResponse{404, {}, "gone"}; });
        server.route("/fx/click.mp3", [clickBytes](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "audio/mpeg"}}, clickBytes};
        });
        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        LogCapture log;

        const QString url = server.url("/fx/click.m4a").toString();
        const QString mp3 = server.url("/fx/click.mp3").toString();
        // A new notifier starts with player 0, so the spy is attached to that one.
        QSignalSpy loaded(notifier.effectPlayer(0), &MpvAudioPlayer::loadFinished);
        notifier.playSFX(url);
        QVERIFY(waitUntil([&] { return loaded.count() > 0; }, 30000));
        QCOMPARE(loaded.first().at(0).toBool(), true);
        QCOMPARE(notifier.effectPlayer(0)->loadedSource(), mp3);
        QCOMPARE(server.requestCount("/fx/click.mp3"), 1);
        QVERIFY(waitUntil([&] { return notifier.effectPlayer(0)->engine().property(MpvNames::Volume).toDouble() == 60.0; }));

        // A refused address: the asynchronous failure is logged with the address, and
        // the player loads it again next time instead of thinking it is still loaded.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/fx/boom.mp3").arg(refusedLoopbackPort());
        // These three effects take players 1, 2 and 3, so that the refused address lands on player
        // 0 again, which still holds the earlier remote click.
        for (int i = 0; i < 3; ++i)
            notifier.playSFX(QStringLiteral("audio/common/ui/click1.m4a"));
        // A new spy, because the first one already holds the successful load and would end the
        // wait at once.
        QSignalSpy failed(notifier.effectPlayer(0), &MpvAudioPlayer::loadFinished);
        notifier.playSFX(refused);
        QVERIFY(waitUntil([&] { return failed.count() > 0; }, 30000));
        QCOMPARE(failed.first().at(0).toBool(), false);
        QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("[Global Audio] Error playing SFX \"%1\": ").arg(refused)); }));
        QVERIFY(notifier.effectPlayer(0)->loadedSource().isEmpty());
    }

    void voicePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("plain") << "voices/hello.mp3" << "es" << "voices/es_hello.mp3";
        // A language prefix already in the file name wins over the requested language: French is
        // asked for, and en_ stays.
        QTest::newRow("already prefixed") << "voices/en_hello.mp3" << "fr" << "voices/en_hello.mp3";
        QTest::newRow("nested") << "audio/voices/win.mp3" << "de" << "audio/voices/de_win.mp3";
        // Directly below voices/bingo the language becomes a folder instead of a prefix. One level
        // deeper, as in the next row, the usual prefix is used again.
        QTest::newRow("bingo") << "voices/bingo/b12.mp3" << "it" << "voices/bingo/it/b12.mp3";
        QTest::newRow("bingo deeper") << "voices/bingo/x/b12.mp3" << "pt" << "voices/bingo/x/pt_b12.mp3";
        // "xx" is not a known language, so it is taken as part of the name and the prefix is added
        // in front of it.
        QTest::newRow("not a language") << "voices/xx_hello.mp3" << "es" << "voices/es_xx_hello.mp3";
    }
    void voicePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, language);
        QFETCH(QString, resolved);
        QCOMPARE(VoiceChannel::resolveVoicePath(path, language), resolved);
    }

    void voicesPlayInOrderFromThePortalAndLowerTheMusic()
    {
        QFile clickFile(AssetPaths::locate(kClickMp3));
        QVERIFY(clickFile.open(QIODevice::ReadOnly));
        const QByteArray clickBytes = clickFile.readAll();
        // The first voice speaks for a second and a half: long enough for the music's fade down
        // to run its course however late the timers come, so the lowering is seen whole.
        QTemporaryDir media;
        QVERIFY(PlayerTest::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-c:a", "libmp3lame", "-b:a", "64k",
                                    media.filePath("hello.mp3")}));
        QFile helloFile(media.filePath("hello.mp3"));
        QVERIFY(helloFile.open(QIODevice::ReadOnly));
        const QByteArray helloBytes = helloFile.readAll();
        LoopbackHttpServer portal;
        QVERIFY(portal.isListening());
        portal.route("/api/voices/es_hello.mp3", [helloBytes](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "audio/mpeg"}}, helloBytes};
        });
        portal.route("/api/voices/es_missing.mp3", [](const LoopbackRequest &) { return LoopbackResponse{404, {}, "no"}; });
        portal.route("/api/voices/es_bye.mp3", [clickBytes](const LoopbackRequest &) {
            return LoopbackResponse{200, {{"Content-Type", "audio/mpeg"}}, clickBytes};
        });
        // Together with the Spanish locale set next, this decides the address: voices/hello.m4a
        // becomes voices/es_hello.mp3 and is requested from the portal as
        // /api/voices/es_hello.mp3.
        qputenv("VIREMO_PORTAL_URL", portal.url("").toString().toUtf8());
        LocaleProvider::instance().onSessionChanged(QStringLiteral("es"));

        SoundSplashFactory factory(nullAudio());
        GlobalAudioNotifier notifier(config(&factory));
        QList<bool> voiceFlags;
        // stateChanged also fires for other changes, such as the end of the pre-caching, so a flag
        // is recorded only when it differs from the last one.
        connect(&notifier, &GlobalAudioNotifier::stateChanged, this, [&] {
            if (voiceFlags.isEmpty() || voiceFlags.last() != notifier.isVoiceActive())
                voiceFlags << notifier.isVoiceActive();
        });
        // Starts at full volume and only ever goes down. The fade runs on timers, so it is sampled
        // every 5 ms to catch its lowest point.
        double lowestMusic = 1.0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { lowestMusic = qMin(lowestMusic, notifier.music().volume()); });
        sampler.start(5);

        notifier.playSFX("voices/hello.m4a");
        notifier.playSFX("voices/missing.m4a"); // skipped: the queue goes on
        notifier.playSFX("voices/bye.m4a");
        // The flag is up as soon as the voices are queued, before a single byte has arrived.
        QVERIFY(notifier.isVoiceActive());
        // Waiting for the last voice's request first makes sure that the queue got past the
        // missing one, before its end is looked for.
        QVERIFY(waitUntil([&] { return portal.requestCount("/api/voices/es_bye.mp3") == 1; }, 30000));
        QVERIFY(waitUntil([&] { return !notifier.voice().isRunning(); }, 30000));
        QVERIFY(waitUntil([&] { return !notifier.isVoiceActive(); }, 30000)); // 2 s after the run
        // One rise and one fall for three voices: the flag must not drop between them or at the
        // missing one, or the music would swell in the gaps.
        QCOMPARE(voiceFlags, (QList<bool>{true, false}));

        QStringList order;
        for (const LoopbackRequest &r : portal.requests())
            order << QString::fromUtf8(r.target);
        // The missing voice is requested once, in its turn, and not retried.
        QCOMPARE(order, (QStringList{"/api/voices/es_hello.mp3", "/api/voices/es_missing.mp3", "/api/voices/es_bye.mp3"}));
        QCOMPARE(notifier.voice().player().engine().property(MpvNames::Volume).toDouble(), 100.0);
        // The music was lowered to 0.4 while voices spoke and comes back to full.
        QVERIFY2(lowestMusic < 0.41, qPrintable(QString::number(lowestMusic)));
        QVERIFY(waitUntil([&] { return !notifier.music().isFading(); }, 10000));
        QCOMPARE(notifier.music().volume(), 1.0);
        // No effect player was used for voices.
        for (int i = 0; i < GlobalAudioNotifier::kEffectPlayers; ++i)
            QCOMPARE(notifier.effectPlayer(i)->playCount(), 0);
        // The variable and the locale belong to the whole process, so they are put back for the
        // tests that follow.
        qunsetenv("VIREMO_PORTAL_URL");
        LocaleProvider::instance().onSessionChanged(std::nullopt);
    }

    void musicFadesToTheMultiplierUnlessMuted()
    {
        // The channel is used on its own, without a notifier, so that nothing else touches its
        // volume while it is sampled.
        MusicChannel music(nullAudio());
        QCOMPARE(music.volume(), 1.0);
        QList<double> steps;
        QTimer sampler;
        // Only changes are recorded, so a sample taken twice between two fade steps does not break
        // the strict comparison below.
        connect(&sampler, &QTimer::timeout, this, [&] {
            if (steps.isEmpty() || steps.last() != music.volume())
                steps << music.volume();
        });
        sampler.start(2);
        music.setBgmVolumeMultiplier(0.4);
        // The fade counts as running as soon as the multiplier is set, so waiting for its end
        // cannot succeed before it has begun.
        QVERIFY(music.isFading());
        QVERIFY(waitUntil([&] { return !music.isFading(); }, 10000));
        QCOMPARE(music.volume(), 0.4);
        for (int i = 1; i < steps.size(); ++i)
            QVERIFY(steps[i] < steps[i - 1]); // monotonic, through intermediate steps
        // A jump would leave at most two values, 1.0 and 0.4. A third one proves that there was a
        // step in between.
        QVERIFY(steps.size() >= 3);
        // The player made later takes the current volume.
        QVERIFY(waitUntil([&] { return music.player().engine().property(MpvNames::Volume).toDouble() == 40.0; }));

        // Muting takes effect at once, without a fade. A multiplier set while muted must neither
        // start a fade nor bring the sound back.
        music.setMuted(true);
        QCOMPARE(music.volume(), 0.0);
        music.setBgmVolumeMultiplier(1.0);
        QVERIFY(!music.isFading());
        QCOMPARE(music.volume(), 0.0);
    }

    // Last: it creates the process-wide notifier.
    void firstPointerDownUnlocksOnceWithoutTakingTheEvent()
    {
        LogCapture log;
        QQuickView view;
        // The root item follows the view's size, so the wrapper covers all of the 400 by 300
        // window and each click below falls inside it.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(400, 300);
        // QTemporaryFile replaces only the XXXXXX and keeps the .qml ending.
        QTemporaryFile scene(QDir::tempPath() + "/unblockXXXXXX.qml");
        QVERIFY(scene.open());
        // The MouseArea inside the wrapper counts the presses that reach it. Had the wrapper taken
        // the event, the count would stay at 0.
        scene.write(R"QML(
import QtQuick
import Viremo
GlobalAudioUnblockWrapper {
    property int presses: 0
    MouseArea { anchors.fill: parent; onPressed: parent.presses++ }
}
)QML");
        // Writes out the text so that the engine can load it by name. The file itself remains
        // until the object is destroyed.
        scene.close();
        view.setSource(QUrl::fromLocalFile(scene.fileName()));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *wrapper = qobject_cast<GlobalAudioUnblockWrapper *>(view.rootObject());
        QVERIFY(wrapper);
        QVERIFY(!wrapper->hasInteracted());
        QCOMPARE(countLines(log, "[Audio] First global interaction detected."), 0);

        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(wrapper->property("presses").toInt(), 1); // the press went through
        QVERIFY(wrapper->hasInteracted());
        QCOMPARE(countLines(log, "[Audio] First global interaction detected. Warmup and unlocking audio context..."), 1);
        // The same process-wide notifier that the wrapper used, so the play caused by the first
        // press is already counted on player 0.
        GlobalAudioNotifier &audio = globalAudioProvider();
        QCOMPARE(audio.effectPlayer(0)->playCount(), 1);
        QCOMPARE(audio.effectPlayer(0)->loadedSource(), AssetPaths::locate(kClickMp3));
        QSignalSpy restarted(audio.effectPlayer(0), &MpvAudioPlayer::playbackRestarted);
        QVERIFY(waitUntil([&] { return restarted.count() > 0; }, 20000));

        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(120, 80));
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 90));
        QCOMPARE(wrapper->property("presses").toInt(), 3);
        QCOMPARE(countLines(log, "[Audio] First global interaction detected."), 1);
        // The second and third press played nothing; otherwise players 1 and 2 would show a count
        // as well.
        for (int i = 0; i < GlobalAudioNotifier::kEffectPlayers; ++i)
            QCOMPARE(audio.effectPlayer(i)->playCount(), i == 0 ? 1 : 0);
        QVERIFY(waitUntil([&] { return audio.isPrecached(); }, 20000));
    }
};

int main(int argc, char **argv)
{
    // Comes first, before anything looks up a user directory, so that the run does not touch the
    // real settings.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TstGlobalAudio t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_global_audio.moc"
