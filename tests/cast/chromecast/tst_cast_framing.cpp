// Frame reader, framing out, message builders and report parsers of the Cast V2 channel.
#include "cast/protocols/chromecast/cast_framing.h"
#include "cast/protocols/chromecast/cast_media_channel.h"
#include "cast/protocols/chromecast/cast_receiver_channel.h"
#include "test_helpers.h"

#include <QJsonDocument>
#include <QtTest>

namespace {
// Yields a complete wire frame, meaning the four length bytes followed by the serialized message,
// so the reader tests can cut it at chosen offsets: 0 to 3 are header and 4 onwards is body.
QByteArray frameOf(const QString &ns, const QByteArray &payload, const QString &dest = "receiver-0")
{
    return CastFraming::frameMessage(CastFraming::makeTextMessage(dest, ns, payload));
}
// Text that fails to parse turns into an empty object instead of an error. A typo in a literal
// would therefore look like a missing status, and a check that expects rejection would pass for
// the wrong reason.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name without that suffix.
class TstCastFraming : public QObject
{
    Q_OBJECT
private slots:
    void lengthIsBigEndian()
    {
        QCOMPARE(CastFraming::writeLength(0x01020304), QByteArray("\x01\x02\x03\x04", 4));
        // Four NUL bytes are built by count, because a plain string literal would end at its first
        // NUL.
        QCOMPARE(CastFraming::writeLength(0), QByteArray(4, '\0'));
        const QByteArray frame = frameOf("urn:x", "{}");
        // The uchar casts matter where char is signed: a byte such as 0x80 would otherwise widen
        // to 0xFFFFFF80 and overwrite the higher bytes in the OR.
        const quint32 n = (quint32(uchar(frame[0])) << 24) | (quint32(uchar(frame[1])) << 16)
                          | (quint32(uchar(frame[2])) << 8) | quint32(uchar(frame[3]));
        // The prefix counts the body only, so the frame is four bytes longer than the number it
        // carries.
        QCOMPARE(qsizetype(n) + 4, frame.size());
    }

    void requiredFieldsAreWrittenEvenWhenZero()
    {
        // protocol_version (tag 1) and payload_type (tag 5) hold 0 but must be on the wire.
        const QByteArray frame = frameOf("urn:x", "{}");
        // A protobuf key is the tag shifted left by three plus the wire type, so tag 1 as a varint
        // is 0x08. Skipping the four length bytes shows that this field opens the body.
        QVERIFY(frame.mid(4).startsWith(QByteArray("\x08\x00", 2)));
        // Tag 5 as a varint gives 5 * 8 + 0 = 0x28. It is searched for anywhere because the
        // strings written before it vary in length. The explicit size 2 keeps the trailing NUL in
        // the pattern.
        QVERIFY(frame.contains(QByteArray("\x28\x00", 2)));
        CastMessage decoded;
        QVERIFY(decoded.ParseFromArray(frame.constData() + 4, int(frame.size() - 4)));
        QCOMPARE(QString::fromStdString(decoded.source_id()), QString("sender-0"));
        QCOMPARE(QString::fromStdString(decoded.destination_id()), QString("receiver-0"));
        QCOMPARE(QString::fromStdString(decoded.payload_utf8()), QString("{}"));
        // A text message must leave the binary payload unset, which is different from setting it
        // to empty bytes.
        QVERIFY(!decoded.has_payload_binary());
    }

