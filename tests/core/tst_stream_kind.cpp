// The one address rule: on-demand, live or another stream, local files, and which addresses may
// reach a player.
#include "core/stream_kind.h"

#include <QtTest>

Q_DECLARE_METATYPE(StreamKind)

class TestStreamKind : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("type");
        QTest::addColumn<StreamKind>("kind");
        const QString live = QStringLiteral("Live TV");
        QTest::newRow("empty") << "" << live << StreamKind::None;
        QTest::newRow("xtream live") << "http://h/live/u/p/1.ts" << "" << StreamKind::Live;
        QTest::newRow("live by type") << "https://h/ch/1" << live << StreamKind::Live;
        QTest::newRow("upper-case live path") << "http://h/LIVE/u/p/1" << "" << StreamKind::Live;
        QTest::newRow("xtream movie") << "http://h/movie/u/p/1.ts" << live << StreamKind::OnDemand;
        QTest::newRow("xtream series") << "http://h/series/u/p/1.ts" << "" << StreamKind::OnDemand;
        QTest::newRow("mp4") << "http://h/a.mp4" << "" << StreamKind::OnDemand;
        QTest::newRow("mkv file") << "/home/u/a.mkv" << "" << StreamKind::OnDemand;
        QTest::newRow("avi") << "http://h/a.avi" << live << StreamKind::OnDemand;
        QTest::newRow("upper-case MKV") << "http://h/a.MKV" << "" << StreamKind::OnDemand;
        QTest::newRow("mkv with Kelvin sign") << QString::fromUtf8("http://h/1.M\u212aV") << "" << StreamKind::OnDemand;
        QTest::newRow("upper-case movie path") << "http://h/MOVIE/1" << "" << StreamKind::OnDemand;
        QTest::newRow("on-demand before live") << "http://h/live/a.mp4" << live << StreamKind::OnDemand;
        QTest::newRow("mp4 before a query") << "http://h/a.mp4?t=1" << "" << StreamKind::Stream;
        QTest::newRow("mp4 before a query, live type") << "http://h/a.mp4?t=1" << live << StreamKind::Live;
        QTest::newRow("live in the query") << "http://h/radio?next=/live/x" << "" << StreamKind::Live;
        QTest::newRow("movie word without slashes") << "http://h/movies" << "" << StreamKind::Stream;
        QTest::newRow("radio") << "https://h/radio/stream" << "Radios" << StreamKind::Stream;
        QTest::newRow("unmarked") << "http://h/ch/1" << "Movies" << StreamKind::Stream;
        QTest::newRow("other scheme") << "rtmp://h/app/1" << "" << StreamKind::Stream;
    }
    void kinds()
    {
        QFETCH(QString, url);
        QFETCH(QString, type);
        QFETCH(StreamKind, kind);
        QCOMPARE(StreamAddress::classify(url, type), kind);
    }

    void playableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("userChosen");
        QTest::addColumn<bool>("playable");
        QTest::newRow("http") << "http://host/live/1.ts" << false << true;
        QTest::newRow("https") << "HTTPS://host/live/1.m3u8?token=x" << false << true;
        QTest::newRow("rtmp") << "rtmp://host/app/stream" << false << true;
        QTest::newRow("rtmps") << "rtmps://host/app/stream" << false << true;
        QTest::newRow("rtsp") << "rtsp://cam/stream" << false << true;
        QTest::newRow("udp") << "udp://@239.0.0.1:1234" << false << true;
        QTest::newRow("rtp") << "rtp://239.0.0.1:5004" << false << true;
        QTest::newRow("file in a list") << "file:///etc/passwd" << false << false;
        QTest::newRow("path in a list") << "/dev/video0" << false << false;
        QTest::newRow("file chosen") << "file:///home/u/rec.ts" << true << true;
        QTest::newRow("path chosen") << "/home/u/rec.ts" << true << true;
        QTest::newRow("device scheme") << "av://v4l2:/dev/video0" << false << false;
        QTest::newRow("device scheme chosen") << "av://v4l2:/dev/video0" << true << false;
        QTest::newRow("ytdl") << "ytdl://something" << false << false;
        QTest::newRow("data") << "data:text/plain,x" << false << false;
        QTest::newRow("relative") << "movie.mp4" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void playableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, userChosen);
        QFETCH(bool, playable);
        QCOMPARE(StreamAddress::isPlayable(address, userChosen), playable);
    }

    void hints_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // the hints that hold: r(adio) s(eries) m(ovie) l(ive)
        QTest::newRow("none") << "http://h/1" << "";
        QTest::newRow("mp3") << "http://h/a.MP3" << "r";
        QTest::newRow("aac") << "http://h/a.aac" << "r";
        QTest::newRow("radio path") << "http://h/Radio5" << "r";
        QTest::newRow("radio and series") << "http://h/radio/series/" << "rs";
        QTest::newRow("series and movie") << "http://h/series/1.mkv" << "sm";
        QTest::newRow("live and movie") << "http://h/live/1.avi" << "ml";
        QTest::newRow("mp4 in the middle") << "http://h/1.mp4?x" << "";
        QTest::newRow("slash at the end") << "http://h/" << "";
        QTest::newRow("short") << "/" << "";
    }
    void hints()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const QByteArray u = url.toUtf8();
        const StreamAddressHints h = StreamAddress::hints(u.cbegin(), u.cend());
        QString got;
        if (h.radio)
            got += 'r';
        if (h.series)
            got += 's';
        if (h.movie)
            got += 'm';
        if (h.live)
            got += 'l';
        QCOMPARE(got, expected);
    }

    void localAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::newRow("path") << "/home/u/film.mkv" << true;
        QTest::newRow("file url") << "file:///home/u/list.m3u8" << true;
        QTest::newRow("upper-case file url") << "FILE:///home/u/a.ts" << true;
        QTest::newRow("http") << "http://h/live.m3u8" << false;
        QTest::newRow("udp") << "udp://239.0.0.1:1234" << false;
        QTest::newRow("relative") << "film.mkv" << false;
        QTest::newRow("empty") << "" << false;
    }
    void localAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QCOMPARE(StreamAddress::isLocal(url), local);
    }
};

QTEST_GUILESS_MAIN(TestStreamKind)
#include "tst_stream_kind.moc"
