/*
 * Shows libmpv's picture in a Qt Quick item by rendering into a framebuffer object. The item lives
 * on the GUI thread and chooses the player; its renderer works on the scene graph's render thread
 * and owns the libmpv render context. The player's handle reaches the renderer in synchronize(),
 * and news travels back as queued calls through a relay whose mutex guards the pointer to the
 * item. The player is told that its surface is settled once context creation has been tried, or
 * once it is known that no OpenGL renderer will exist.
 */
#include "media/mpv_video_item.h"

#include "media/mpv/mpv_engine.h"
#include "media/mpv/mpv_library.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {
// libmpv asks for OpenGL functions by name while the context is created, which needs a current
// OpenGL context on the calling thread; without one the answer is null.
void *getProcAddress(void *, const char *name)
{
    QOpenGLContext *ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void *>(ctx->getProcAddress(name)) : nullptr;
}

class MpvVideoRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvVideoRenderer(std::shared_ptr<MpvFrameRelay> relay) : m_relay(std::move(relay)) {}
    ~MpvVideoRenderer() override { releaseContext(); }

    // Qt blocks the GUI thread during this call, so the item can be read here without a lock.
    // render() runs later without that protection and uses the copied handle.
    void synchronize(QQuickFramebufferObject *item) override
    {
        m_wanted = static_cast<MpvVideoItem *>(item)->currentHandle();
    }

    void render() override
    {
        // A render context belongs to one player, so a changed handle means freeing the old
        // context first. Clearing the flag lets the new player report its own first frame.
        if (m_wanted != m_handle) {
            releaseContext();
            m_handle = m_wanted;
            m_firstFrameShown = false;
        }
        // After a failed creation m_ctx stays null, so the next render() tries again and the item
        // is painted black meanwhile.
        if (m_handle && !m_ctx)
            createContext();
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (!m_ctx) {
            QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
            f->glClearColor(0, 0, 0, 1);
            f->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // The flags tell whether a new frame is due. Rendering follows in either case, because Qt
        // may ask for a repaint, after a resize for instance, with no new frame.
        const uint64_t flags = mpvLibrary().render_context_update(m_ctx);
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpvLibrary().render_context_render(m_ctx, params);
        // libmpv changes OpenGL state that Qt Quick relies on; without the reset, the rest of the
        // scene could be drawn wrongly.
        QQuickOpenGLUtils::resetOpenGLState();
        if ((flags & MPV_RENDER_UPDATE_FRAME) && !m_firstFrameShown) {
            m_firstFrameShown = true;
            m_relay->post("onFrameShown", qulonglong(m_handle->get()));
        }
    }

private:
    // libmpv may call this from any of its threads and forbids calling its API from inside, so it
    // does no more than queue a repaint.
    static void onUpdate(void *ctx) { static_cast<MpvFrameRelay *>(ctx)->post("update"); }

    void createContext()
    {
        if (!m_handle->isValid())
            return;
        mpv_opengl_init_params gl{&getProcAddress, nullptr};
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpvLibrary().render_context_create(&m_ctx, m_handle->get(), params) < 0) {
            m_ctx = nullptr;
        } else {
            // libmpv gets a bare pointer to the relay. It stays valid because releaseContext()
            // frees the context while m_relay is still held.
            mpvLibrary().render_context_set_update_callback(m_ctx, &MpvVideoRenderer::onUpdate, m_relay.get());
        }
        // Whether or not a context could be made, the player may now open its file.
        m_relay->post("onContextReady", qulonglong(m_handle->get()));
    }

    // On the render thread, before the handle can be destroyed.
    void releaseContext()
    {
        // The order is required: libmpv wants the render context gone before its player is
        // destroyed, and dropping the handle below may release the last reference.
        if (m_ctx) {
            mpvLibrary().render_context_free(m_ctx);
            m_ctx = nullptr;
        }
        m_handle.reset();
    }

    std::shared_ptr<MpvFrameRelay> m_relay;
    std::shared_ptr<MpvHandle> m_wanted;
    std::shared_ptr<MpvHandle> m_handle;
    mpv_render_context *m_ctx = nullptr;
    bool m_firstFrameShown = false;
};
} // namespace

// The lock is held until the call is queued, so the item cannot be destroyed between the null
// check and invokeMethod(). The queued call then runs on the item's own thread. "update" takes no
// argument, hence its own branch.
void MpvFrameRelay::post(const char *method, qulonglong arg)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!item)
        return;
    if (qstrcmp(method, "update") == 0)
        QMetaObject::invokeMethod(item, "update", Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(item, method, Qt::QueuedConnection, Q_ARG(qulonglong, arg));
}

MpvVideoItem::MpvVideoItem(QQuickItem *parent) : QQuickFramebufferObject(parent), m_relay(std::make_shared<MpvFrameRelay>())
{
    m_relay->item = this;
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(false);
}

MpvVideoItem::~MpvVideoItem()
{
    // Waits for a post() in progress; later posts find null and do nothing, even if the renderer
    // outlives the item.
    std::lock_guard<std::mutex> lock(m_relay->mutex);
    m_relay->item = nullptr;
}

void MpvVideoItem::setSource(QObject *source)
{
    // A null source or an object of another type gives null here, which detaches the current
    // player.
    auto *engine = qobject_cast<MpvEngine *>(source);
    if (engine == m_source)
        return;
    m_source = engine;
    emit sourceChanged();
    settleWithoutRenderer();
    update();
}

std::shared_ptr<MpvHandle> MpvVideoItem::currentHandle() const
{
    return m_source && m_source->isValid() ? m_source->handle() : nullptr;
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const { return new MpvVideoRenderer(m_relay); }

void MpvVideoItem::onContextReady(qulonglong handle)
{
    // The call was queued, so the source may have changed since. Comparing the handle's address,
    // passed as a number, keeps a late message from settling a different player.
    if (m_source && m_source->isValid() && qulonglong(m_source->handle()->get()) == handle)
        m_source->markSurfaceSettled();
}

void MpvVideoItem::onFrameShown(qulonglong handle)
{
    // A renderer made anew for the same player reports its first frame again; the remembered
    // handle limits the signal to one for a run of equal reports.
    if (m_firstFrameReportedFor == handle)
        return;
    m_firstFrameReportedFor = handle;
    emit firstFrameRendered();
}

void MpvVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    // The source may be set before the item is in a window, when settleWithoutRenderer() returns
    // without effect. Entering a scene gives it another chance.
    if (change == ItemSceneChange)
        settleWithoutRenderer();
}

// Without an OpenGL scene graph no render context can ever exist: let the
// player open its file anyway (sound, subtitles and the rest keep working).
void MpvVideoItem::settleWithoutRenderer()
{
    if (!m_source || !window())
        return;
    if (window()->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL)
        m_source->markSurfaceSettled();
}