    void reader_data()
    {
        // One reader receives the chunks in order, and the other columns describe its state after
        // the last one.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expectedPayloads"); // in emission order
        QTest::addColumn<bool>("failed");
        QTest::addColumn<int>("bufferedAfter");

        const QByteArray a = frameOf("urn:a", "{\"n\":1}");
        const QByteArray b = frameOf("urn:b", "{\"n\":2}");
        QTest::newRow("whole frame") << QList<QByteArray>{a} << QStringList{"{\"n\":1}"} << false << 0;
        // The first cut falls inside the header. The second chunk completes it with two bytes and
        // adds eight bytes of body.
        QTest::newRow("split 2, 10, rest")
            << QList<QByteArray>{a.left(2), a.mid(2, 10), a.mid(12)} << QStringList{"{\"n\":1}"} << false << 0;
        QTest::newRow("two frames in one chunk") << QList<QByteArray>{a + b} << QStringList{"{\"n\":1}", "{\"n\":2}"}
                                                 << false << 0;
        // The first chunk ends with the whole header of b plus a single body byte, so the reader
        // must emit a and still hold on to those five bytes.
        QTest::newRow("second frame split across chunks")
            << QList<QByteArray>{a + b.left(5), b.mid(5)} << QStringList{"{\"n\":1}", "{\"n\":2}"} << false << 0;
        // A length of 0 is a complete frame. It must produce one message with an empty payload,
        // hence a list holding one empty string and not an empty list.
        QTest::newRow("zero-length message") << QList<QByteArray>{QByteArray(4, '\0')} << QStringList{""} << false << 0;
        QTest::newRow("truncated header waits") << QList<QByteArray>{QByteArray("\x00\x00", 2)} << QStringList{} << false
                                                << 2;
        // The count of waiting bytes includes the header, so everything received so far is still
        // buffered.
        QTest::newRow("truncated body waits") << QList<QByteArray>{a.left(a.size() - 1)} << QStringList{} << false
                                              << int(a.size() - 1);
        // One above the limit is refused from the header alone, without waiting for a body. Zero
        // bytes stay buffered after a failure.
        QTest::newRow("oversized length fails")
            << QList<QByteArray>{CastFraming::writeLength(CastFraming::kMaxMessageLength + 1)} << QStringList{} << true << 0;
        // Read as a signed 32-bit number this length would be -1 and would pass a simple
        // upper-limit check, so the row pins unsigned handling.
        QTest::newRow("4 GiB length fails") << QList<QByteArray>{QByteArray("\xff\xff\xff\xff", 4)} << QStringList{}
                                            << true << 0;
        // The length is fine here, but each 0xff byte says that another varint byte follows, so
        // the first field key never ends within the three bytes.
        QTest::newRow("undecodable body fails")
            << QList<QByteArray>{CastFraming::writeLength(3) + QByteArray("\xff\xff\xff", 3)} << QStringList{} << true << 0;
        // 0x0a announces a length-delimited field and 0xff begins a length that is cut off. The
        // good frame ahead of it in the same chunk must still be delivered although append reports
        // failure.
        QTest::newRow("frames before a broken one are kept")
            << QList<QByteArray>{a + CastFraming::writeLength(2) + QByteArray("\x0a\xff", 2)} << QStringList{"{\"n\":1}"}
            << true << 0;
        // The second empty chunk arrives with three of the four header bytes pending, so it must
        // neither complete nor reset the header.
        QTest::newRow("empty chunks change nothing")
            << QList<QByteArray>{QByteArray(), a.left(3), QByteArray(), a.mid(3)} << QStringList{"{\"n\":1}"} << false << 0;
    }

    void reader()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, expectedPayloads);
        QFETCH(bool, failed);
        QFETCH(int, bufferedAfter);

