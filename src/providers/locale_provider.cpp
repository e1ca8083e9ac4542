/*
 * Chooses the application's language code from the signed-in user, else from the platform, else
 * English. The constructor and each session change go through recompute(), which stores the result
 * and signals only a real change.
 */
#include "providers/locale_provider.h"

#include "l10n/app_localizations.h"

#include <QJSEngine>
#include <QLocale>
#include <QQmlEngine>

namespace {
const QStringList kPlatformLanguages{QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"),
                                     QStringLiteral("de"), QStringLiteral("pt"), QStringLiteral("it")};

} // namespace

LocaleProvider::LocaleProvider(LocaleNameSource platformLocaleName, QObject *parent)
    : QObject(parent), m_platformLocaleName(std::move(platformLocaleName))
{
    if (!m_platformLocaleName)
        m_platformLocaleName = [] { return QLocale::system().name(); };
    // Fills m_locale before anyone can read it; no user is known yet, so the platform decides.
    recompute();
}

LocaleProvider &LocaleProvider::instance()
{
    static LocaleProvider provider;
    return provider;
}

LocaleProvider &localeProvider() { return LocaleProvider::instance(); }

QString LocaleProvider::computeLocale(const std::optional<QString> &signedInUserLanguage, const QString &platformLocaleName)
{
    // The user's language is taken as it is, without a look at the platform list.
    if (signedInUserLanguage)
        return *signedInUserLanguage;
    const QString platform = canonicalLanguageCode(platformLocaleName);
    // A platform set to Japanese, which is not in the list, gives "en".
    return kPlatformLanguages.contains(platform) ? platform : QStringLiteral("en");
}

QString LocaleProvider::resolvedLocale() const { return AppLocalizationsDelegate::resolve(m_locale); }

QStringList LocaleProvider::loadingMessages() const { return AppLocalizations::of(m_locale).loadingMessages(); }

void LocaleProvider::onSessionChanged(const std::optional<QString> &signedInUserLanguage)
{
    m_userLanguage = signedInUserLanguage;
    recompute();
}

void LocaleProvider::recompute()
{
    const QString next = computeLocale(m_userLanguage, m_platformLocaleName());
    // A session publishes several states in a row, and those that leave the language alone stop
    // here.
    if (next == m_locale)
        return;
    m_locale = next;
    emit localeChanged();
}

LocaleProvider *LocaleProviderQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    LocaleProvider *provider = &LocaleProvider::instance();
    // The provider is a static object, so the QML engine must never delete it.
    QJSEngine::setObjectOwnership(provider, QJSEngine::CppOwnership);
    return provider;
}
