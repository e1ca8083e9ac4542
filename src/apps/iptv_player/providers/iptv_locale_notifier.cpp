#include "apps/iptv_player/providers/iptv_locale_notifier.h"

#include "core/preferences.h"

#include <QJSEngine>
#include <QJSValueIterator>
#include <QLocale>
#include <QQmlEngine>

namespace {
const QString kLangKey = PreferenceKeys::language;

} // namespace

IptvLocaleNotifier::IptvLocaleNotifier(LocaleNameSource systemLocaleName, QObject *parent)
    : QObject(parent), m_systemLocaleName(std::move(systemLocaleName))
{
    if (!m_systemLocaleName)
        m_systemLocaleName = [] { return QLocale::system().name(); };
    // The store is read from memory, so the stored language is in force before the first view reads it.
    _loadLanguage();
}

IptvLocaleNotifier &IptvLocaleNotifier::instance()
{
    static IptvLocaleNotifier notifier;
    return notifier;
}

IptvLocaleNotifier &iptvLocaleProvider() { return IptvLocaleNotifier::instance(); }

QString IptvLocaleNotifier::detectSystemLanguage(const QString &localeName)
{
    const QString name = localeName.toLower();
    for (const char *code : {"en", "fr", "de"})
        if (name.startsWith(QLatin1String(code)))
            return QString::fromLatin1(code);
    return QStringLiteral("es");
}

void IptvLocaleNotifier::_loadLanguage()
{
    const std::optional<QString> stored = Preferences::instance().getString(kLangKey);
    if (stored && IptvTranslations::languages().contains(*stored)) {
        setState(*stored);
        return;
    }
    // A stored value outside the four stays stored; the system language applies.
    setState(detectSystemLanguage(m_systemLocaleName()));
}

void IptvLocaleNotifier::setLanguage(const QString &language)
{
    if (!IptvTranslations::languages().contains(language))
        return;
    setState(language);
    // A failed write (logged by the store) keeps the new language for this run.
    Preferences::instance().setString(kLangKey, language);
}

void IptvLocaleNotifier::setState(const QString &language)
{
    if (language == m_state)
        return;
    m_state = language;
    emit stateChanged();
}

QString IptvLocaleNotifier::tr(const QString &key, const IptvTranslations::Args &args) const
{
    captureLanguageRead();
    return IptvTranslations::translate(m_state, key, args);
}

void IptvLocaleNotifier::translateFor(QQmlEngine *engine)
{
    m_engines.removeIf([](const QPointer<QQmlEngine> &known) { return known.isNull(); });
    if (engine && !m_engines.contains(engine))
        m_engines.append(engine);
}

void IptvLocaleNotifier::captureLanguageRead() const
{
    // A call from C++ outside any binding captures nothing: the engine has no binding open.
    static const QMetaProperty language = staticMetaObject.property(staticMetaObject.indexOfProperty("language"));
    for (const QPointer<QQmlEngine> &engine : m_engines)
        if (engine)
            engine->captureProperty(const_cast<IptvLocaleNotifier *>(this), language);
}

QString IptvLocaleNotifier::tr(const QString &key, const QJSValue &args) const
{
    IptvTranslations::Args ordered;
    if (args.isObject()) {
        // Object members in the order they were written.
        QJSValueIterator it(args);
        while (it.hasNext()) {
            it.next();
            ordered.append({it.name(), it.value().toString()});
        }
    }
    return tr(key, ordered);
}

IptvLocaleNotifier *IptvLocaleNotifierQmlSingleton::create(QQmlEngine *engine, QJSEngine *)
{
    IptvLocaleNotifier *notifier = &IptvLocaleNotifier::instance();
    notifier->translateFor(engine);
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}
