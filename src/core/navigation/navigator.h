#pragma once
// The app's one navigator (the global navigatorKey). It keeps the stack of routes;
// the root view's StackView mirrors it through the *Requested signals and reports
// each created page back with attachPage, so that Back can ask the top page
// whether it may close (a page defines `function willPop()` returning false to refuse).
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>
#include <QVector>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class Navigator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit Navigator(QObject *parent = nullptr);

    // The process-wide navigator, made on first use and never replaced.
    static Navigator *navigatorKey();

    int depth() const { return int(m_entries.size()); }
    QUrl topScreen() const { return m_entries.isEmpty() ? QUrl() : m_entries.last().screen; }
    QQuickItem *topPage() const { return m_entries.isEmpty() ? nullptr : m_entries.last().page.data(); }

    // Opens the screen that the route factory gives for the name.
    Q_INVOKABLE void pushNamed(const QString &routeName, const QVariantMap &properties = {});
    Q_INVOKABLE void push(const QUrl &screen, const QVariantMap &properties = {});
    // Replaces the top route.
    Q_INVOKABLE void pushReplacement(const QUrl &screen, const QVariantMap &properties = {});
    // Replaces every route with one screen (fading it in over fadeMs when given).
    Q_INVOKABLE void pushAndRemoveAll(const QUrl &screen, const QVariantMap &properties = {}, int fadeMs = 0);
    // Closes the top route unconditionally (a screen closing itself); never the last one.
    Q_INVOKABLE bool pop();
    // Back: pops the top route only if it agrees; the last route always stays.
    Q_INVOKABLE bool maybePop();
    // The StackView reports the page it created for the route at `index`.
    Q_INVOKABLE void attachPage(int index, QQuickItem *page);

signals:
    void depthChanged();
    void pushRequested(const QUrl &screen, const QVariantMap &properties);
    void replaceRequested(const QUrl &screen, const QVariantMap &properties);
    void replaceAllRequested(const QUrl &screen, const QVariantMap &properties, int fadeMs);
    void popRequested();

private:
    struct Entry
    {
        QUrl screen;
        QPointer<QQuickItem> page;
    };
    QVector<Entry> m_entries;
};

// QML reaches the one app-wide instance as the singleton Navigator (module Viremo).
struct NavigatorQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON
public:
    static Navigator *create(QQmlEngine *, QJSEngine *);
};
