#pragma once
// What the full-screen local viewers (video, picture, slideshow) share: the overlay
// controls that hide by themselves, the immersive system UI while the page shows
// (edge-to-edge again when it closes), the wake lock of the pages that play, and
// leaving the page once.
//
// Opening (componentComplete): immersive mode, the 4 s hide timer, the wake lock.
// Closing (dispose, also run by the destructor): no timer survives, edge-to-edge,
// the wake lock released. Every way out passes here: Escape, the back button, an
// error, or the navigator dropping the page.
#include "apps/iptv_player/screens/local/local_overlay_controls.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class LocalFullScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LocalOverlayControls *controls READ controls CONSTANT)
public:
    ~LocalFullScreenState() override;

    LocalOverlayControls *controls() const { return m_controls; }
    bool isMounted() const { return m_mounted; }
    // Mounted and not yet disposed.
    bool isOpen() const { return m_mounted && !m_disposed; }
    bool keepsDisplayAwake() const { return m_keepsDisplayAwake; }

    void classBegin() override {}
    void componentComplete() override { mount(); }
    void mount();
    // Idempotent; the view calls it as soon as its page leaves the stack.
    Q_INVOKABLE void dispose();
    // Pops this page once, and only while it is still the top route (an error that
    // arrives while the page is already leaving must not close the page below).
    Q_INVOKABLE void close();

protected:
    LocalFullScreenState(bool keepsDisplayAwake, QObject *parent);
    virtual void onMount() {}
    virtual void onDispose() {}

private:
    LocalOverlayControls *m_controls;
    const bool m_keepsDisplayAwake;
    bool m_mounted = false;
    bool m_disposed = false;
    bool m_closing = false;
    int m_routeDepth = 0;
};
