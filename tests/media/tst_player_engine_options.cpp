// The options every libmpv player is created with: what each one is for, and which
// addresses may reach this machine's files. Pure data, no player is started.
#include "media/iptv_player_engine_options.h"
#include "media/mpv/mpv_engine.h"
#include "providers/audio/mpv_audio_player.h"
#include "test_helpers.h"

#include <QtTest/QtTest>

// Both tests read option lists built by static functions. The first looks at how the address
// shapes them, the second requires a written reason for each entry.
class TestPlayerEngineOptions : public QObject
{
    Q_OBJECT
private slots:
    void demuxerOptionsAllowLocalFilesOnlyForLocalAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("http") << "http://h/live.m3u8" << false;
        QTest::newRow("https") << "https://h/live.m3u8" << false;
        // Locality depends on the form of the address: a plain path or a file URL is local, any
        // other scheme listed here is not.
        QTest::newRow("udp") << "udp://239.0.0.1:1234" << false;
        QTest::newRow("path") << "/home/u/film.mkv" << true;
        QTest::newRow("file url") << "file:///home/u/list.m3u8" << true;
    }
    void demuxerOptionsAllowLocalFilesOnlyForLocalAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        const QByteArray o = IptvPlayerEngineOptions::demuxerOptions(url);
        QVERIFY(o.startsWith("seg_max_retry=5,strict=experimental,"));
        // Searches the whole string, so a new demuxer option with "file" anywhere in its text
        // would make the network rows fail.
        QCOMPARE(o.contains("file"), local);
        QCOMPARE(o.contains("allowed_extensions=ALL"), local);
        // The closing bracket is part of the check: these three end the protocol list for both
        // kinds of address, so "file" can only stand before them.
        QVERIFY(o.contains("http,https,crypto]"));
        // Stays false when the option is missing, so "ytdl" must be present and set to "no".
        bool ytdlOff = false;
        for (const MpvOption &opt : IptvPlayerEngineOptions::forStream(url, "null", "null"))
            if (opt.name == "ytdl")
                ytdlOff = opt.value == "no";
        QVERIFY(ytdlOff);
    }

    // Every option we hand libmpv says why it is set.
    void everyOptionCarriesItsReason_data()
    {
        QTest::addColumn<MpvOptions>("options");
        QTest::newRow("network video") << IptvPlayerEngineOptions::forStream("http://h/live.m3u8", "libmpv", "null");
        QTest::newRow("local video") << IptvPlayerEngineOptions::forStream("/home/u/film.mkv", "null", "");
        QTest::newRow("headless") << MpvEngine::headlessOptions();
        QTest::newRow("audio only") << MpvAudioPlayer::audioOnlyOptions("null", true);
    }
    void everyOptionCarriesItsReason()
    {
        QFETCH(MpvOptions, options);
        QVERIFY(!options.isEmpty());
        // The null check comes before qstrlen, and a reason needs at least 11 characters. On
        // failure the option's name is printed.
        for (const MpvOption &o : options)
            QVERIFY2(o.reason && qstrlen(o.reason) > 10, o.name.constData());
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestPlayerEngineOptions t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_player_engine_options.moc"
