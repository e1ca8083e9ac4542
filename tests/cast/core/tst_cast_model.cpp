// The shared casting records: devices, media types, the session state machine,
// the error texts and the ordered JSON they are written with.
#include "cast/core/cast_device.h"
#include "cast/core/cast_exception.h"
#include "cast/core/cast_media.h"
#include "cast/core/cast_session.h"
#include "cast/core/session_state.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

using S = SessionState;

class TestCastModel : public QObject
{
    Q_OBJECT
private slots:
    void transitionTable_data();
    void transitionTable();
    void transitionAnnouncesOnceAndLater();
    void sameStateAddsNoEvent();
    void invalidTransitionFailsAndKeepsState();
    void guardedMoveNeverThrows();
    void errorTexts();
    void deviceEqualityByIdOnly();
    void deviceTextAndJson();
    void mediaTypes();
    void trackJsonOrder();
    void sessionReportsAreDeliveredLater();
};

// The targets tried from each row of the transition table; a state left out here would go untested
// as a target.
static const QList<S> allStates = {S::disconnected, S::connecting, S::connected, S::loading,
                                   S::playing,      S::paused,     S::buffering, S::idle};

// One row per starting state with the targets it may move to, held as ints.
void TestCastModel::transitionTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("allowed");
    auto row = [](S from, QList<S> targets) {
        QList<int> ints;
        for (S t : targets)
            ints << int(t);
        QTest::newRow(qPrintable(sessionStateName(from))) << int(from) << ints;
    };
    // The move to disconnected is in no list, because transitionTable() expects it from every
    // state.
    row(S::disconnected, {S::connecting});
    row(S::connecting, {S::connected});
    row(S::connected, {S::loading});
    row(S::loading, {S::playing, S::buffering, S::paused, S::idle});
    row(S::playing, {S::paused, S::buffering, S::idle, S::loading});
    row(S::paused, {S::playing, S::idle, S::loading});
    row(S::buffering, {S::playing, S::loading, S::paused});
    row(S::idle, {S::loading, S::buffering, S::playing, S::paused});
}

// Checks all 64 pairs, the forbidden ones as well as the allowed. A state is not in its own list,
// so connecting to connecting has to be refused by isAllowed(), although transitionTo() accepts it
// as a move that changes nothing.
void TestCastModel::transitionTable()
{
    QFETCH(int, from);
    QFETCH(QList<int>, allowed);
    for (S to : allStates) {
        const bool expected = to == S::disconnected || allowed.contains(int(to));
        QVERIFY2(SessionStateMachine::isAllowed(S(from), to) == expected,
                 qPrintable(sessionStateText(S(from)) + " -> " + sessionStateText(to)));
    }
}

// Two moves made before the event loop runs must still give two signals, in order.
void TestCastModel::transitionAnnouncesOnceAndLater()
{
    SessionStateMachine machine;
    QSignalSpy spy(&machine, &SessionStateMachine::stateChanged);
    machine.transitionTo(S::connecting);
    QCOMPARE(machine.current(), S::connecting);
    QCOMPARE(spy.count(), 0); // delivered from the event loop, not inside transitionTo
    machine.transitionTo(S::connected);
    QVERIFY(waitUntil([&] { return spy.count() == 2; }));
    // Each signal carries the state of its own move: the first still says connecting, though the
    // machine is already connected when it is delivered.
    QCOMPARE(spy.at(0).at(0).value<SessionState>(), S::connecting);
    QCOMPARE(spy.at(1).at(0).value<SessionState>(), S::connected);
}

// Three calls, one change: a new machine is already disconnected, and the second move to
// connecting repeats the first.
void TestCastModel::sameStateAddsNoEvent()
{
    SessionStateMachine machine;
    QSignalSpy spy(&machine, &SessionStateMachine::stateChanged);
    machine.transitionTo(S::disconnected);
    machine.transitionTo(S::connecting);
    machine.transitionTo(S::connecting);
    QVERIFY(waitUntil([&] { return spy.count() >= 1; }));
    // The wait above ends at the first signal; this gives a surplus one time to arrive and be
    // counted.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 1);
}

