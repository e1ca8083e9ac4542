#pragma once
// The player screen's own UI language ("es", "en", "fr" or "de"), kept under
// "iptv_lang" and independent of the application locale. Its tr() looks texts up
// in the four-language table.
#include "apps/iptv_player/providers/iptv_translations.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <QtQml/qqml.h>

// QObject's static tr(const char *) would win overload resolution over ours for
// string literals (tr("sidebar_exit") would silently return the key), so this class
// leaves Qt's translation helpers out: Qt's own translation is not used here.
#pragma push_macro("QT_TR_FUNCTIONS")
#undef QT_TR_FUNCTIONS
#define QT_TR_FUNCTIONS

class QJSEngine;
class QQmlEngine;

class IptvLocaleNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ state NOTIFY stateChanged)

public:
    using LocaleNameSource = std::function<QString()>;

    // Starts in "es" and at once loads the stored language (or the system's).
    // systemLocaleName answers the process's locale name ("fr_CA"); by default the system locale.
    explicit IptvLocaleNotifier(LocaleNameSource systemLocaleName = {}, QObject *parent = nullptr);

    // The process-wide notifier, created on first read.
    static IptvLocaleNotifier &instance();

    QString state() const { return m_state; }

    // A language outside the four changes nothing and stores nothing.
    Q_INVOKABLE void setLanguage(const QString &language);

    QString tr(const QString &key, const IptvTranslations::Args &args) const;
    // From QML: tr("key") or tr("key", {category: "Deportes"}).
    Q_INVOKABLE QString tr(const QString &key, const QJSValue &args) const;
    Q_INVOKABLE QString tr(const QString &key) const { return tr(key, IptvTranslations::Args{}); }

    // The process's locale mapped to a UI language: en*, fr*, de* as such, anything else "es".
    static QString detectSystemLanguage(const QString &localeName);

    // A QML binding that calls tr() (here or through a view's helper) is evaluated again when
    // the language changes, as if it had read `language`: the engines that run such bindings
    // are known here. The singleton's engine is added by itself; a harmless repeat is ignored.
    void translateFor(QQmlEngine *engine);

signals:
    void stateChanged();

private:
    void _loadLanguage();
    void setState(const QString &language);
    // Inside a binding's evaluation: the binding now depends on `language`.
    void captureLanguageRead() const;

    LocaleNameSource m_systemLocaleName;
    QList<QPointer<QQmlEngine>> m_engines;
    QString m_state = QStringLiteral("es");
};

// QML reaches the one app-wide instance as the singleton IptvLocale (module Viremo).
struct IptvLocaleNotifierQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(IptvLocaleNotifier)
    QML_NAMED_ELEMENT(IptvLocale)
    QML_SINGLETON
public:
    static IptvLocaleNotifier *create(QQmlEngine *, QJSEngine *);
};

#pragma pop_macro("QT_TR_FUNCTIONS")

// The provider the player screen watches.
IptvLocaleNotifier &iptvLocaleProvider();
