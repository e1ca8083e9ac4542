// The parental settings behind the rail: the menu's category list, the lock dialog (stored
// at each change, in lock order) and the PIN dialog's stored forms and notices.
#include "apps/iptv_player/screens/player/parental_settings_controller.h"
#include "core/ui/snack_bar_service.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QtTest>

using S = IptvPlayerScreenState;

namespace {
// Filled by collect while savePin has it installed as the message handler. The list is shared by
// all data rows of that test, so it is cleared before each capture.
QStringList messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages.append(text);
}

// The marker keeps a missing key apart from an empty stored list: a key that was never written
// comes back as one "<absent>" entry, so it cannot pass for "no locks".
QStringList storedLocks()
{
    return Preferences::instance().getStringList(PreferenceKeys::lockedCategories).value_or(QStringList{"<absent>"});
}

// Same marker for the PIN. savePin depends on it, because a cleared PIN is stored as an empty
// string while an untouched field must leave a missing key missing.
QString storedPin()
{
    return Preferences::instance().getString(PreferenceKeys::parentalPin).value_or(QStringLiteral("<absent>"));
}

// The menu opened from the rail (with the PIN when one is set), then its row.
ParentalSettingsController &openFromRail(S &s, int row, const QString &pin = {})
{
    auto *p = s.railDialogs()->parentalSettings();
    s._railAction(QStringLiteral("sidebar_parental"), false);
    // Without a stored PIN the keypad does not appear and the menu is open already, so the digits
    // and the wait are skipped.
    if (s.parentalGate()->isPinDialogOpen()) {
        for (QChar c : pin)
            s.parentalGate()->pinKeyDigit(c.digitValue());
        // The menu opens some time after the last digit, not inside pinKeyDigit, so the event loop
        // has to run before a row can be chosen.
        waitUntil([p] { return p->isMenuOpen(); }, 5000); // the row below then acts, or not
    }
    // Row 0 leads to the PIN settings and row 1 to the category lock dialog.
    p->chooseMenuRow(row);
    return *p;
}
} // namespace

// Each test builds its own PlayerScreenFixture and drives the controller as a user would, by rail
// action, keypad digits and menu row. The "<absent>" row of savePin comes after rows that store a
// PIN, so it relies on every fixture starting without the preferences of the one before.
class TestPlayerScreenParentalSettings : public QObject
{
    Q_OBJECT

private slots:
    void menuListsEveryCategoryByCodeUnit()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // Nine channels give seven names: the two "Adultos" merge, the missing and the blank
        // category both become "Otros", and the movie's "Cine" counts like a live category.
        f.setChannels({channel("z", "Zeta"), channel("a1", "Adultos"), channel("h", "Inicio"), channel("n", std::nullopt),
                       channel("lower", "a"), channel("acc", "Ágora"), channel("blank", QString()),
                       channel("m", "Cine", IptvChannelModel::kTypeMovies), channel("a2", "Adultos")});
        auto *p = s.railDialogs()->parentalSettings();
        QSignalSpy menu(p, &ParentalSettingsController::menuChanged);
        s._railAction(QStringLiteral("sidebar_parental"), false);
        QVERIFY(p->isMenuOpen());
        // Order by code unit, not by locale: capital ASCII letters come first, then "a" (0x61),
        // then "Á" (0xC1). A locale-aware sort would put "a" and "Ágora" near "Adultos".
        QCOMPARE(p->menuCategories(), (QStringList{"Adultos", "Cine", "Inicio", "Otros", "Zeta", "a", "Ágora"}));