// A refused move has to throw a StateError naming both states and leave the machine where it was.
void TestCastModel::invalidTransitionFailsAndKeepsState()
{
    // Each path is legal and its last step is not. The second, for example, reaches buffering
    // through loading and then tries idle, which playing and paused allow but buffering does not.
    const struct { QList<S> path; S target; } cases[] = {
        {{S::connecting}, S::loading},
        {{S::connecting, S::connected, S::loading, S::buffering}, S::idle},
        {{S::connecting, S::connected, S::loading, S::paused}, S::buffering},
        {{S::connecting, S::connected}, S::playing},
    };
    for (const auto &c : cases) {
        // A new machine for each case, since each path starts from disconnected.
        SessionStateMachine machine;
        for (S s : c.path)
            machine.transitionTo(s);
        const S before = machine.current();
        QVERIFY(!machine.canTransitionTo(c.target));
        try {
            machine.transitionTo(c.target);
            QFAIL("transition should fail");
        } catch (const StateError &error) {
            QCOMPARE(error.message(), QStringLiteral("Invalid transition from %1 to %2")
                                          .arg(sessionStateText(before), sessionStateText(c.target)));
            QVERIFY(error.toString().startsWith("Bad state: Invalid transition from SessionState."));
        }
        QCOMPARE(machine.current(), before);
        // A move to disconnected is always allowed.
        machine.transitionTo(S::disconnected);
        QCOMPARE(machine.current(), S::disconnected);
    }
    // The loop builds its expected text with sessionStateText() and would follow a change there;
    // this case pins the full wording as a literal. It also catches the error as EngineError, the
    // base type.
    SessionStateMachine machine;
    machine.transitionTo(S::connecting);
    try {
        machine.transitionTo(S::loading);
        QFAIL("transition should fail");
    } catch (const EngineError &error) {
        QCOMPARE(error.toString(),
                 QStringLiteral("Bad state: Invalid transition from SessionState.connecting to SessionState.loading"));
    }
}

// The non-throwing form reports a refused move by returning false and keeps the state. Repeating
// the current state returns true, as the second move to connecting shows.
void TestCastModel::guardedMoveNeverThrows()
{
    SessionStateMachine machine;
    QVERIFY(!machine.tryTransitionTo(S::playing));
    QCOMPARE(machine.current(), S::disconnected);
    QVERIFY(machine.tryTransitionTo(S::connecting));
    QVERIFY(machine.tryTransitionTo(S::connecting));
    QCOMPARE(machine.current(), S::connecting);
}

// Pins the prefix each kind puts before its message. The pairing and load errors show the prefix
// of CastException, not their own class names, so the text alone cannot tell them apart.
void TestCastModel::errorTexts()
{
    QCOMPARE(CastException("x").toString(), QStringLiteral("CastException: x"));
    QCOMPARE(NeedsPairingException("pair").toString(), QStringLiteral("CastException: pair"));
    QCOMPARE(MediaLoadFailedException("load").toString(), QStringLiteral("CastException: load"));
    QCOMPARE(AirPlayClientException("404").toString(), QStringLiteral("AirPlayClientException: 404"));
    QCOMPARE(StateError("s").toString(), QStringLiteral("Bad state: s"));
    QCOMPARE(TimeoutError("t").toString(), QStringLiteral("TimeoutException: t"));
    // what() has to give the same prefixed text as toString(), not the bare message.
    QCOMPARE(QString::fromUtf8(MediaLoadFailedException("m").what()), QStringLiteral("CastException: m"));
    // The kinds nest as the client expects to catch them.
    try {
        throw MediaLoadFailedException("m");
    } catch (const CastException &e) {
        QCOMPARE(e.message(), QStringLiteral("m"));
    }
    // An AirPlayClientException is an EngineError but not a CastException, so a handler for
    // CastException alone lets it pass.
    bool caughtAsCast = false;
    try {
        throw AirPlayClientException("a");
    } catch (const CastException &) {
        caughtAsCast = true;
    } catch (const EngineError &) {
    }
    QVERIFY(!caughtAsCast);
}

// a and b share the id and differ in everything else; c differs from a in the id alone.
void TestCastModel::deviceEqualityByIdOnly()
{
    const CastDevice a("abc", "Salon", CastProtocol::chromecast, QHostAddress("192.168.1.20"), 8009);
    const CastDevice b("abc", "Other", CastProtocol::airplay, QHostAddress("10.0.0.9"), 7000, {{"k", "v"}});
    const CastDevice c("abd", "Salon", CastProtocol::chromecast, QHostAddress("192.168.1.20"), 8009);
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    QVERIFY(a != c);
    // The set relies on equality and hash agreeing: a and b fall together, which leaves two
    // entries from three devices.
    QSet<CastDevice> set{a, b, c};
    QCOMPARE(set.size(), 2);
}

