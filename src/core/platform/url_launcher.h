#pragma once
// Opens web addresses in the system browser. Only http and https are opened: an
// address from a portal or playlist must not start a local program or open a file.
#include <QObject>
#include <QUrl>
#include <functional>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class UrlLauncher : public QObject
{
    Q_OBJECT
public:
    static UrlLauncher *instance();
    Q_INVOKABLE bool canLaunch(const QUrl &url) const;
    // True when the browser was asked to open it.
    Q_INVOKABLE bool launch(const QUrl &url);
    // Tests watch what would be opened instead of starting a browser.
    void setOpenerForTesting(std::function<bool(const QUrl &)> opener) { m_opener = std::move(opener); }

private:
    std::function<bool(const QUrl &)> m_opener;
};

// QML reaches the one app-wide instance as the singleton UrlLauncher (module Viremo).
struct UrlLauncherQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(UrlLauncher)
    QML_NAMED_ELEMENT(UrlLauncher)
    QML_SINGLETON
public:
    static UrlLauncher *create(QQmlEngine *, QJSEngine *);
};
