#pragma once
// In-process stand-in for a named platform method channel: the native side
// installs a handler under the channel's name, the app invokes methods by name
// with arguments and gets a success value, an error (code, message, details)
// or "not implemented". Replies are delivered asynchronously, as across a real
// platform boundary.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

struct MethodCallResult
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant value;
    QString errorCode;
    QString errorMessage;
    QVariant errorDetails;

    static MethodCallResult success(const QVariant &v = {}) { return {Kind::Success, v, {}, {}, {}}; }
    static MethodCallResult error(const QString &code, const QString &message, const QVariant &details = {})
    {
        return {Kind::Error, {}, code, message, details};
    }
    static MethodCallResult notImplemented() { return {Kind::NotImplemented, {}, {}, {}, {}}; }
    bool isSuccess() const { return kind == Kind::Success; }
};

using MethodCallHandler = std::function<MethodCallResult(const QString &method, const QVariant &arguments)>;

class MethodChannelRegistry
{
public:
    static MethodChannelRegistry &instance();
    // Installs (or, with an empty handler, removes) the handler of a channel.
    void setHandler(const QString &channel, MethodCallHandler handler);
    bool hasHandler(const QString &channel) const;
    // Runs the handler at once (tests, the native side itself). A channel without handler
    // answers "not implemented".
    MethodCallResult invokeNow(const QString &channel, const QString &method, const QVariant &arguments = {});

private:
    QHash<QString, MethodCallHandler> m_handlers;
};

// The app's side of one channel.
class MethodChannel
{
public:
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }
    // Invokes the method; the reply arrives on the event loop through `reply` (may be empty).
    void invokeMethod(const QString &method, const QVariant &arguments = {},
                      std::function<void(const MethodCallResult &)> reply = {}) const;

private:
    QString m_name;
};
