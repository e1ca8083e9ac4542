// The rail's settings, language and device dialogs, with the user's folders in a
// temporary home: the recordings folder (chosen through the file picker) checked and
// stored, the language switch, and the device dialog's upload link (the key reaches the
// browser only).
#include "apps/iptv_player/providers/iptv_locale_notifier.h"
#include "apps/iptv_player/services/iptv_recorder.h"
#include "core/platform/file_picker.h"
#include "core/platform/url_launcher.h"
#include "core/ui/snack_bar_service.h"
#include "player_screen_fixture.h"
#include "test_helpers.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtTest>

using S = IptvPlayerScreenState;

namespace {
// Log lines caught while openUploadLink runs; cleared just before, so that text from opening the
// screen does not count.
QStringList messages;
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    messages.append(text);
}

// Returned as an optional so that a key never stored differs from a stored empty string: nullopt
// does not compare equal to QString(), which the default folder test relies on.
std::optional<QString> storedFolder()
{
    return Preferences::instance().getString(RailDialogsController::kRecordingsPathKey);
}
} // namespace

class TestPlayerScreenRailDialogs : public QObject
{
    Q_OBJECT

    // Opens the settings dialog from the rail and waits for it.
    RailDialogsController &openSettings(S &s)
    {
        s._railAction(QStringLiteral("sidebar_settings"), false);
        // On failure QTRY_VERIFY runs a plain return, which a function returning a reference
        // cannot contain. The void lambda, called on the spot, takes that return; the failure is
        // recorded and the caller carries on.
        [&] { QTRY_VERIFY(s.railDialogs()->isSettingsOpen()); }();
        return *s.railDialogs();
    }

private slots:
    // Runs before each test and each data row. The language belongs to the whole process and the
    // language test leaves it at "de", while other tests compare Spanish texts.
    void init()
    {
        iptvLocaleProvider().setLanguage("es");
    }

    void defaultFolderStoresEmptyWithoutProbe()
    {
        PlayerScreenFixture f;
        // Stored before the screen opens, so the dialog starts with a chosen folder that the
        // default button then has to drop.
        Preferences::instance().setString(RailDialogsController::kRecordingsPathKey, f.dir.filePath("old"));
        auto &s = f.open();
        auto &d = openSettings(s);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Guards the test itself: the documents folder has to lie under the home set for the run,
        // or the paths below would point elsewhere.
        QVERIFY(documents.startsWith(qEnvironmentVariable("HOME")));
        QCOMPARE(d.settingsDefaultFolder(), documents + "/iptv_recordings");
        QCOMPARE(d.settingsChosenFolder(), f.dir.filePath("old"));

        d.settingsUseDefaultFolder();
        QSignalSpy notices(SnackBarService::instance(), &SnackBarService::changed);
        QVERIFY(d.saveSettings());
        // The default is stored as an empty string and not as its full path; the recorder turns
        // the empty value back into the default folder, as checked at the end.
        QCOMPARE(storedFolder(), QString());
        QVERIFY(!d.isSettingsOpen());
        QCOMPARE(notices.size(), 1);
        QCOMPARE(SnackBarService::instance()->text(), QString("Ruta de grabación guardada con éxito"));
        QCOMPARE(SnackBarService::instance()->color(), SnackBarService::kOrangeRed);
        // No probe: no probe file in the default folder (the recordings list may have made the folder).
        QVERIFY(!QFileInfo::exists(d.settingsDefaultFolder() + "/.pvr_write_test"));
        // The recorder now uses the default folder.
        IptvRecorder recorder;
        QCOMPARE(recorder.recordingsFolder(), documents + "/iptv_recordings");
    }

