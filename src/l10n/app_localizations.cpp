/*
 * Holds the loading texts in six languages and picks the set for a locale. A locale string is
 * first reduced to its bare language code; the delegate tests that code against the supported
 * list, and the lookup maps it to one shared object per language. of() joins the two steps and
 * falls back to the first listed language, while a direct lookup throws for an unknown one. A new
 * language therefore needs a class, a static object and branch in the lookup, and an entry in the
 * list.
 */
#include "l10n/app_localizations.h"

#include <QRegularExpression>
#include <stdexcept>

// German is also what users of unsupported locales see through of(), because its code comes first
// in the supported list. Like the other language classes it has no data of its own, so one const
// object can serve all callers.
class AppLocalizationsDe final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("de"); }
    QString loadingMsg1() const override { return QStringLiteral("Spiel-Engines werden gestartet..."); }
    QString loadingMsg2() const override { return QStringLiteral("3D-Audiofrequenzen werden abgestimmt..."); }
    QString loadingMsg3() const override { return QStringLiteral("Premium-Sounds werden in den RAM geladen..."); }
    QString loadingMsg4() const override { return QStringLiteral("Sichere Verbindung wird hergestellt..."); }
    QString loadingMsg5() const override { return QStringLiteral("Virtuelle Räume werden synchronisiert..."); }
    QString loadingMsg6() const override { return QStringLiteral("Premium-Avatare werden geladen..."); }
    QString loadingMsg7() const override { return QStringLiteral("Spielfeld wird vorbereitet!"); }
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("en"); }
    QString loadingMsg1() const override { return QStringLiteral("Starting game engines..."); }
    QString loadingMsg2() const override { return QStringLiteral("Tuning 3D audio frequencies..."); }
    QString loadingMsg3() const override { return QStringLiteral("Loading premium sounds to RAM..."); }
    QString loadingMsg4() const override { return QStringLiteral("Establishing secure connection..."); }
    QString loadingMsg5() const override { return QStringLiteral("Synchronizing virtual rooms..."); }
    QString loadingMsg6() const override { return QStringLiteral("Loading premium avatars..."); }
    QString loadingMsg7() const override { return QStringLiteral("Preparing the game table!"); }
};

// The third and fourth texts say a little more than the English ones: they mention a sound library
// and the server. The Portuguese set does the same.
class AppLocalizationsEs final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("es"); }
    QString loadingMsg1() const override { return QStringLiteral("Iniciando motores de juego..."); }
    QString loadingMsg2() const override { return QStringLiteral("Sintonizando frecuencias de audio 3D..."); }
    QString loadingMsg3() const override { return QStringLiteral("Cargando biblioteca de sonidos premium en RAM..."); }
    QString loadingMsg4() const override { return QStringLiteral("Estableciendo conexión segura con el servidor..."); }
    QString loadingMsg5() const override { return QStringLiteral("Sincronizando salas virtuales..."); }
    QString loadingMsg6() const override { return QStringLiteral("Cargando avatares premium..."); }
    QString loadingMsg7() const override { return QStringLiteral("¡Preparando la mesa de juego!"); }
};

class AppLocalizationsFr final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("fr"); }
    QString loadingMsg1() const override { return QStringLiteral("Démarrage des moteurs de jeu..."); }
    QString loadingMsg2() const override { return QStringLiteral("Réglage des fréquences audio 3D..."); }
    QString loadingMsg3() const override { return QStringLiteral("Chargement des sons premium en RAM..."); }
    QString loadingMsg4() const override { return QStringLiteral("Établissement d'une connexion sécurisée..."); }
    QString loadingMsg5() const override { return QStringLiteral("Synchronisation des salles virtuelles..."); }
    QString loadingMsg6() const override { return QStringLiteral("Chargement des avatars premium..."); }
    QString loadingMsg7() const override { return QStringLiteral("Préparation de la table de jeu !"); }
};

class AppLocalizationsIt final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("it"); }
    QString loadingMsg1() const override { return QStringLiteral("Avvio motori di gioco..."); }
    QString loadingMsg2() const override { return QStringLiteral("Sintonizzazione frequenze audio 3D..."); }
    QString loadingMsg3() const override { return QStringLiteral("Caricamento suoni premium in RAM..."); }
    QString loadingMsg4() const override { return QStringLiteral("Stabilendo connessione sicura..."); }
    QString loadingMsg5() const override { return QStringLiteral("Sincronizzazione stanze virtuali..."); }
    QString loadingMsg6() const override { return QStringLiteral("Caricamento avatar premium..."); }
    QString loadingMsg7() const override { return QStringLiteral("Preparando il tavolo da gioco!"); }
};

