#pragma once
// A Qt Quick item that shows one libmpv player's picture through libmpv's
// OpenGL render API. The window must use the OpenGL scene graph
// (QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL) before any window).
//
// The render context lives on the render thread: it is created at the first
// frame after a source is set, and freed there (when the source changes or the
// item goes) before the handle it shares can be destroyed. The item never takes
// keyboard focus.
#include "apps/iptv_player/views/mpv/mpv_engine.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>
#include <mutex>
#include <QtQml/qqmlregistration.h>



// Lets libmpv's update callback (any thread) reach the item only while it lives.
struct MpvFrameRelay
{
    std::mutex mutex;
    QQuickItem *item = nullptr;
    // Posts a queued call of the item's method by name; nothing once the item is gone.
    void post(const char *method, qulonglong arg = 0);
};

class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    QObject *source() const { return m_source; }
    void setSource(QObject *source);

    Renderer *createRenderer() const override;

    // Read by the renderer while the GUI thread is blocked in synchronize.
    std::shared_ptr<MpvHandle> currentHandle() const;
    std::shared_ptr<MpvFrameRelay> relay() const { return m_relay; }

signals:
    void sourceChanged();
    // The first picture of the current source reached the screen.
    void firstFrameRendered();

private slots:
    void onContextReady(qulonglong handle);
    void onFrameShown(qulonglong handle);

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void settleWithoutRenderer();

    QPointer<MpvEngine> m_source;
    std::shared_ptr<MpvFrameRelay> m_relay;
    qulonglong m_firstFrameReportedFor = 0;
};