    void newNestedFolderIsMadeAndLeftClean()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        auto &d = openSettings(s);
        QCOMPARE(d.settingsChosenFolder(), QString());
        // None of the three levels "usb", "pvr" and "new" exists yet, so saving has to create the
        // whole path.
        const QString folder = f.dir.filePath("usb/pvr/new");
        // "Elegir carpeta" asks the app's file picker for a folder; its answer is the choice.
        QList<FilePicker::Kind> asked;
        // The script below captures this by reference, so changing it later changes the next
        // answer: once cleared, the picker returns an empty path, which stands for a cancelled
        // choice.
        QString answer = folder;
        FilePicker::instance()->setScriptForTesting([&](int request, FilePicker::Kind kind) {
            asked << kind;
            FilePicker::instance()->choosePath(request, answer);
        });
        // The script refers to local variables of this test and the picker is a singleton. A
        // failed check returns early, so the guard takes the script out on every way out, before
        // those variables are gone.
        auto noScript = qScopeGuard([] { FilePicker::instance()->setScriptForTesting({}); });
        d.chooseSettingsFolder();
        QTRY_COMPARE(d.settingsChosenFolder(), folder);
        QCOMPARE(asked, QList<FilePicker::Kind>{FilePicker::Folder});
        // A cancelled picker changes nothing.
        answer.clear();
        d.chooseSettingsFolder();
        // The chosen folder is not meant to change here, so the second request is the thing to
        // wait for.
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(d.settingsChosenFolder(), folder);
        // An empty URL handed in directly counts as no choice too, like the cancelled picker.
        d.settingsFolderChosen(QUrl());
        QCOMPARE(d.settingsChosenFolder(), folder);
        QVERIFY(d.saveSettings());
        QCOMPARE(storedFolder(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        // Hidden entries are listed as well, because the name of the probe file,
        // ".pvr_write_test", starts with a dot and a plain listing would miss it on Unix.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        IptvRecorder recorder;
        QCOMPARE(recorder.recordingsFolder(), folder);

        // The next opening starts from the stored folder.
        openSettings(s);
        QCOMPARE(d.settingsChosenFolder(), folder);
    }

    // No folder can be made below a regular file, nor in its place. The "~" of the last row is a
    // mark for the test and is cut off before use.
    void unusableFolderKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("relative"); // under the fixture's folder; "~" marks a relative path
        QTest::newRow("under a regular file") << "plain.txt/sub";
        QTest::newRow("the regular file itself") << "plain.txt";
        QTest::newRow("relative path") << "~relative/pvr";
    }
    void unusableFolderKeepsTheDialogOpen()
    {
        QFETCH(QString, relative);
        PlayerScreenFixture f;
        QFile plain(f.dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("x");
        plain.close();
        // A valid folder is stored first, so that a refused save can be seen to leave it in place.
        Preferences::instance().setString(RailDialogsController::kRecordingsPathKey, f.dir.filePath("kept"));
        auto &s = f.open();
        auto &d = openSettings(s);
        // "~relative/pvr" becomes "relative/pvr" and is passed as a URL without the file scheme;
        // the other rows become absolute paths under the fixture's folder.
        const QString folder = relative.startsWith('~') ? relative.mid(1) : f.dir.filePath(relative);
        d.settingsFolderChosen(relative.startsWith('~') ? QUrl(folder) : QUrl::fromLocalFile(folder));
        QVERIFY(!d.saveSettings());
        QVERIFY(d.isSettingsOpen());
        QCOMPARE(d.settingsError(), iptvLocaleProvider().tr("settings_invalid_path"));
        QCOMPARE(storedFolder(), f.dir.filePath("kept"));
        // A relative path would be created under the working directory, so its first part is
        // looked for there.
        QVERIFY(!QFileInfo::exists("relative"));
        // Another choice clears the error and saves.
        d.settingsFolderChosen(QUrl::fromLocalFile(f.dir.filePath("good")));
        QVERIFY(d.settingsError().isEmpty());
        QVERIFY(d.saveSettings());
        QCOMPARE(storedFolder(), f.dir.filePath("good"));
    }

    void languageSwitchesEvenToTheCurrentOne()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        auto &d = *s.railDialogs();
        // With the key removed, finding "es" after the choice proves that picking the language
        // already in use still writes it.
        Preferences::instance().remove("iptv_lang");
        s._railAction(QStringLiteral("sidebar_language"), false);
        QVERIFY(d.isLanguageOpen());
        QStringList codes, labels;
        QString current;
        // Each option is a map with "code", "label" and "current"; the order of the codes is fixed
        // and later steps index into it.
        for (const QVariant &v : d.languageOptions()) {
            const QVariantMap row = v.toMap();
            codes << row.value("code").toString();
            labels << row.value("label").toString();
            if (row.value("current").toBool())
                current = row.value("code").toString();
        }
        QCOMPARE(codes, (QStringList{"es", "en", "fr", "de"}));
        QCOMPARE(labels, (QStringList{"Español", "English", "Français", "Deutsch"}));
        QCOMPARE(current, QString("es"));

        d.chooseLanguage("es");
        QVERIFY(!d.isLanguageOpen());
        QCOMPARE(Preferences::instance().getString("iptv_lang"), QString("es"));

        s._railAction(QStringLiteral("sidebar_language"), false);
        d.chooseLanguage("de");
        QCOMPARE(iptvLocaleProvider().state(), QString("de"));
        // Asks for a text through the screen, to show that the translations changed along with the
        // stored code.
        QVERIFY(s._tr("settings_save_btn") != QLatin1String("Guardar Cambios"));
        s._railAction(QStringLiteral("sidebar_language"), false);
        // Index 3 is "de" in the list above. The dialog marks the new language when opened again,
        // and closing it without a choice changes nothing.
        QCOMPARE(d.languageOptions().at(3).toMap().value("current").toBool(), true);
        d.closeLanguageDialog();
        QCOMPARE(iptvLocaleProvider().state(), QString("de"));
    }