class AppLocalizationsPt final : public AppLocalizations
{
public:
    QString localeName() const override { return QStringLiteral("pt"); }
    QString loadingMsg1() const override { return QStringLiteral("Iniciando motores de jogo..."); }
    QString loadingMsg2() const override { return QStringLiteral("Sintonizando frequências de áudio 3D..."); }
    QString loadingMsg3() const override { return QStringLiteral("Carregando biblioteca de sons premium na RAM..."); }
    QString loadingMsg4() const override { return QStringLiteral("Estabelecendo conexão segura com o servidor..."); }
    QString loadingMsg5() const override { return QStringLiteral("Sincronizando salas virtuais..."); }
    QString loadingMsg6() const override { return QStringLiteral("Carregando avatares premium..."); }
    QString loadingMsg7() const override { return QStringLiteral("Preparando a mesa de jogo!"); }
};

QStringList AppLocalizations::loadingMessages() const
{
    // The order of the list is the order of the message numbers.
    return {loadingMsg1(), loadingMsg2(), loadingMsg3(), loadingMsg4(), loadingMsg5(), loadingMsg6(), loadingMsg7()};
}

// Does not reach the throw in the lookup as long as the supported list and the lookup's branches
// agree, since resolve() returns either a supported locale or the first listed code. For example
// "pt_BR" gives Portuguese and "ja" gives German. The reference stays valid until the program's
// static objects are destroyed.
const AppLocalizations &AppLocalizations::of(const QString &locale)
{
    return lookupAppLocalizations(AppLocalizationsDelegate::resolve(locale));
}

const QStringList &appSupportedLanguages()
{
    // The order matters: the first entry is the fallback that resolve() returns. Entries must be
    // lower-case bare codes, because they are compared with the output of canonicalLanguageCode().
    static const QStringList languages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                       QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pt")};
    return languages;
}

// Keeps what stands before the first separator, so "pt_BR.UTF-8" gives "pt", "de-AT" gives "de"
// and "EN" gives "en". An empty string, or one that starts with a separator, gives an empty code,
// which matches no language.
QString canonicalLanguageCode(const QString &locale)
{
    // Static so that the pattern is built only once; it covers the underscore, hyphen, dot and at
    // sign that set off region, encoding and modifier.
    static const QRegularExpression separators(QStringLiteral("[_\\-.@]"));
    return locale.section(separators, 0, 0).trimmed().toLower();
}

const AppLocalizations &lookupAppLocalizations(const QString &locale)
{
    // All six objects are created on the first call, whichever language is asked for, and later
    // calls return references to the same ones.
    static const AppLocalizationsDe de;
    static const AppLocalizationsEn en;
    static const AppLocalizationsEs es;
    static const AppLocalizationsFr fr;
    static const AppLocalizationsIt it;
    static const AppLocalizationsPt pt;
    const QString code = canonicalLanguageCode(locale);
    if (code == QLatin1String("de"))
        return de;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("es"))
        return es;
    if (code == QLatin1String("fr"))
        return fr;
    if (code == QLatin1String("it"))
        return it;
    if (code == QLatin1String("pt"))
        return pt;
    // Reached when a caller skips resolve() and passes something like "ja" or an empty string. The
    // message quotes the locale as it was given, not the reduced code.
    throw std::invalid_argument("AppLocalizations requested for unsupported locale \"" + locale.toStdString() + '"');
}

bool AppLocalizationsDelegate::isSupported(const QString &locale)
{
    // The list search is case-sensitive; "FR-ca" still passes because the code is lowered to "fr"
    // first.
    return appSupportedLanguages().contains(canonicalLanguageCode(locale));
}

QString AppLocalizationsDelegate::resolve(const QString &requested)
{
    // A supported locale comes back unchanged, region included, so callers that need the bare code
    // must still reduce it as the lookup does.
    return isSupported(requested) ? requested : appSupportedLanguages().first();
}
