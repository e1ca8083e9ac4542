/*
 * Maps channel names to handlers and runs them on request. MethodChannel holds only a name:
 * invokeMethod() queues the call on the event loop, where invokeNow() finds the handler and its
 * result goes to the reply.
 */
#include "core/platform/method_channel.h"

#include <QCoreApplication>
#include <QTimer>

MethodChannelRegistry &MethodChannelRegistry::instance()
{
    static MethodChannelRegistry registry;
    return registry;
}

void MethodChannelRegistry::setHandler(const QString &channel, MethodCallHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool MethodChannelRegistry::hasHandler(const QString &channel) const { return m_handlers.contains(channel); }

MethodCallResult MethodChannelRegistry::invokeNow(const QString &channel, const QString &method, const QVariant &arguments)
{
    const auto it = m_handlers.constFind(channel);
    if (it == m_handlers.cend())
        return MethodCallResult::notImplemented();
    return (*it)(method, arguments);
}

void MethodChannel::invokeMethod(const QString &method, const QVariant &arguments,
                                 std::function<void(const MethodCallResult &)> reply) const
{
    // A copy, because the MethodChannel may be gone when the timer fires.
    const QString channel = m_name;
    // The handler is looked up when the timer fires, so one installed after this call returns can
    // still serve it.
    QTimer::singleShot(0, QCoreApplication::instance(), [channel, method, arguments, reply] {
        const MethodCallResult result = MethodChannelRegistry::instance().invokeNow(channel, method, arguments);
        if (reply)
            reply(result);
    });
}
