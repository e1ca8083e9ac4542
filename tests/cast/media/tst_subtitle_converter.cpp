// SubRip recognition and conversion to WebVTT, and timestamp-map removal.
#include "cast/core/subtitle_converter.h"

#include <QtTest>

// Checks three SubtitleConverter functions on literal strings, comparing whole results so that
// line ends count as much as text. Qt Test calls each _data slot first, then runs the slot of the
// same name once per row, so the column names and types declared there must match the QFETCH
// lines.
class TstSubtitleConverter : public QObject
{
    Q_OBJECT
private slots:
    void isSrt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("srt");
        QTest::newRow("cue number then timing") << "1\n00:00:01,500 --> 00:00:03,000\nHi\n" << true;
        QTest::newRow("leading blank lines, CRLF") << "\r\n  12 \r\n00:00:01,500 --> 00:00:03,000\r\n" << true;
        QTest::newRow("WebVTT with digits after") << "WEBVTT\n1\n00:00:01.500 --> 00:00:03.000\n" << false;
        // The digits must stand alone on their line; here more text follows them, so the answer is
        // false although a timing is present.
        QTest::newRow("timing on the number's line") << "1 00:00:01,500 --> 00:00:03,000\nHi\n" << false;
        QTest::newRow("text first") << "Hello\n1\n" << false;
        QTest::newRow("digits without a line end") << "123" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isSrt()
    {
        QFETCH(QString, text);
        QFETCH(bool, srt);
        QCOMPARE(SubtitleConverter::isSrt(text), srt);
    }

    void cueGoldenWithCrlf()
    {
        // The cue numbers 1 and 2 go, but 1999 and 42 stay because they come after a timing line.
        // Only commas in timings become points.
        const QString srt = QStringLiteral("1\r\n00:00:01,500 --> 00:00:03,000\r\nHello, world\r\n1999\r\n\r\n"
                                           "2\r\n00:00:04,000 --> 00:00:05,250\r\n42\r\n");
        QCOMPARE(SubtitleConverter::srtToVtt(srt),
                 QStringLiteral("WEBVTT\n\n00:00:01.500 --> 00:00:03.000\r\nHello, world\r\n1999\r\n\r\n"
                                "00:00:04.000 --> 00:00:05.250\r\n42\r\n\n"));
    }

    void timestampMapRemoved_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("header line") << "WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:900000,LOCAL:00:00:00.000\n\n00:01.000 --> 00:02.000\nA\n"
                                     << "WEBVTT\n\n00:01.000 --> 00:02.000\nA\n";
        QTest::newRow("lower case") << "WEBVTT\nx-timestamp-map=mpegts:0,local:00:00:00.000\nB" << "WEBVTT\nB";
        // With no line feed of its own to remove, the map line leaves the one before it in place.
        QTest::newRow("last line without line feed") << "WEBVTT\nX-TIMESTAMP-MAP=LOCAL:0" << "WEBVTT\n";
        QTest::newRow("none") << "WEBVTT\n\nC\n" << "WEBVTT\n\nC\n";
    }
    void timestampMapRemoved()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SubtitleConverter::stripTimestampMap(text), expected);
    }
};

QTEST_GUILESS_MAIN(TstSubtitleConverter)
#include "tst_subtitle_converter.moc"