// The quotes in the name stay as they are in toString() and are escaped in toJson().
void TestCastModel::deviceTextAndJson()
{
    const CastDevice d("id1", "Living \"Room\"", CastProtocol::airplay, QHostAddress("192.168.1.20"), 7000,
                       {{"model", "AppleTV6,2"}, {"fn", "Living"}});
    QCOMPARE(d.toString(), QStringLiteral("CastDevice(Living \"Room\", CastProtocol.airplay, 192.168.1.20:7000)"));
    // The metadata comes out sorted by key: model is given first, yet fn is written first. The
    // comparison is by bytes, so field order and spacing count too.
    const QByteArray expected = R"({"id":"id1","name":"Living \"Room\"","protocol":"airplay",)"
                                R"("address":"192.168.1.20","port":7000,"metadata":{"fn":"Living","model":"AppleTV6,2"}})";
    QCOMPARE(d.toJson(), expected);
    QCOMPARE(castProtocolText(CastProtocol::chromecast), QStringLiteral("CastProtocol.chromecast"));
    QCOMPARE(castProtocolFromName("airplay"), std::optional<CastProtocol>(CastProtocol::airplay));
    // An unknown name gives an empty optional, not a default protocol.
    QVERIFY(!castProtocolFromName("dlna"));
}

// Pins the number, name and content type of each media type, and that its name leads back to the
// same type. Reordering the enum would change the numbers and fail here.
void TestCastModel::mediaTypes()
{
    const struct { CastMediaType type; int index; const char *name; const char *content; } rows[] = {
        {CastMediaType::hls, 0, "hls", "application/x-mpegURL"},
        {CastMediaType::mp4, 1, "mp4", "video/mp4"},
        {CastMediaType::mkv, 2, "mkv", "video/x-matroska"},
        {CastMediaType::mpegTs, 3, "mpegTs", "video/mp2t"},
    };
    for (const auto &r : rows) {
        QCOMPARE(int(r.type), r.index);
        QCOMPARE(castMediaTypeName(r.type), QString(r.name));
        QCOMPARE(castMediaTypeText(r.type), QStringLiteral("CastMediaType.") + r.name);
        QCOMPARE(castMediaContentType(r.type), QString(r.content));
        QCOMPARE(castMediaTypeFromName(r.name), std::optional<CastMediaType>(r.type));
    }
    const CastMedia media("http://h/x.m3u8", CastMediaType::hls);
    QVERIFY(media.headers.isEmpty());
    // With just an address and a type given, the optional fields have to be unset rather than hold
    // empty values.
    QVERIFY(!media.title && !media.imageUrl && !media.startPosition);
    QVERIFY(media.subtitleTracks.isEmpty());
}

void TestCastModel::trackJsonOrder()
{
    CastMediaTrack track{1, "http://h/s.vtt", "Español", "es"};
    const QByteArray expected = R"({"trackId":1,"type":"TEXT","subtype":"SUBTITLES","trackContentId":"http://h/s.vtt",)"
                                R"("trackContentType":"text/vtt","name":"Español","language":"es"})";
    QCOMPARE(track.toJson(), expected);
}

namespace {
// A session whose operations finish at once, so the reporting inherited from CastSession can be
// tested without a device.
class NullSession : public CastSession
{
public:
    using CastSession::CastSession;
    QCoro::Task<void> connect() override { co_return; }
    QCoro::Task<void> loadMedia(CastMedia) override { co_return; }
    QCoro::Task<void> disconnect() override { co_return; }
};
} // namespace

// Position, duration, volume and state reports all have to arrive through the event loop, not
// inside the call that makes them.
void TestCastModel::sessionReportsAreDeliveredLater()
{
    NullSession session(CastDevice("x", "X", CastProtocol::chromecast, QHostAddress("10.0.0.2"), 8009));
    // Each spy is attached before the update it watches.
    QSignalSpy early(&session, &CastSession::positionChanged);
    session.updatePosition(std::chrono::milliseconds(1500));
    QSignalSpy late(&session, &CastSession::durationChanged);
    QSignalSpy volume(&session, &CastSession::volumeChanged);
    QSignalSpy states(&session, &CastSession::stateChanged);
    session.updateDuration(std::chrono::milliseconds(60000));
    session.updateVolume(0.25);
    session.stateMachine().transitionTo(S::connecting);
    QCOMPARE(early.count(), 0);
    // The state change is made last and is the one waited for; the checks below count on the
    // earlier reports having been delivered before it.
    QVERIFY(waitUntil([&] { return states.count() == 1; }));
    QCOMPARE(early.at(0).at(0).toLongLong(), 1500);
    QCOMPARE(late.at(0).at(0).toLongLong(), 60000);
    QCOMPARE(volume.at(0).at(0).toDouble(), 0.25);
    QCOMPARE(session.state(), S::connecting);
}

// The reports under test are delivered by an event loop, so the application object has to exist
// before the tests run.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TestCastModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cast_model.moc"
