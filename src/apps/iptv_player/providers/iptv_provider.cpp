/*
 * Builds the shared IptvNotifier on first use and hands the same object to C++ and QML, marked
 * C++-owned so the QML engine never deletes it.
 */
#include "apps/iptv_player/providers/iptv_provider.h"

#include "apps/iptv_player/providers/iptv_notifier.h"

#include <QJSEngine>
#include <QQmlEngine>

IptvNotifier &iptvProvider()
{
    static IptvNotifier *notifier = new IptvNotifier();
    return *notifier;
}

IptvNotifier *IptvNotifierQmlSingleton::create(QQmlEngine *, QJSEngine *)
{
    IptvNotifier *notifier = &iptvProvider();
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}
