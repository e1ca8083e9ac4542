// The player screen's four-language table and its UI-language notifier.
#include "apps/iptv_player/providers/iptv_locale_notifier.h"
#include "core/preferences.h"
#include "test_helpers.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

// Covers three layers: the static IptvTranslations tables, IptvLocaleNotifier, which picks a
// language and remembers it under "iptv_lang" in Preferences, and the IptvLocale object that QML
// binds to. The tests share the Preferences singleton, which init() points at a fresh file, and
// the QML ones also share IptvLocaleNotifier::instance().
class TstIptvTranslations : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One fixed path for the whole run. Opening it again through resetInstance stands for a
    // restart of the program.
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("prefs.json")); }

private slots:
    // Qt Test calls this before every test function and data row, so no row sees a language stored
    // by an earlier one.
    void init()
    {
        Preferences::instance().flush(); // the last test's changes reach the file before it goes
        // Has to come before resetInstance, or the new store could load the old "iptv_lang". On
        // the first run there is no file yet, and the failed removal is ignored.
        QFile::remove(prefsPath());
        Preferences::resetInstance(prefsPath());
    }

    void everyLanguageHoldsExactlyTheKeys()
    {
        QCOMPARE(IptvTranslations::keys().size(), 26);
        for (const QString &lang : IptvTranslations::languages()) {
            const IptvTranslations::Table &table = IptvTranslations::table(lang);
            // Equal sizes plus a non-empty text for every key mean that a table has neither gaps
            // nor extra keys. A new key therefore needs a text in each language, and the 26 above
            // has to change with it.
            QCOMPARE(table.size(), IptvTranslations::keys().size());
            // value() gives an empty string for a missing key, so one check catches both a missing
            // and an empty text.
            for (const QString &key : IptvTranslations::keys())
                QVERIFY2(!table.value(key).isEmpty(), qPrintable(lang + QLatin1Char(' ') + key));
        }
    }

    void textsPerLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("es rail") << "es" << "sidebar_account" << "Cuenta";
        QTest::newRow("en rail") << "en" << "sidebar_parental" << "Lock";
        QTest::newRow("fr rail") << "fr" << "sidebar_settings" << "Paramètres";
        QTest::newRow("de rail") << "de" << "sidebar_reload" << "Neu laden";
        QTest::newRow("es mode") << "es" << "mode_epg" << "Guía TV";
        QTest::newRow("de mode") << "de" << "mode_recents" << "Verlauf";
        QTest::newRow("fr mode") << "fr" << "mode_channels" << "Chaînes";
        QTest::newRow("en dialog") << "en" << "settings_save_success" << "Recording path saved successfully";
        QTest::newRow("fr dialog") << "fr" << "settings_recording_path" << "Chemin d'Enregistrement (PVR)";
        QTest::newRow("de dialog") << "de" << "settings_invalid_path"
                                   << "Der angegebene manuelle Pfad ist ungültig oder kein zugängliches Verzeichnis.";
        QTest::newRow("es dialog") << "es" << "settings_recording_path_desc"
                                   << "Especifica la carpeta o unidad externa (pendrive) para almacenar las grabaciones.";
        QTest::newRow("de cancel") << "de" << "parental_cancel" << "Abbrechen";
        // Anything but en, fr and de reads the Spanish table.
        QTest::newRow("it reads es") << "it" << "sidebar_exit" << "Salir";
        QTest::newRow("empty reads es") << "" << "mode_movies" << "Películas";
        // The table lookup is case-sensitive: "EN" is not recognised and reads Spanish. Letter
        // case is dealt with earlier, in the notifier's detection, where "DE_de" does give "de".
        QTest::newRow("EN is not en") << "EN" << "sidebar_search" << "Buscar";
        // A key that is not in the table comes back as its own text. The placeholder test relies
        // on this when it passes whole templates as keys.
        QTest::newRow("unknown key") << "en" << "no_such_key" << "no_such_key";
        QTest::newRow("empty key") << "fr" << "" << "";
    }
    void textsPerLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(IptvTranslations::translate(language, key), text);
    }

    void placeholdersAreFilledEverywhere()
    {
        using Args = IptvTranslations::Args;
        // The template is not a table key, so translate takes the string itself as the text and
        // then fills it. Both occurrences of {category} must be replaced, not just the first.
        QCOMPARE(IptvTranslations::translate("es", "{category}: {category}!", Args{{"category", "Cine"}}), "Cine: Cine!");
        // A placeholder without an argument stays visible: {c} is left as it is.
        QCOMPARE(IptvTranslations::translate("es", "{a} {b} {c}", Args{{"a", "1"}, {"b", "2"}}), "1 2 {c}");
        // Arguments apply in order: a value may bring a placeholder that a later argument fills.
        QCOMPARE(IptvTranslations::translate("es", "{a}", Args{{"a", "{b}"}, {"b", "x"}}), "x");
        // The same two arguments the other way round. {b} is looked for first and not found, then
        // {a} becomes "{b}" and nothing is left to fill it. Args must therefore keep the order it
        // was written in; a container sorted by key would give "x" here.
        QCOMPARE(IptvTranslations::translate("es", "{a}", Args{{"b", "x"}, {"a", "{b}"}}), "{b}");
        // A key found in the table is filled too (no placeholder there: unchanged).
        QCOMPARE(IptvTranslations::translate("en", "mode_movies", Args{{"category", "x"}}), "Movies");
    }

    void systemLanguageDetection_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::addColumn<QString>("language");
        QTest::newRow("fr_CA") << "fr_CA" << "fr";
        // The player has four languages only, so Portuguese and Italian systems get Spanish, as
        // does an empty locale name.
        QTest::newRow("pt_BR") << "pt_BR" << "es";
        QTest::newRow("en_US") << "en_US" << "en";
        QTest::newRow("DE_de") << "DE_de" << "de";
        QTest::newRow("it_IT") << "it_IT" << "es";
        QTest::newRow("empty") << "" << "es";
    }
    void systemLanguageDetection()
    {
        QFETCH(QString, localeName);
        QFETCH(QString, language);
        IptvLocaleNotifier notifier([localeName] { return localeName; });
        QCOMPARE(notifier.state(), language);
        QVERIFY(!Preferences::instance().contains("iptv_lang")); // detection stores nothing
    }

    // The stored language comes first, then the system's. Each check builds a new notifier, so the
    // stored value is read afresh each time.
    void storedLanguageWinsAndBadValuesAreKept()
    {
        Preferences::instance().setString("iptv_lang", "de");
        QCOMPARE(IptvLocaleNotifier([] { return QStringLiteral("fr_FR"); }).state(), "de");
        // "it" is a valid string but not one of the player's four languages. The system's "fr" is
        // used, and the stored "it" must survive, since reading is not allowed to overwrite it.
        Preferences::instance().setString("iptv_lang", "it");
        QCOMPARE(IptvLocaleNotifier([] { return QStringLiteral("fr_FR"); }).state(), "fr");
        QCOMPARE(Preferences::instance().getString("iptv_lang"), std::optional<QString>("it"));
        Preferences::instance().setInt("iptv_lang", 3); // wrong type: ignored as well
        QCOMPARE(IptvLocaleNotifier([] { return QStringLiteral("en_GB"); }).state(), "en");
    }

    void setLanguageSwitchesAtOnceAndSurvivesRestart()
    {
        IptvLocaleNotifier notifier([] { return QStringLiteral("pt_BR"); });
        QCOMPARE(notifier.state(), "es");
        QCOMPARE(notifier.tr("sidebar_exit"), "Salir");
        QSignalSpy changed(&notifier, &IptvLocaleNotifier::stateChanged);

        // An unsupported language is ignored as a whole: the state stays, no signal is sent and
        // nothing is stored.
        notifier.setLanguage("it");
        QCOMPARE(notifier.state(), "es");
        QCOMPARE(changed.count(), 0);
        QVERIFY(!Preferences::instance().contains("iptv_lang"));

        notifier.setLanguage("de");
        QCOMPARE(notifier.state(), "de");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier.tr("sidebar_exit"), "Verlassen");
        QCOMPARE(notifier.tr("mode_channels"), "Sender");

        // A new process reads the file again.
        Preferences::resetInstance(prefsPath());
        // The system language pt_BR alone would give "es", so "de" can only come from the file.
        // The test never calls flush itself: the value has to be written by setLanguage or when
        // the store is replaced.
        QCOMPARE(IptvLocaleNotifier([] { return QStringLiteral("pt_BR"); }).state(), "de");
    }

    void failedWriteKeepsTheLanguageForThisRun()
    {
        // The store's folder is a file: nothing can be written there.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // "blocker" is a plain file, so no prefs.json can be created beneath it. The failed write
        // must not stop the switch: state and texts change as usual. The next init() points the
        // store back at the usual file.
        Preferences::resetInstance(blocker + QStringLiteral("/prefs.json"));
        IptvLocaleNotifier notifier([] { return QStringLiteral("es_ES"); });
        notifier.setLanguage("fr");
        QCOMPARE(notifier.state(), "fr");
        QCOMPARE(notifier.tr("sidebar_language"), "Langue");
    }

    void qmlCallsTrWithAndWithoutArguments()
    {
        // The shared notifier outlives single tests and init() only replaces the store, so the
        // starting language is set explicitly here.
        IptvLocaleNotifier::instance().setLanguage("en");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The bindings cover a plain key, a template whose number 3 must turn into text, and an
        // unknown key that comes back unchanged.
        component.setData("import QtQml\nimport Viremo\nQtObject {"
                          " property string lang: IptvLocale.language\n"
                          " property string label: IptvLocale.tr('sidebar_playlists')\n"
                          " property string filled: IptvLocale.tr('{category} / {category} / {n}', {category: 'Cine', n: 3})\n"
                          " property string missing: IptvLocale.tr('nope')\n"
                          "}",
                          QUrl());
        std::unique_ptr<QObject> obj(component.create());
        QVERIFY2(obj, qPrintable(component.errorString()));
        QCOMPARE(obj->property("lang").toString(), "en");
        QCOMPARE(obj->property("label").toString(), "Playlists");
        QCOMPARE(obj->property("filled").toString(), "Cine / Cine / 3");
        QCOMPARE(obj->property("missing").toString(), "nope");
        IptvLocaleNotifier::instance().setLanguage("fr");
        // The object is not created again: its binding has to pick up the new language by itself.
        QCOMPARE(obj->property("lang").toString(), "fr");
    }

    // A text bound to tr() follows a language change at once, whether the binding calls it
    // directly or through a view's own helper, and in every engine that shows it.
    void bindingsThatCallTrFollowTheLanguage()
    {
        // Starts in Spanish so that the first case, English, is a real change. The cases then run
        // en, de, es, and every step switches the language.
        IptvLocaleNotifier::instance().setLanguage("es");
        // The helper hides the tr() call from the binding that uses it, and {x: 1} takes the path
        // with arguments although the text has no such placeholder. All three bindings must still
        // be evaluated again on a change.
        const QByteArray qml = "import QtQml\nimport Viremo\nQtObject {"
                               " function helper(key: string): string { return IptvLocale.tr(key) }\n"
                               " property string direct: IptvLocale.tr('settings_title')\n"
                               " property string viaHelper: helper('parental_cancel')\n"
                               " property string withArgs: IptvLocale.tr('settings_save_btn', {x: 1})\n"
                               "}";
        // The engines are declared before the objects and so are destroyed after them.
        QQmlEngine first, second;
        std::vector<std::unique_ptr<QObject>> objects;
        for (QQmlEngine *engine : {&first, &second}) {
            QQmlComponent component(engine);
            component.setData(qml, QUrl());
            objects.emplace_back(component.create());
            QVERIFY2(objects.back(), qPrintable(component.errorString()));
        }
        const struct { const char *lang, *title, *cancel, *save; } cases[] = {
            {"en", "General Settings", "Cancel", "Save Changes"},
            {"de", "Allgemeine Einstellungen", "Abbrechen", "Änderungen speichern"},
            {"es", "Configuración General", "Cancelar", "Guardar Cambios"},
        };
        for (const auto &c : cases) {
            IptvLocaleNotifier::instance().setLanguage(QString::fromLatin1(c.lang));
            // No event loop runs between setLanguage and these reads, so the bindings in both
            // engines must be updated by the time setLanguage returns.
            for (const auto &obj : objects) {
                QCOMPARE(obj->property("direct").toString(), QString::fromUtf8(c.title));
                QCOMPARE(obj->property("viaHelper").toString(), QString::fromUtf8(c.cancel));
                QCOMPARE(obj->property("withArgs").toString(), QString::fromUtf8(c.save));
            }
        }
    }
};

// isolateUserDirs() comes first, before the application object and any use of the Preferences
// singleton, whose first flush happens in init() before the store is moved to the temporary
// folder.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstIptvTranslations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_iptv_translations.moc"
