// The parental gate on every way of starting a channel (list rows, the guide, the
// recents) and the PIN dialog's keypad.
#include "apps/iptv_player/screens/shown_channels_model.h"
#include "core/ui/snack_bar_service.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

using S = IptvPlayerScreenState;

namespace {
// The ways a user can start a channel. List and Recents both activate a row of the shown model and
// differ in the mode the screen is in; Guide hands over the entry itself.
enum class Path { List, Guide, Recents };

// Starts `c` the way a user would on that path; the screen must already show it there.
void start(PlayerScreenFixture &f, Path path, const IptvChannelModel &c)
{
    auto &s = *f.screen;
    switch (path) {
    case Path::List:
    case Path::Recents: {
        // The shown model holds only the rows of the current mode and category, so its row numbers
        // differ from the positions in the full channel list. The stream address identifies the
        // entry instead.
        auto *model = s.liveList()->shownModel();
        for (int row = 0; row < model->count(); ++row) {
            if (model->at(row).streamUrl == c.streamUrl) {
                s.liveList()->activateShownRow(row);
                return;
            }
        }
        // Records the failure and returns from this helper, so a test that asks for an entry its
        // path does not show is reported here.
        QFAIL("entry not shown");
        break;
    }
    case Path::Guide:
        // The entry travels as a variant map made from its JSON, so the gate has to work from the
        // category in that map and not from a row.
        s.liveList()->selectParentalEntry(c.toJson().toVariantMap());
        break;
    }
}

// Empty while no channel is active, which is how the tests check that a refused or waiting start
// really started nothing.
QString activeUrl(PlayerScreenFixture &f)
{
    return f.iptv->state().activeChannel ? f.iptv->state().activeChannel->streamUrl : QString();
}
} // namespace
Q_DECLARE_METATYPE(Path)

class TestPlayerScreenParental : public QObject
{
    Q_OBJECT

    // Adult 1, Adult 2 and Kids live channels; the recents hold the same entries.
    void prepare(PlayerScreenFixture &f, Path path)
    {
        // The tests pick these by position: 0 and 1 share "Adultos", 2 is "Infantil", 3 is "Noche"
        // and 4 has no category at all. Changing the order changes what they test.
        const QList<IptvChannelModel> list{channel("Adult 1", "Adultos"), channel("Adult 2", "Adultos"), channel("Kids", "Infantil"),
                                           channel("Night", "Noche"), channel("Loose", std::nullopt)};
        f.setChannels(list);
        IptvState st = f.iptv->state();
        st.recents = list;
        f.iptv->publishForTesting(st);
        auto &s = *f.screen;
        if (path == Path::Recents)
            s.liveList()->setCurrentMode(S::kModeRecents);
        // Otherwise build's default category, the first one, is in force: "Adultos".
        QCOMPARE(s.liveList()->selectedCategoryText(), path == Path::Recents ? S::kCategoryRecents : QString("Adultos"));
    }

private slots:
    void gateOnEveryPath_data()
    {
        QTest::addColumn<Path>("path");
        QTest::newRow("list") << Path::List;
        QTest::newRow("guide") << Path::Guide;
        QTest::newRow("recents") << Path::Recents;
    }
    // One story played on each path: a locked category asks, a wrong PIN keeps asking, the right
    // one starts the waiting channel and unlocks that category alone, and a cancel refuses. The
    // steps build on each other, since the running count of requests and the active channel carry
    // over from one to the next.
    void gateOnEveryPath()
    {
        QFETCH(Path, path);
        PlayerScreenFixture f;
        // Set before open(), so that the locks are already there when the screen is built.
        f.lock({"Adultos", "Noche"}, pinDigest("1234"));
        auto &s = f.open();
        // The locks are in force from the start: nothing slips past while they load.
        QVERIFY(s.parentalGate()->lockedCategories().contains("Adultos"));
        prepare(f, path);
        const auto &channels = f.iptv->state().channels;
        QSignalSpy asked(s.parentalGate(), &ParentalGateController::pinDialogRequested);

        // A locked category asks; nothing starts meanwhile.
        start(f, path, channels[0]);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().at(0).toString(), QString("Adultos"));
        QVERIFY(s.parentalGate()->isPinDialogOpen());
        QVERIFY(activeUrl(f).isEmpty());

