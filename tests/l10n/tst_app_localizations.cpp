// The six-language loading messages and the application-locale rules.
#include "l10n/app_localizations.h"
#include "providers/locale_provider.h"
#include "test_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>
#include <stdexcept>


// Works from the strict lookup outwards: lookupAppLocalizations accepts the six languages only,
// AppLocalizationsDelegate adds a fallback to German, LocaleProvider chooses between user and
// platform language, and the last test reads the result through QML.
class TstAppLocalizations : public QObject
{
    Q_OBJECT

private slots:
    void everyLanguageHasItsSevenMessages_data()
    {
        // Only the first, fourth and last messages are spelled out per language; the test function
        // checks the other four for being distinct and not shared with another language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("fourth");
        QTest::addColumn<QString>("last");
        QTest::newRow("de") << "de" << "Spiel-Engines werden gestartet..." << "Sichere Verbindung wird hergestellt..."
                            << "Spielfeld wird vorbereitet!";
        QTest::newRow("en") << "en" << "Starting game engines..." << "Establishing secure connection..."
                            << "Preparing the game table!";
        QTest::newRow("es") << "es" << "Iniciando motores de juego..."
                            << "Estableciendo conexión segura con el servidor..." << "¡Preparando la mesa de juego!";
        QTest::newRow("fr") << "fr" << "Démarrage des moteurs de jeu..." << "Établissement d'une connexion sécurisée..."
                            << "Préparation de la table de jeu !";
        QTest::newRow("it") << "it" << "Avvio motori di gioco..." << "Stabilendo connessione sicura..."
                            << "Preparando il tavolo da gioco!";
        QTest::newRow("pt") << "pt" << "Iniciando motores de jogo..." << "Estabelecendo conexão segura com o servidor..."
                            << "Preparando a mesa de jogo!";
    }
    void everyLanguageHasItsSevenMessages()
    {
        QFETCH(QString, language);
        QFETCH(QString, first);
        QFETCH(QString, fourth);
        QFETCH(QString, last);
        // The lookup returns a table whose localeName must equal the code asked for, so a table
        // filed under the wrong language fails here before its texts are compared.
        const AppLocalizations &l = lookupAppLocalizations(language);
        QCOMPARE(l.localeName(), language);
        QCOMPARE(l.loadingMsg1(), first);
        QCOMPARE(l.loadingMsg4(), fourth);
        QCOMPARE(l.loadingMsg7(), last);
        const QStringList all = l.loadingMessages();
        QCOMPARE(all.size(), 7);
        QCOMPARE(all.first(), first);
        QCOMPARE(all.last(), last);
        // Seven different, non-empty texts, none borrowed from another language.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 7);
        // Compares position by position: message 3 is held against message 3 of the other five
        // languages. The same text at two different positions would not be noticed.
        for (const QString &other : appSupportedLanguages()) {
            if (other == language)
                continue;
            const QStringList theirs = lookupAppLocalizations(other).loadingMessages();
            for (int i = 0; i < 7; ++i)
                if (all[i] == theirs[i])
                    QFAIL(qPrintable(QStringLiteral("%1 message %2 equals %3's").arg(language).arg(i + 1).arg(other)));
        }
    }