        // The lock dialog leaves out the home category; the sheet closes first.
        p->chooseMenuRow(1);
        QVERIFY(!p->isMenuOpen());
        QVERIFY(p->isCategoriesDialogOpen());
        QStringList rows;
        // Each row is a map with "name" and "locked"; the names keep the menu's order, with
        // "Inicio" taken out.
        for (const QVariant &row : p->categoryRows())
            rows << row.toMap().value("name").toString();
        QCOMPARE(rows, (QStringList{"Adultos", "Cine", "Otros", "Zeta", "a", "Ágora"}));
        p->closeCategoriesDialog();
        QVERIFY(!p->isCategoriesDialogOpen());
    }

    // Two channels without a category share a single "Otros" row, which starts unlocked because
    // nothing is stored.
    void listWithoutCategoriesOffersOtros()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        f.setChannels({channel("one", std::nullopt), channel("two", std::nullopt)});
        auto &p = openFromRail(s, 1);
        QCOMPARE(p.categoryRows().size(), 1);
        QCOMPARE(p.categoryRows().first().toMap().value("name").toString(), QString("Otros"));
        QCOMPARE(p.categoryRows().first().toMap().value("locked").toBool(), false);
    }

    void locksAreStoredInLockOrderAndGateAtOnce()
    {
        PlayerScreenFixture f;
        // A lock whose category is not in this playlist keeps its place.
        f.lock({"Gone"}, pinDigest("1234"));
        auto &s = f.open();
        f.setChannels({channel("Adult", "Adultos"), channel("Kids", "Infantil"), channel("Loose", std::nullopt),
                       channel("Night", "Noche")});
        auto &p = openFromRail(s, 1, "1234");

        // Locked out of alphabetical order on purpose: a store that sorted its entries would put
        // "Adultos" before "Noche" and fail the comparison below.
        p.setCategoryLocked("Noche", true);
        p.setCategoryLocked("Adultos", true);
        p.setCategoryLocked("Otros", true);
        QCOMPARE(storedLocks(), (QStringList{"Gone", "Noche", "Adultos", "Otros"}));
        // Unlocking takes out the one entry and leaves the others in their relative order,
        // including "Gone", which the dialog does not show.
        p.setCategoryLocked("Adultos", false);
        QCOMPARE(storedLocks(), (QStringList{"Gone", "Noche", "Otros"}));
        // The gate's own list is compared as well as the stored one, since a lock has to work at
        // once, without opening the screen again.
        QCOMPARE(s.parentalGate()->lockedCategories(), (QStringList{"Gone", "Noche", "Otros"}));
        // A category the dialog does not show cannot be changed through it.
        p.setCategoryLocked("Inicio", true);
        QCOMPARE(storedLocks(), (QStringList{"Gone", "Noche", "Otros"}));
        // The rows are Adultos, Infantil, Noche, Otros, so index 3 is "Otros". Locking changes the
        // stored order but not the order of the rows.
        QVariantMap otrosRow = p.categoryRows().at(3).toMap();
        QCOMPARE(otrosRow.value("name").toString(), QString("Otros"));
        QVERIFY(otrosRow.value("locked").toBool());
        p.closeCategoriesDialog();

        // The "Otros" lock now gates the uncategorised channel, from the guide and from the list.
        QSignalSpy asked(s.parentalGate(), &ParentalGateController::pinDialogRequested);
        // channels[2] is "Loose", which has no category, so the prompt has to name "Otros" for the
        // lock to match.
        s.liveList()->selectParentalEntry(f.iptv->state().channels[2].toJson().toVariantMap());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.last().at(0).toString(), QString("Otros"));
        // The keypad is closed before the next step, so that choosing the category raises a
        // request of its own and the count goes from 1 to 2.
        s.parentalGate()->pinCancel();
        s.liveList()->chooseCategory("Otros", false);
        QCOMPARE(asked.size(), 2);
        s.parentalGate()->pinCancel();
        // Activation can follow the gate's answer late, so the event loop runs for a moment before
        // the test concludes that a cancelled PIN started no channel.
        QTest::qWait(50);
        QVERIFY(!f.iptv->state().activeChannel);

        // The stored order survives a new screen.
        f.screen.reset();
        auto &again = f.open();
        QCOMPARE(again.parentalGate()->lockedCategories(), (QStringList{"Gone", "Noche", "Otros"}));
    }

    // Each row gives what is stored, the PIN typed at the gate (empty where none is set), the
    // successive texts of the field, and the expected result. "<absent>" means the key is not
    // written beforehand.
    void savePin_data()
    {
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("pin"); // the PIN that opens the settings
        QTest::addColumn<QStringList>("edits"); // none: the field is never touched
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("storedAfter");
        // The stored form of the PIN 1234, written out literally so that the expected values do
        // not come from the function that computes digests.
        const QString digest1234 = "03ac674216f3e15c761ee1a5e255f067953623c8b388b4459e13f978d7c846f4";
        QTest::newRow("untouched keeps a digest") << digest1234 << "1234" << QStringList{} << true << digest1234;
        // Saving an untouched field does not convert the older plain form: "4321" stays as it is
        // rather than becoming a digest.
        QTest::newRow("untouched keeps four digits") << "4321" << "4321" << QStringList{} << true << "4321";
        QTest::newRow("untouched with nothing stored") << "<absent>" << "" << QStringList{} << true << "<absent>";
        // An empty field has two meanings, told apart by whether it was edited. Never touched
        // keeps the stored PIN; typed and then emptied stores an empty string, which removes the
        // protection.
        QTest::newRow("typed then emptied clears") << digest1234 << "1234" << QStringList{"1", "12", "1", ""} << true << "";
        QTest::newRow("blanks only clear") << digest1234 << "1234" << QStringList{"  "} << true << "";
        QTest::newRow("four digits store the digest") << "" << "" << QStringList{"1", "12", "123", "1234"} << true << digest1234;
        QTest::newRow("surrounding blanks are trimmed") << "" << "" << QStringList{" 1234 "} << true << digest1234;
        QTest::newRow("three digits") << digest1234 << "1234" << QStringList{"123"} << false << digest1234;
        QTest::newRow("four letters") << digest1234 << "1234" << QStringList{"abcd"} << false << digest1234;
        // QChar::isDigit accepts these characters too, so a check built on it would let them
        // through. Just the ASCII digits 0 to 9 count.
        QTest::newRow("other scripts' digits") << digest1234 << "1234" << QStringList{"١٢٣٤"} << false << digest1234;
        QTest::newRow("full-width digits") << "" << "" << QStringList{"１２３４"} << false << "";
    }
    void savePin()
    {
        QFETCH(QString, storedBefore);
        QFETCH(QString, pin);
        QFETCH(QStringList, edits);
        QFETCH(bool, saved);
        QFETCH(QString, storedAfter);
        PlayerScreenFixture f;
        if (storedBefore != QLatin1String("<absent>"))
            Preferences::instance().setString(PreferenceKeys::parentalPin, storedBefore);
        auto &s = f.open();
        auto &p = openFromRail(s, 0, pin);
        QVERIFY(p.isPinSettingsOpen());
        // Created after the settings are open, so the single notice counted below is the one
        // raised by saving.
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);

        messages.clear();
        // The handler covers the edits and the save, and the previous one goes back before the
        // checks: a failing QCOMPARE returns at once and would otherwise leave collect installed
        // for the following tests.
        const auto previous = qInstallMessageHandler(collect);
        for (const QString &text : edits)
            p.pinSettingsEdited(text);
        const bool answered = p.savePinSettings();
        qInstallMessageHandler(previous);

        QCOMPARE(answered, saved);
        QCOMPARE(storedPin(), storedAfter);
        // A refused PIN leaves the dialog open, an accepted one closes it; the return value, the
        // stored PIN and the notice must agree with that.
        QCOMPARE(p.isPinSettingsOpen(), !saved);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(SnackBarService::instance()->text(), saved ? QString("PIN guardado con éxito") : QString("El PIN debe tener 4 dígitos"));
        // Neither the PIN nor its digest reaches the log.
        const QString typed = edits.isEmpty() ? QString() : edits.last().trimmed();
        for (const QString &line : messages) {
            // Every string contains the empty string, so the search is skipped when the field was
            // cleared or never edited.
            QVERIFY2(typed.isEmpty() || !line.contains(typed), qPrintable(line));
            QVERIFY2(!line.contains(ParentalSettingsController::pinDigestOf(typed)), qPrintable(line));
        }
        if (!saved) {
            // The dialog keeps the entry as typed: a valid correction then saves.
            p.pinSettingsEdited("0000");
            QVERIFY(p.savePinSettings());
            QCOMPARE(storedPin(), ParentalSettingsController::pinDigestOf("0000"));
        }
    }

    // No PIN is set at first, so the first opening needs no digits. The second has to pass the
    // gate with the PIN just saved, which shows that it takes effect without a new screen.
    void newPinGatesAndReopensEmpty()
    {
        PlayerScreenFixture f;
        f.lock({"Adultos"}, "");
        auto &s = f.open();
        f.setChannels({channel("Adult", "Adultos"), channel("Kids", "Infantil")});
        auto &p = openFromRail(s, 0);
        p.pinSettingsEdited("2468");
        QVERIFY(p.savePinSettings());

        // The field starts untouched again: saving at once keeps the new digest.
        openFromRail(s, 0, "2468");
        QVERIFY(p.savePinSettings());
        QCOMPARE(storedPin(), pinDigest("2468"));

        // Created after the settings were opened, so that request is not counted. Entering the PIN
        // there unlocked no category, and the locked channel still asks.
        QSignalSpy asked(s.parentalGate(), &ParentalGateController::pinDialogRequested);
        s.liveList()->activateShownRow(0);
        QCOMPARE(asked.size(), 1);
        for (int d : {2, 4, 6, 8})
            s.parentalGate()->pinKeyDigit(d);
        // The channel starts some time after the fourth digit, so the check is retried instead of
        // made once.
        QTRY_VERIFY(f.iptv->state().activeChannel.has_value());
    }

    // Both stored forms, the digest and the plain four digits, must close the menu off; an empty
    // string counts as no PIN.
    void menuIsBehindASetPin_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("asks");
        QTest::newRow("no PIN: opens at once") << "" << false;
        QTest::newRow("digest") << pinDigest("1357") << true;
        QTest::newRow("four plain digits") << "1357" << true;
    }
    // Whoever can open the settings can clear the PIN and every lock: with a PIN set, the menu
    // opens only after it (wrong PIN or Back: it stays shut), and each opening asks again.
    void menuIsBehindASetPin()
    {
        QFETCH(QString, stored);
        QFETCH(bool, asks);
        PlayerScreenFixture f;
        f.lock({"Adultos"}, stored);
        auto &s = f.open();
        f.setChannels({channel("Adult", "Adultos"), channel("Kids", "Infantil")});
        auto *p = s.railDialogs()->parentalSettings();
        auto *gate = s.parentalGate();
        s._railAction(QStringLiteral("sidebar_parental"), false);
        QCOMPARE(gate->isPinDialogOpen(), asks);
        QCOMPARE(p->isMenuOpen(), !asks);
        if (!asks)
            return;
        QCOMPARE(gate->pinDialogPrompt(), QString("Introduce el PIN para abrir los ajustes de control parental"));
        // The same keypad serves category locks and the settings. An empty category marks this
        // request as one for the settings.
        QVERIFY(gate->pinDialogCategory().isEmpty());

        // A wrong PIN: the notice, the keypad again, the menu shut.
        for (int d : {2, 4, 6, 8})
            gate->pinKeyDigit(d);
        QCOMPARE(SnackBarService::instance()->text(), QString("PIN Incorrecto"));
        QVERIFY(gate->isPinDialogOpen());
        // Gives a late opening the time to happen; checked straight after the digits, the menu
        // would look shut either way.
        QTest::qWait(20);
        QVERIFY(!p->isMenuOpen());
        // Back: still shut.
        QCOMPARE(s._handleBack(false), S::BackAction::ClosedDialog);
        QTest::qWait(20);
        QVERIFY(!gate->isPinDialogOpen());
        QVERIFY(!p->isMenuOpen());

        // The right PIN opens it; it unlocks no category.
        s._railAction(QStringLiteral("sidebar_parental"), false);
        QVERIFY(gate->isPinDialogOpen());
        for (int d : {1, 3, 5, 7})
            gate->pinKeyDigit(d);
        waitUntil([p] { return p->isMenuOpen(); }, 5000); // the row below then acts, or not
        QVERIFY(!gate->isPinDialogOpen());
        QVERIFY(gate->sessionUnlockedCategories().isEmpty());
        // Closed so that the next rail action starts from a shut menu, and the final isMenuOpen
        // check speaks of that opening alone.
        p->closeMenu();

        // The next opening asks again.
        s._railAction(QStringLiteral("sidebar_parental"), false);
        QVERIFY(gate->isPinDialogOpen());
        QVERIFY(!p->isMenuOpen());
        gate->pinCancel();
    }

    // Disposing closes a menu that is already open, and the later calls must return without
    // opening anything.
    void nothingOpensOnAGoneScreen()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        auto *p = s.railDialogs()->parentalSettings();
        s._railAction(QStringLiteral("sidebar_parental"), false);
        QVERIFY(p->isMenuOpen());
        s.dispose();
        QVERIFY(!p->isMenuOpen());
        p->_showParentalSettingsMenu();
        QVERIFY(!p->isMenuOpen());
        // These two are coroutines: waitFor runs the event loop until each has finished, so the
        // checks below see their final effect.
        QCoro::waitFor(p->_showParentalSettingsDialog());
        QCoro::waitFor(p->_showParentalCategoriesDialog({"Adultos"}));
        QVERIFY(!p->isPinSettingsOpen());
        QVERIFY(!p->isCategoriesDialogOpen());
    }
};

int main(int argc, char **argv)
{
    // Comes before the application object and the tests, so that the preferences they write stay
    // out of the user's own folders.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenParentalSettings t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_parental_settings.moc"