        // A wrong PIN clears the entry, shows the floating red notice for 1 s, and keeps the dialog.
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        // There is no confirm key: the fourth digit triggers the comparison, so 1, 2, 3, 5 is
        // refused on the 5.
        for (int d : {1, 2, 3, 5})
            s.parentalGate()->pinKeyDigit(d);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("PIN Incorrecto"));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kRed);
        QCOMPARE(SnackBarService::instance()->durationMs(), 1000);
        QVERIFY(s.parentalGate()->isPinDialogOpen());
        // The entry has to be empty again, or the four digits of the next attempt would be added
        // to the old ones.
        QCOMPARE(s.parentalGate()->pinDigitCount(), 0);
        QVERIFY(s.parentalGate()->pinErrorVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!s.parentalGate()->pinErrorVisible(), 10000);
        QVERIFY(activeUrl(f).isEmpty());

        // The right PIN starts the channel.
        s.playerArea()->_onPlayerTracksChanged({"es"}, {});
        QCOMPARE(s.playerArea()->audioTracks(), QStringList{"es"});
        for (int d : {1, 2, 3, 4})
            s.parentalGate()->pinKeyDigit(d);
        QVERIFY(!s.parentalGate()->isPinDialogOpen());
        QTRY_COMPARE(activeUrl(f), channels[0].streamUrl); // the waiting start resumes on the event loop
        QVERIFY(s.playerArea()->audioTracks().isEmpty());

        // The same category is open for the rest of the screen's life.
        start(f, path, channels[1]);
        // Still the single request from the first channel: unlocking "Adultos" covers its other
        // entries too. With nothing to wait for, the channel is active as soon as start() returns.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(activeUrl(f), channels[1].streamUrl);

        // Another locked category still asks; Cancel refuses.
        if (path == Path::List)
            s.liveList()->chooseCategory("Noche", false); // asks for the category itself
        else
            start(f, path, channels[3]);
        // The unlock is kept per category, so "Noche" asks although "Adultos" is already open.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.last().at(0).toString(), QString("Noche"));
        s.parentalGate()->pinCancel();
        QVERIFY(!s.parentalGate()->isPinDialogOpen());
        // A permitted start resumes on the event loop, so the loop has to run for a while before
        // an unchanged channel proves that the cancel was respected.
        QTest::qWait(50);
        QCOMPARE(activeUrl(f), channels[1].streamUrl);
        QVERIFY(!s.parentalGate()->sessionUnlockedCategories().contains("Noche"));

        // An open category asks nothing.
        if (path != Path::List) {
            // Left out for the list path, whose model still shows "Adultos", so start() would not
            // find the "Kids" row there.
            start(f, path, channels[2]);
            QCOMPARE(asked.size(), 2);
            QCOMPARE(activeUrl(f), channels[2].streamUrl);
        }
    }

    void lockedWithoutPinOpens()
    {
        PlayerScreenFixture f;
        f.lock({"Adultos"}, "");
        auto &s = f.open();
        prepare(f, Path::List);
        QSignalSpy asked(s.parentalGate(), &ParentalGateController::pinDialogRequested);
        s.liveList()->activateShownRow(0);
        QCOMPARE(asked.size(), 0);
        QCOMPARE(activeUrl(f), f.iptv->state().channels[0].streamUrl);
    }

    // A missing category and an empty one both count as "Otros", so locking that name covers them.
    // Cancelling unlocks nothing, which is why all three attempts ask again.
    void entryWithoutCategoryIsCoveredByOtros()
    {
        PlayerScreenFixture f;
        f.lock({"Otros"}, pinDigest("1234"));
        auto &s = f.open();
        prepare(f, Path::Guide);
        QSignalSpy asked(s.parentalGate(), &ParentalGateController::pinDialogRequested);
        // From the guide: the entry without a category asks under "Otros".
        s.liveList()->selectParentalEntry(f.iptv->state().channels[4].toJson().toVariantMap());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.last().at(0).toString(), QString("Otros"));
        s.parentalGate()->pinCancel();
        QTest::qWait(50);
        QVERIFY(activeUrl(f).isEmpty());
        // Choosing the "Otros" category itself asks.
        s.liveList()->chooseCategory("Otros", true);
        QCOMPARE(asked.size(), 2);
        s.parentalGate()->pinCancel();
        QTest::qWait(50);
        // The refused choice must leave the former selection in place, not just withhold the
        // channels.
        QVERIFY(s.liveList()->selectedCategoryText() != QLatin1String("Otros"));
        // An entry whose category is present but empty is the same as none.
        IptvChannelModel blank = channel("Blank", QString());
        s.liveList()->selectParentalEntry(blank.toJson().toVariantMap());
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.last().at(0).toString(), QString("Otros"));
        for (int d : {1, 2, 3, 4})
            s.parentalGate()->pinKeyDigit(d);
        QTRY_COMPARE(activeUrl(f), blank.streamUrl);
    }

    // The second argument tells a tap from a key. A tap also raises the mobile level from 0 to 1
    // and asks for the drawer to close; a key press only changes the category. No category is
    // locked here, so the choice takes effect at once.
    void categoryChoiceByTapAndByKey()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        prepare(f, Path::List);
        QSignalSpy drawer(&s, &S::closeDrawerRequested);
        s.liveList()->chooseCategory("Infantil", false);
        QCOMPARE(s.liveList()->selectedCategoryText(), QString("Infantil"));
        QCOMPARE(s.mobileVodLevel(), 0);
        QCOMPARE(drawer.size(), 0);
        s.liveList()->chooseCategory("Noche", true);
        QCOMPARE(s.liveList()->selectedCategoryText(), QString("Noche"));
        QCOMPARE(s.mobileVodLevel(), 1);
        QCOMPARE(drawer.size(), 1);
    }

    void keypad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("keys"); // -1 backspace
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("digitsLeft");
        QTest::newRow("digest form") << pinDigest("4321") << QList<int>{4, 3, 2, 1} << true << 0;
        QTest::newRow("plain four digits") << QString("4321") << QList<int>{4, 3, 2, 1} << true << 0;
        // The digest is compared case-sensitively, so the same PIN stored in upper case is
        // refused.
        QTest::newRow("upper-case digest does not match") << pinDigest("4321").toUpper() << QList<int>{4, 3, 2, 1} << false << 0;
        // The first backspace finds nothing to remove. The entry then goes 4, 43, 4, 43, 432, 4321
        // and matches on the last key.
        QTest::newRow("backspace on empty does nothing") << pinDigest("4321") << QList<int>{-1, 4, 3, -1, 3, 2, 1} << true << 0;
        QTest::newRow("three digits wait") << pinDigest("4321") << QList<int>{4, 3, 2} << false << 3;
        // The entry 2222 is compared on its fourth digit, refused and cleared; the fifth key then
        // starts a new entry, which leaves one digit.
        QTest::newRow("five digits: compare at four") << QString("1111") << QList<int>{2, 2, 2, 2, 1} << false << 1;
    }
    void keypad()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, keys);
        QFETCH(bool, allowed);
        QFETCH(int, digitsLeft);
        PlayerScreenFixture f;
        f.lock({"Adultos"}, stored);
        auto &s = f.open();
        prepare(f, Path::List);
        s.liveList()->activateShownRow(0);
        QVERIFY(s.parentalGate()->isPinDialogOpen());
        for (int k : keys) {
            if (k < 0)
                s.parentalGate()->pinKeyBackspace();
            else
                s.parentalGate()->pinKeyDigit(k);
        }
        // The dialog closes as soon as the right digit is pressed, while the channel itself starts
        // a little later and is waited for below.
        QCOMPARE(s.parentalGate()->isPinDialogOpen(), !allowed);
        if (allowed)
            QTRY_VERIFY(!activeUrl(f).isEmpty());
        // In the refused cases this gives a wrong start time to show itself before the check that
        // nothing is playing.
        QTest::qWait(50);
        QCOMPARE(!activeUrl(f).isEmpty(), allowed);
        if (!allowed)
            QCOMPARE(s.parentalGate()->pinDigitCount(), digitsLeft);
    }

    // The stored value may be a digest of the PIN or the PIN itself, and both forms are accepted.
    void pinMatchesTable()
    {
        QVERIFY(ParentalGateController::pinMatches("0000", pinDigest("0000")));
        QVERIFY(ParentalGateController::pinMatches("0000", "0000"));
        QVERIFY(!ParentalGateController::pinMatches("0000", "000"));
        QVERIFY(!ParentalGateController::pinMatches("0000", ""));
        // Two equal strings are not enough: a plain stored PIN counts only when it has four
        // digits, so "000" does not match itself.
        QVERIFY(!ParentalGateController::pinMatches("000", "000"));
        QVERIFY(!ParentalGateController::pinMatches("abcd", "abcd")); // only digits count as a plain PIN
    }
};

int main(int argc, char **argv)
{
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenParental t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_parental.moc"