    // The strict lookup has no fallback. An unsupported code and an empty one both throw, so
    // callers holding an arbitrary locale go through AppLocalizationsDelegate::resolve or
    // AppLocalizations::of, which give German instead.
    void otherLanguagesAreAProgrammingError()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppLocalizations(QStringLiteral("ja")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lookupAppLocalizations(QString()));
    }

    void delegateSupportsTheSixInCanonicalForm_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("it") << "it" << true << "it";
        QTest::newRow("pt_BR") << "pt_BR" << true << "pt_BR";
        // A supported locale comes back exactly as written, region and letter case included. Only
        // unsupported or empty input is replaced, by "de".
        QTest::newRow("EN-us") << "EN-us" << true << "EN-us";
        QTest::newRow("ca falls back to de") << "ca" << false << "de";
        QTest::newRow("ja falls back to de") << "ja" << false << "de";
        QTest::newRow("empty falls back to de") << "" << false << "de";
    }
    void delegateSupportsTheSixInCanonicalForm()
    {
        QFETCH(QString, locale);
        QFETCH(bool, supported);
        QFETCH(QString, resolved);
        QCOMPARE(AppLocalizationsDelegate::isSupported(locale), supported);
        QCOMPARE(AppLocalizationsDelegate::resolve(locale), resolved);
        QCOMPARE(AppLocalizationsDelegate::shouldReload(), false);
        // resolve keeps the spelling "EN-us", whereas localeName is a bare code, so the expected
        // value has to pass through canonicalLanguageCode first.
        QCOMPARE(AppLocalizations::of(locale).localeName(), canonicalLanguageCode(resolved));
    }

    void applicationLocaleRules_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("userLanguage");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("firstMessage");
        // Two fallbacks meet in these rows. A guest whose platform language is unsupported gets
        // "en", as with ja_JP and C. A signed-in user's language is taken as it stands, so "ca"
        // stays the locale although its messages are resolved to German.
        QTest::newRow("guest, platform it") << false << "" << "it_IT" << "it" << "Avvio motori di gioco...";
        QTest::newRow("guest, platform ja") << false << "" << "ja_JP" << "en" << "Starting game engines...";
        QTest::newRow("guest, platform pt-BR") << false << "" << "pt-BR" << "pt" << "Iniciando motores de jogo...";
        QTest::newRow("guest, platform C") << false << "" << "C" << "en" << "Starting game engines...";
        QTest::newRow("user es beats platform fr") << true << "es" << "fr_FR" << "es" << "Iniciando motores de juego...";
        QTest::newRow("user ca shows German") << true << "ca" << "es_ES" << "ca" << "Spiel-Engines werden gestartet...";
    }
    void applicationLocaleRules()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, userLanguage);
        QFETCH(QString, platform);
        QFETCH(QString, locale);
        QFETCH(QString, firstMessage);
        // The platform language is passed in as a function, so the rows do not depend on the
        // machine's own locale.
        LocaleProvider provider([platform] { return platform; });
        QSignalSpy changed(&provider, &LocaleProvider::localeChanged);
        // Guest rows make no session call before the first checks, so the provider must already
        // hold the platform's language once it is constructed.
        if (signedIn)
            provider.onSessionChanged(userLanguage);
        QCOMPARE(provider.locale(), locale);
        QCOMPARE(provider.loadingMessages().first(), firstMessage);
        // Signing out goes back to the platform's language.
        provider.onSessionChanged(std::nullopt);
        QCOMPARE(provider.locale(), LocaleProvider::computeLocale(std::nullopt, platform));
        // For "user es beats platform fr", signing in moves fr to es and signing out moves it
        // back: two signals. A guest signing out changes nothing and must cause none. New
        // signed-in rows need a user language that differs from the platform's, or the expected 2
        // no longer fits.
        QCOMPARE(changed.count(), signedIn ? 2 : 0);
    }

    void qmlSeesTheLoadingMessages()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Viremo\nQtObject { property var messages: AppLocale.loadingMessages;"
                          " property string locale: AppLocale.locale }",
                          QUrl());
        // Declared after the engine, so the object is destroyed first, while its engine still
        // exists.
        std::unique_ptr<QObject> obj(component.create());
        QVERIFY2(obj, qPrintable(component.errorString()));
        // The singleton follows the real platform, so the expected values are read from it instead
        // of being written out. The fixed count of 7 below keeps two empty lists from passing as
        // equal.
        QCOMPARE(obj->property("locale").toString(), LocaleProvider::instance().locale());
        QCOMPARE(obj->property("messages").toStringList(), LocaleProvider::instance().loadingMessages());
        QCOMPARE(obj->property("messages").toStringList().size(), 7);
    }
};

// Written out instead of QTEST_MAIN so that isolateUserDirs() runs before the application object
// and the first use of LocaleProvider::instance(). No window is shown, so QCoreApplication is
// enough.
int main(int argc, char **argv)
{
    isolateUserDirs();
    QCoreApplication app(argc, argv);
    TstAppLocalizations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_app_localizations.moc"
