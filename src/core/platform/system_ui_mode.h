#pragma once
// The system UI mode a full-screen page asks for: immersive (bars hidden, they come
// back for a moment on a swipe) while it shows, edge-to-edge when it closes.
// On the desktop there are no system bars to hide: the requests are recorded and
// change nothing (the window keeps its state; only the player screen's full-screen
// toggle changes the window).
#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

class SystemUiMode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode NOTIFY modeChanged)
public:
    static inline const QString kImmersiveSticky = QStringLiteral("immersiveSticky");
    static inline const QString kEdgeToEdge = QStringLiteral("edgeToEdge");

    static SystemUiMode *instance();

    Q_INVOKABLE void requestImmersiveSticky() { record(kImmersiveSticky); }
    Q_INVOKABLE void requestEdgeToEdge() { record(kEdgeToEdge); }

    // The last mode asked for (edge-to-edge at start), and the latest requests in order.
    QString mode() const { return m_mode; }
    QStringList requests() const { return m_requests; }
    void clearRequestsForTesting() { m_requests.clear(); }

signals:
    void modeChanged();

private:
    void record(const QString &mode);

    static constexpr int kKeptRequests = 64;
    QString m_mode = kEdgeToEdge;
    QStringList m_requests;
};

// QML reaches the one app-wide instance as the singleton SystemUiMode (module Viremo).
struct SystemUiModeQmlSingleton
{
    Q_GADGET
    QML_FOREIGN(SystemUiMode)
    QML_NAMED_ELEMENT(SystemUiMode)
    QML_SINGLETON
public:
    static SystemUiMode *create(QQmlEngine *, QJSEngine *);
};
