#pragma once
// The application locale: the signed-in user's language, else the platform's
// language when it is one of the six the app speaks, else "en". The root view and
// the splash screen read it; it is recomputed whenever the user session changes.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class LocaleProvider : public QObject
{
    Q_OBJECT
    // The application locale (a language code; a signed-in user's value is taken as it is).
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    // The locale the views end up with: unsupported languages fall back to "de".
    Q_PROPERTY(QString resolvedLocale READ resolvedLocale NOTIFY localeChanged)
    // The splash screen's seven loading messages in the resolved locale.
    Q_PROPERTY(QStringList loadingMessages READ loadingMessages NOTIFY localeChanged)

public:
    using LocaleNameSource = std::function<QString()>;

    // platformLocaleName answers the platform's current locale name ("fr_CA");
    // by default the system locale.
    explicit LocaleProvider(LocaleNameSource platformLocaleName = {}, QObject *parent = nullptr);

    // The process-wide provider (created on first read).
    static LocaleProvider &instance();

    // The rule itself: a signed-in user's language wins whatever its value;
    // otherwise the platform language when supported, else "en".
    static QString computeLocale(const std::optional<QString> &signedInUserLanguage, const QString &platformLocaleName);

    QString locale() const { return m_locale; }
    QString resolvedLocale() const;
    QStringList loadingMessages() const;

    // Called by the user session on every change of its state: the language of the
    // signed-in user, or nothing when nobody is signed in.
    void onSessionChanged(const std::optional<QString> &signedInUserLanguage);

signals:
    void localeChanged();

private:
    void recompute();

    LocaleNameSource m_platformLocaleName;
    std::optional<QString> m_userLanguage;
    QString m_locale;
};

// QML reaches the one app-wide instance as the singleton AppLocale (module Viremo).
struct LocaleProviderQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(LocaleProvider)
    QML_NAMED_ELEMENT(AppLocale)
    QML_SINGLETON
public:
    static LocaleProvider *create(QQmlEngine *, QJSEngine *);
};

// The provider the root view watches.
LocaleProvider &localeProvider();
