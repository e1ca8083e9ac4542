/*
 * Changes the route list first and then emits the matching request signal, so a directly connected
 * slot already sees the new top route. A new entry starts without a page; attachPage fills it in
 * later, and maybePop consults it before handing over to pop.
 */
#include "core/navigation/navigator.h"

#include "core/navigation/route_factory.h"

#include <QMetaMethod>
#include <QJSEngine>

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator *Navigator::navigatorKey()
{
    static Navigator *key = new Navigator();
    return key;
}

void Navigator::pushNamed(const QString &routeName, const QVariantMap &properties)
{
    push(RouteFactory::screenFor(routeName), properties);
}

void Navigator::push(const QUrl &screen, const QVariantMap &properties)
{
    m_entries.append({screen, {}});
    emit pushRequested(screen, properties);
    emit depthChanged();
}

void Navigator::pushReplacement(const QUrl &screen, const QVariantMap &properties)
{
    // With no last entry to overwrite, the call becomes a push, which also announces the new
    // depth. A true replacement keeps the depth, so it emits no depthChanged.
    if (m_entries.isEmpty()) {
        push(screen, properties);
        return;
    }
    m_entries.last() = {screen, {}};
    emit replaceRequested(screen, properties);
}

void Navigator::pushAndRemoveAll(const QUrl &screen, const QVariantMap &properties, int fadeMs)
{
    m_entries = {{screen, {}}};
    emit replaceAllRequested(screen, properties, fadeMs);
    emit depthChanged();
}

bool Navigator::pop()
{
    if (m_entries.size() <= 1)
        return false;
    m_entries.removeLast();
    emit popRequested();
    emit depthChanged();
    return true;
}

bool Navigator::maybePop()
{
    if (m_entries.size() <= 1)
        return false;
    // Null when no page was attached or it has since been destroyed; the route then closes without
    // being asked.
    if (QQuickItem *page = m_entries.last().page) {
        const QMetaObject *mo = page->metaObject();
        const int idx = mo->indexOfMethod("willPop()");
        if (idx >= 0) {
            QVariant agreed;
            mo->method(idx).invoke(page, Qt::DirectConnection, Q_RETURN_ARG(QVariant, agreed));
            // A willPop that returns nothing leaves the value invalid, which counts as consent.
            if (agreed.isValid() && !agreed.toBool())
                return false;
        }
    }
    return pop();
}

void Navigator::attachPage(int index, QQuickItem *page)
{
    if (index >= 0 && index < m_entries.size())
        m_entries[index].page = page;
}

Navigator *NavigatorQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = Navigator::navigatorKey();
    // Otherwise the QML engine would own the singleton and delete it, leaving navigatorKey's
    // static pointer dangling.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}
