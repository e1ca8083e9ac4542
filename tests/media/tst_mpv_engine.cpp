// The libmpv engine layer on its own: real libmpv without audio or video devices.
#include "media/mpv/mpv_engine.h"
#include "media/mpv/mpv_names.h"
#include "player_test_support.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest/QtTest>
#include <mpv/client.h>

using namespace PlayerTest;

// Libmpv reports back asynchronously, so most tests connect their slots and spies first, then send
// a command and wait in waitUntil for the signals. Nearly all play the same short clip, and each
// builds its own engine with the options it needs.
class TestMpvEngine : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Path of the two-second clip, made once in initTestCase and only read afterwards.
    QString m_clip;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.path() + "/clip.mkv";
        QVERIFY(makeClip(m_clip, 2));
    }

    void unknownOptionIsSkippedWithOneLogLine()
    {
        LogCapture log;
        // Mixes an invented name, one that libmpv 0.35 lacks and one it supports. The supported
        // one stands last, so an engine that stopped at the first unknown option would fail the
        // keep-open check.
        const MpvOptions options = MpvEngine::headlessOptions()
                                   + MpvOptions{{"viremo-no-such-option", "yes"}, {MpvNames::SubsFallback, "yes"}, {MpvNames::KeepOpen, "yes"}};
        // Both engines must list the skipped option in skippedOptions, but the log line may appear
        // only once for the two of them.
        for (int i = 0; i < 2; ++i) {
            MpvEngine engine(options, QStringLiteral("[Test Engine] "));
            QVERIFY2(engine.isValid(), qPrintable(engine.errorString()));
            QVERIFY(engine.skippedOptions().contains(QStringLiteral("viremo-no-such-option")));
            QVERIFY(engine.skippedOptions().contains(QStringLiteral("subs-fallback"))); // unknown to libmpv 0.35
            QVERIFY(!engine.skippedOptions().contains(QStringLiteral("keep-open")));
            const QVariant keepOpen = engine.property(MpvNames::KeepOpen);
            // The value may arrive as the text "yes" or as a boolean, which QVariant prints as
            // "true". Either shows that the option was applied.
            QVERIFY2(keepOpen.toString() == "yes" || keepOpen.toString() == "true", qPrintable(keepOpen.toString()));
        }
        // Two players, one line.
        int lines = 0;
        for (const QString &l : log.lines())
            if (l == "[Test Engine] Engine option not supported, skipped: viremo-no-such-option")
                ++lines;
        QCOMPARE(lines, 1);
    }

    void playsLocalFileAndReportsObservedProperties()
    {
        MpvEngine engine(MpvEngine::headlessOptions(), QStringLiteral("[Test Engine] "));
        QVERIFY(engine.isValid());
        QVariantMap seen;
        QStringList types; // every track type ever listed (the list empties when the file unloads)
        // Connected before observe(), so that the first values reported are recorded too. "seen"
        // keeps the latest value per property, while "types" collects over the whole run.
        connect(&engine, &MpvEngine::propertyChanged, this, [&](const QByteArray &name, const QVariant &value) {
            seen.insert(QString::fromUtf8(name), value);
            if (name == MpvNames::TrackList)
                for (const QVariant &t : value.toList())
                    types << t.toMap().value("type").toString();
        });
        engine.observe(MpvNames::Duration);
        engine.observe(MpvNames::TrackList);
        // The second argument is the shortest time between two signals for this property, in
        // milliseconds. The position changes constantly during playback, unlike the two above.
        engine.observe(MpvNames::TimePos, 200);
        QSignalSpy loaded(&engine, &MpvEngine::fileLoaded);
        QSignalSpy ended(&engine, &MpvEngine::fileEnded);
        // Sends the command without waiting for it. The result is an id, and 0 would mean that it
        // was not accepted.
        QVERIFY(engine.command(QVariantList{MpvNames::LoadFile, m_clip, "replace"}) != 0);
        QVERIFY(waitUntil([&] { return loaded.count() > 0; }, 30000));
        // The duration may be missing or too small at first, so the test waits for a plausible
        // value before it checks for 2 s within 0.2 s.
        QVERIFY(waitUntil([&] { return seen.value("duration").toDouble() > 1.5; }, 30000));
        QVERIFY(qAbs(seen.value("duration").toDouble() - 2.0) < 0.2);
        // The clip plays in real time, hence the generous limit. The reason tells a normal end
        // from an error or a stop.
        QVERIFY(waitUntil([&] { return ended.count() > 0; }, 60000));
        QCOMPARE(ended.first().at(0).toInt(), int(MPV_END_FILE_REASON_EOF));
        QVERIFY(types.contains("video"));
        QVERIFY(types.contains("audio"));
        // The throttled position ends on the latest value, which after the end is "unavailable":
        // the last position near the end may never be signalled, so nothing here waits for it.
        QVERIFY(waitUntil([&] { return seen.value("time-pos") == engine.observedValue(MpvNames::TimePos); }, 10000));
    }

    void throttledPositionEndsOnTheLatestValue()
    {
        MpvEngine engine(MpvEngine::headlessOptions(), QStringLiteral("[Test Engine] "));
        QVERIFY(engine.isValid());
        QList<double> signalled;
        QElapsedTimer clock;
        QList<qint64> at;
        connect(&engine, &MpvEngine::propertyChanged, this, [&](const QByteArray &name, const QVariant &value) {
            // An invalid value means that there is no position, for instance before the file is
            // open. It is left out so that last() is always a real time.
            if (name == MpvNames::TimePos && value.isValid()) {
                signalled << value.toDouble();
                at << clock.elapsed();
            }
        });
        engine.observe(MpvNames::TimePos, 500);
        clock.start();
        // Opened paused at 1.5 s: several positions come within one interval (none, 0, 1.5),
        // then the position stands; its last value must still be signalled.
        QVERIFY(engine.command(QVariantMap{{"name", MpvNames::LoadFile}, {"url", m_clip}, {"flags", "replace"},
                                           {"options", "start=1.5,pause=yes"}})
                != 0);
        QVERIFY(waitUntil([&] { return !signalled.isEmpty() && qAbs(signalled.last() - 1.5) < 0.05; }, 30000));
        QCOMPARE(engine.observedValue(MpvNames::TimePos).toDouble(), signalled.last());
        // Signals must be about 500 ms apart; 490 leaves 10 ms for timer inaccuracy. Dropping
        // values to keep this distance is fine as long as the last one, 1.5, still comes through,
        // which the wait above checks.
        for (int i = 1; i < at.size(); ++i)
            QVERIFY2(at[i] - at[i - 1] >= 490, qPrintable(QString::number(at[i] - at[i - 1])));
    }

    void audioOnlyPlayerPlays()
    {
        // Built without headlessOptions: the clip does have a picture, but "no" deselects it and
        // the null output discards the sound. Playback must still run to the normal end of the
        // file.
        MpvEngine engine({{MpvNames::Vid, "no"}, {MpvNames::Ao, "null"}}, QStringLiteral("[Test Engine] "));
        QVERIFY(engine.isValid());
        QSignalSpy ended(&engine, &MpvEngine::fileEnded);
        engine.command(QVariantList{MpvNames::LoadFile, m_clip});
        QVERIFY(waitUntil([&] { return ended.count() > 0; }, 60000));
        QCOMPARE(ended.first().at(0).toInt(), int(MPV_END_FILE_REASON_EOF));
    }

    void refusedConnectionSurfacesErrorLogAndEnd()
    {
        MpvEngine engine(MpvEngine::headlessOptions(), QStringLiteral("[Test Engine] "));
        // Requested before the file is loaded, so that messages about the failed connection are
        // passed on.
        engine.requestLogMessages("error");
        QStringList errors;
        connect(&engine, &MpvEngine::logMessage, this, [&](const QString &prefix, const QString &level, const QString &text) {
            if (level == "error")
                errors << prefix + ": " + text;
        });
        QSignalSpy ended(&engine, &MpvEngine::fileEnded);
        QSignalSpy replies(&engine, &MpvEngine::commandFinished);
        // The address points at this machine and a port that refuses connections, so the test
        // needs no network and fails quickly.
        const quint64 id = engine.command(
            QVariantList{MpvNames::LoadFile, QStringLiteral("http://127.0.0.1:%1/live.ts").arg(refusedLoopbackPort())});
        QVERIFY(id != 0);
        QVERIFY(waitUntil([&] { return ended.count() > 0; }, 30000));
        QCOMPARE(ended.first().at(0).toInt(), int(MPV_END_FILE_REASON_ERROR));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }, 10000));
        // The wording depends on which layer reports first, so either text is accepted.
        QVERIFY2(errors.join('\n').contains("refused") || errors.join('\n').contains("Failed to open"),
                 qPrintable(errors.join('\n')));
        // The reply to the command and the end of the file are separate events with no fixed
        // order, so each is waited for. The reply must carry the id that command() returned.
        QVERIFY(waitUntil([&] { return replies.count() > 0; }, 10000));
        QCOMPARE(replies.first().at(0).toULongLong(), id);
    }

    // A slot may delete the engine while it is still emitting. The engine must therefore not touch
    // its own members after such an emit, nor go on handling events it had already fetched.
    void engineDeletedFromItsOwnSignal()
    {
        auto *engine = new MpvEngine(MpvEngine::headlessOptions(), QStringLiteral("[Test Engine] "));
        bool deleted = false;
        connect(engine, &MpvEngine::fileLoaded, this, [&] {
            delete engine;
            deleted = true;
        });
        engine->command(QVariantList{MpvNames::LoadFile, m_clip});
        QVERIFY(waitUntil([&] { return deleted; }, 30000));
        // Events queued after deletion must not reach a dead object.
        QTest::qWait(300);
    }

    // Here the name is known and only the value is wrong. It is treated like an unknown name:
    // listed as skipped, with the engine still usable.
    void invalidOptionValueIsSkipped()
    {
        MpvEngine engine(MpvEngine::headlessOptions() + MpvOptions{{MpvNames::NetworkTimeout, "not-a-number"}},
                         QStringLiteral("[Test Engine] "));
        QVERIFY(engine.isValid());
        QVERIFY(engine.skippedOptions().contains("network-timeout"));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestMpvEngine t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_mpv_engine.moc"