    void deviceLinkKeepsTheKeyOutOfTheLog_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no key, browser opens") << QString() << true;
        // The key holds "/" and "+", which have to be percent-encoded. A bare "+" in a query is
        // often read as a space, so the key would arrive changed.
        QTest::newRow("key, browser fails") << QString("S3cr3t/K+y") << false;
    }
    void deviceLinkKeepsTheKeyOutOfTheLog()
    {
        QFETCH(QString, key);
        QFETCH(bool, opens);
        PlayerScreenFixture f;
        // Works on a copy of the current state, so that publishing it changes the two device
        // fields and leaves the rest as the fixture set it.
        IptvState st = f.iptv->state();
        st.deviceId = "AA:BB:CC:DD:EE:FF";
        st.deviceKey = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
        f.iptv->publishForTesting(st);
        auto &s = f.open();
        auto &d = *s.railDialogs();
        s._railAction(QStringLiteral("sidebar_account"), false);
        QVERIFY(d.isProfileOpen());
        QCOMPARE(d.profileDeviceId(), QString("AA:BB:CC:DD:EE:FF"));
        // A missing key is shown as "---", but that placeholder must not get into the link, where
        // the value stays empty.
        QCOMPARE(d.profileKeyText(), key.isEmpty() ? QString("---") : key);
        QCOMPARE(d.profileLinkText(), QString("http://127.0.0.1:9/upload"));

        QList<QUrl> opened;
        // Stands in for the browser: it records the URL and returns the row's result. It captures
        // local variables, so it is removed right after the call, before a failing check can
        // return.
        UrlLauncher::instance()->setOpenerForTesting([&](const QUrl &url) {
            opened << url;
            qWarning() << "opening failed"; // a failing opener that talks, as a platform one may
            return opens;
        });
        messages.clear();
        const auto previous = qInstallMessageHandler(collect);
        d.openUploadLink();
        qInstallMessageHandler(previous);
        UrlLauncher::instance()->setOpenerForTesting(nullptr);

        QCOMPARE(opened.size(), 1);
        // FullyEncoded keeps the percent signs as sent, for the checks on the literal address; the
        // query checks decode the same URL to compare the real values.
        const QString address = opened.first().toString(QUrl::FullyEncoded);
        QVERIFY2(address.startsWith("http://127.0.0.1:9/upload?mac="), qPrintable(address));
        const QUrlQuery query(opened.first());
        QCOMPARE(query.queryItemValue("mac", QUrl::FullyDecoded), QString("AA:BB:CC:DD:EE:FF"));
        QCOMPARE(query.queryItemValue("key", QUrl::FullyDecoded), key);
        if (key.isEmpty())
            QVERIFY2(address.endsWith("&key="), qPrintable(address));
        else
            QVERIFY2(address.endsWith("&key=S3cr3t%2FK%2By"), qPrintable(address));
        for (const QString &line : messages)
            QVERIFY2(key.isEmpty() || (!line.contains(key) && !line.contains("S3cr3t")), qPrintable(line));
        // The dialog stays open whether or not the opener succeeds.
        QVERIFY(d.isProfileOpen());
    }

    void reloadClosesFirst()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        auto &d = *s.railDialogs();
        s._railAction(QStringLiteral("sidebar_account"), false);
        bool closedBeforeReload = false;
        connect(f.iptv.get(), &IptvNotifier::stateChanged, &d, [&] {
            if (!closedBeforeReload)
                closedBeforeReload = !d.isProfileOpen();
        });
        QSignalSpy changed(f.iptv.get(), &IptvNotifier::stateChanged);
        d.reloadFromProfile();
        // Checked without waiting: the dialog must be shut by the time reloadFromProfile returns,
        // while the reload itself reports later through stateChanged.
        QVERIFY(!d.isProfileOpen());
        QTRY_VERIFY(changed.size() > 0);
        QVERIFY(closedBeforeReload);
    }

    void nothingOpensOnAGoneScreen()
    {
        PlayerScreenFixture f;
        auto &s = f.open();
        // dispose ends the screen's life but the fixture still holds the object, so the calls
        // below are valid and must simply open nothing, by way of the rail or directly.
        s.dispose();
        s._railAction(QStringLiteral("sidebar_settings"), false);
        // The settings dialog is a coroutine, so it is run to its end before the check; the
        // language and profile dialogs are called without waiting.
        QCoro::waitFor(s.railDialogs()->_showSettingsDialog());
        s.railDialogs()->_showLanguageSelectionDialog();
        s.railDialogs()->_showProfileDialog();
        QVERIFY(!s.railDialogs()->isSettingsOpen());
        QVERIFY(!s.railDialogs()->isLanguageOpen());
        QVERIFY(!s.railDialogs()->isProfileOpen());
    }
};

int main(int argc, char **argv)
{
    // Has to come first: the tests read HOME, create folders and write preferences, all of which
    // should land in the isolated home.
    isolateUserDirs();
    QGuiApplication app(argc, argv);
    TestPlayerScreenRailDialogs t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_player_screen_rail_dialogs.moc"