        CastFrameReader reader;
        QList<CastMessage> out;
        bool ok = true;
        // The append call stands on the left of && so that it runs for every chunk even after a
        // failure, while ok remembers any earlier false.
        for (const QByteArray &chunk : chunks)
            ok = reader.append(chunk, out) && ok;
        QStringList payloads;
        for (const CastMessage &m : out)
            payloads << QString::fromStdString(m.payload_utf8());
        QCOMPARE(payloads, expectedPayloads);
        QCOMPARE(!ok, failed);
        // The return value of append and the stored failed state have to agree.
        QCOMPARE(reader.failed(), failed);
        if (failed)
            QVERIFY(!reader.errorString().isEmpty());
        QCOMPARE(int(reader.bufferedBytes()), bufferedAfter);
    }

    // Output is checked after each chunk here, whereas the table-driven test looks only at the
    // final result and would miss a message emitted too early.
    void frameIsEmittedOnlyWithItsLastByte()
    {
        const QByteArray a = frameOf("urn:a", "{\"type\":\"PING\"}");
        CastFrameReader reader;
        QList<CastMessage> out;
        QVERIFY(reader.append(a.left(2), out));
        QVERIFY(out.isEmpty());
        QVERIFY(reader.append(a.mid(2, 10), out));
        QVERIFY(out.isEmpty());
        QVERIFY(reader.append(a.mid(12), out));
        QCOMPARE(out.size(), 1);
        QCOMPARE(QString::fromStdString(out[0].namespace_()), QString("urn:a"));
    }

    // After a bad length the start of the next frame is unknown, so failure is permanent: a valid
    // frame passed in afterwards is refused and adds nothing to the output.
    void failedReaderIgnoresLaterBytes()
    {
        CastFrameReader reader;
        QList<CastMessage> out;
        QVERIFY(!reader.append(QByteArray("\xff\xff\xff\xff", 4), out));
        QVERIFY(!reader.append(frameOf("urn:a", "{}"), out));
        QVERIFY(out.isEmpty());
    }

    // Comparison is byte for byte, so key order and number spelling count. Serializing through
    // QJsonObject would sort the keys and write 0 instead of 0.0. The steps share one media
    // channel and its request ids run from 1 to 4, so adding or moving a call shifts the later
    // expectations.
    void builders()
    {
        CastReceiverChannel receiver;
        CastMediaChannel media;
        QCOMPARE(CastReceiverChannel::buildConnect(), QByteArray(R"({"type":"CONNECT","origin":{}})"));
        QCOMPARE(CastReceiverChannel::buildClose(), QByteArray(R"({"type":"CLOSE"})"));
        QCOMPARE(CastReceiverChannel::buildPing(), QByteArray(R"({"type":"PING"})"));
        QCOMPARE(receiver.buildLaunchWithId("CC1AD845"), QByteArray(R"({"type":"LAUNCH","appId":"CC1AD845","requestId":1})"));
        // Separate counters: the first media request is also 1.
        QCOMPARE(media.buildGetStatus(), QByteArray(R"({"type":"GET_STATUS","requestId":1})"));
        QCOMPARE(media.buildLoad("http://10.0.0.2:4000/stream/abc", "video/mp4", QString("Canal \"1\" ñ")),
                 QByteArray(R"({"type":"LOAD","requestId":2,"media":{"contentId":"http://10.0.0.2:4000/stream/abc",)"
                            R"("contentType":"video/mp4","streamType":"BUFFERED","metadata":{"metadataType":0,)"
                            "\"title\":\"Canal \\\"1\\\" ñ\"}},\"autoplay\":true,\"currentTime\":0.0}"));
        // Reading the last id does not use one up, as the next load carries 3.
        QCOMPARE(media.lastRequestId(), 2);
        // A missing title is written as null and the key stays. Without tracks, however, the
        // "tracks" key is left out entirely.
        QCOMPARE(media.buildLoad("u", "application/x-mpegURL", std::nullopt),
                 QByteArray(R"({"type":"LOAD","requestId":3,"media":{"contentId":"u","contentType":"application/x-mpegURL",)"
                            R"("streamType":"BUFFERED","metadata":{"metadataType":0,"title":null}},"autoplay":true,)"
                            R"("currentTime":0.0})"));
        // Each track supplies only id, address, name and language. The builder adds the type,
        // subtype and text/vtt content type, and keeps the list order.
        const QList<CastMediaTrack> tracks{{1, "http://h/es.vtt", "Español", "es"}, {2, "http://h/en.vtt", "English", "en"}};
        QCOMPARE(media.buildLoad("v", "video/mp4", QString("T"), tracks),
                 QByteArray(R"({"type":"LOAD","requestId":4,"media":{"contentId":"v","contentType":"video/mp4",)"
                            R"("streamType":"BUFFERED","metadata":{"metadataType":0,"title":"T"},"tracks":[)"
                            R"({"trackId":1,"type":"TEXT","subtype":"SUBTITLES","trackContentId":"http://h/es.vtt",)"
                            "\"trackContentType\":\"text/vtt\",\"name\":\"Español\",\"language\":\"es\"},"
                            R"({"trackId":2,"type":"TEXT","subtype":"SUBTITLES","trackContentId":"http://h/en.vtt",)"
                            R"("trackContentType":"text/vtt","name":"English","language":"en"}]},"autoplay":true,)"
                            R"("currentTime":0.0})"));
    }

    // In rows marked unusable the transport id and volume are fillers that are never compared.
    void receiverStatus_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("transportId");
        QTest::addColumn<double>("volume");
        QTest::newRow("full") << QByteArray(R"({"status":{"applications":[{"appId":"CC1AD845","sessionId":"s","transportId":"t"}],"volume":{"level":0.25,"muted":true}}})")
                              << true << "t" << 0.25;
        // With two applications the first one wins, and an absent volume is reported as 1.0, not
        // 0.
        QTest::newRow("volume absent") << QByteArray(R"({"status":{"applications":[{"appId":"A","sessionId":"s","transportId":"t2"},{"appId":"B","sessionId":"x","transportId":"y"}]}})")
                                       << true << "t2" << 1.0;
        QTest::newRow("no status") << QByteArray(R"({"type":"RECEIVER_STATUS"})") << false << "" << 0.0;
        QTest::newRow("no applications") << QByteArray(R"({"status":{"volume":{"level":0.3}}})") << false << "" << 0.0;
        QTest::newRow("empty applications") << QByteArray(R"({"status":{"applications":[]}})") << false << "" << 0.0;
        // A number is not converted to text: the whole status is rejected instead of yielding "5".
        QTest::newRow("transportId not text") << QByteArray(R"({"status":{"applications":[{"appId":"A","sessionId":"s","transportId":5}]}})")
                                              << false << "" << 0.0;
        QTest::newRow("appId missing") << QByteArray(R"({"status":{"applications":[{"sessionId":"s","transportId":"t"}]}})")
                                       << false << "" << 0.0;
        QTest::newRow("applications not a list") << QByteArray(R"({"status":{"applications":{"appId":"A"}}})") << false
                                                 << "" << 0.0;
    }

    void receiverStatus()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, usable);
        QFETCH(QString, transportId);
        QFETCH(double, volume);
        const auto info = CastReceiverChannel::parseReceiverStatus(QJsonDocument::fromJson(payload).object());
        QCOMPARE(info.has_value(), usable);
        // The optional may be read only when it holds a value, so rejected rows stop at the check
        // above.
        if (usable) {
            QCOMPARE(info->transportId, transportId);
            QCOMPARE(info->volumeLevel, volume);
        }
    }

    void mediaStatus()
    {
        // The second entry differs in id and state, which proves that only the first is used.
        // Duration comes from the nested media object and volume from its own.
        auto full = CastMediaChannel::parseMediaStatus(json(R"({"type":"MEDIA_STATUS","status":[{"mediaSessionId":7,"playerState":"IDLE","currentTime":1.5,"media":{"duration":90.25},"volume":{"level":0.4,"muted":true},"idleReason":"ERROR"},{"mediaSessionId":8,"playerState":"PLAYING"}]})"));
        QVERIFY(full);
        QCOMPARE(full->mediaSessionId, 7);
        QCOMPARE(full->playerState, QString("IDLE"));
        QCOMPARE(full->currentTime, 1.5);
        QCOMPARE(full->duration, std::optional<double>(90.25));
        QCOMPARE(full->volumeLevel, 0.4);
        QCOMPARE(full->muted, true);
        QCOMPARE(full->idleReason, std::optional<QString>("ERROR"));

        // Only the session id and player state are given. Position, volume and mute fall back to
        // 0, 1.0 and false, while duration and idle reason stay unset so that callers can tell
        // unknown from zero or empty.
        auto bare = CastMediaChannel::parseMediaStatus(json(R"({"status":[{"mediaSessionId":1,"playerState":"PLAYING"}]})"));
        QVERIFY(bare);
        QCOMPARE(bare->currentTime, 0.0);
        QVERIFY(!bare->duration);
        QCOMPARE(bare->volumeLevel, 1.0);
        QCOMPARE(bare->muted, false);
        QVERIFY(!bare->idleReason);

        // A receiver's texts are cut where they are read.
        const QByteArray huge(100000, 'x');
        // Of 100000 characters the first 4096 are kept. Overlong text is shortened and does not
        // make the status invalid.
        auto longTexts = CastMediaChannel::parseMediaStatus(QJsonDocument::fromJson(
            "{\"status\":[{\"mediaSessionId\":1,\"playerState\":\"" + huge + "\",\"idleReason\":\"" + huge + "\"}]}").object());
        QVERIFY(longTexts);
        QCOMPARE(longTexts->playerState, QString(4096, QLatin1Char('x')));
        QCOMPARE(longTexts->idleReason, std::optional<QString>(QString(4096, QLatin1Char('x'))));
        const auto receiver = CastReceiverChannel::parseReceiverStatus(QJsonDocument::fromJson(
            "{\"status\":{\"applications\":[{\"appId\":\"A\",\"transportId\":\"" + huge + "\",\"sessionId\":\"" + huge + "\"}]}}").object());
        QVERIFY(receiver);
        QCOMPARE(receiver->transportId, QString(4096, QLatin1Char('x')));
        QCOMPARE(receiver->sessionId, QString(4096, QLatin1Char('x')));

        // The rejected cases are an empty list, no list, a missing id, an id given as text, a
        // fractional id that must not be truncated to 1, and a player state that is not text.
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"status":[]})")));
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"type":"MEDIA_STATUS"})")));
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"status":[{"playerState":"PLAYING"}]})")));
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"status":[{"mediaSessionId":"7","playerState":"PLAYING"}]})")));
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"status":[{"mediaSessionId":1.5,"playerState":"PLAYING"}]})")));
        QVERIFY(!CastMediaChannel::parseMediaStatus(json(R"({"status":[{"mediaSessionId":1,"playerState":3}]})")));
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstCastFraming t;
    // qExec returns the number of failed tests, so the process exits with 0 only when all pass.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_cast_framing.moc"
