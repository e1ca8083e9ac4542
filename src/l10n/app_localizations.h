#pragma once
// The six-language texts of the application locale: the splash screen's seven
// rotating loading messages. One subclass per language, each returning fixed texts.
#include <QString>
#include <QStringList>

class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;

    // The language code this set is written in ("de", "en", "es", "fr", "it" or "pt").
    virtual QString localeName() const = 0;

    virtual QString loadingMsg1() const = 0;
    virtual QString loadingMsg2() const = 0;
    virtual QString loadingMsg3() const = 0;
    virtual QString loadingMsg4() const = 0;
    virtual QString loadingMsg5() const = 0;
    virtual QString loadingMsg6() const = 0;
    virtual QString loadingMsg7() const = 0;

    // The seven messages in the order the splash screen shows them.
    QStringList loadingMessages() const;

    // The set for the view's locale: a supported language is used as is, any
    // other falls back to the first supported one, "de" (see AppLocalizationsDelegate).
    static const AppLocalizations &of(const QString &locale);
};

class AppLocalizationsDe;
class AppLocalizationsEn;
class AppLocalizationsEs;
class AppLocalizationsFr;
class AppLocalizationsIt;
class AppLocalizationsPt;

// The supported languages in the order they are declared; the first is the fallback.
const QStringList &appSupportedLanguages();

// The language part of a locale name, lower-cased: "fr_CA" -> "fr", "pt-BR" -> "pt", "ES" -> "es".
QString canonicalLanguageCode(const QString &locale);

// The set for a supported language code. Asking for any other language is a
// programming error (the delegate only asks for supported ones): it throws std::invalid_argument.
const AppLocalizations &lookupAppLocalizations(const QString &locale);

// Decides which locales the loading messages exist for and hands out their sets.
class AppLocalizationsDelegate
{
public:
    static bool isSupported(const QString &locale);
    // Synchronous: the sets are constant.
    static const AppLocalizations &load(const QString &locale) { return lookupAppLocalizations(locale); }
    static bool shouldReload() { return false; }
    // The locale the root view ends up with for a requested one: supported ones
    // as they are, anything else the first supported language, "de".
    static QString resolve(const QString &requested);
};
