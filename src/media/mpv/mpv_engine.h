#pragma once
// One libmpv player seen from the Qt event loop.
//
// Threading: an engine lives on the GUI thread, beside the views it feeds, and
// several run at once (a multi-view screen has four). libmpv decodes, reads the
// network and renders on its own threads; on the GUI thread an engine only makes
// calls that never wait for the player's core: asynchronous commands and
// property writes, draining events without waiting, and reading the values it
// observes (observedValue), which arrive as events. The one waiting read,
// property(), is for tests and one-off diagnostics, never for a view's timer.
// Creation (mpv_initialize) runs on the caller's thread; the final teardown
// (mpv_terminate_destroy) does not (see MpvHandle).
// libmpv calls its wake-up callback from its own threads; the callback only
// posts a queued call to this object's thread, which then drains every pending
// event with mpv_wait_event(handle, 0). All signals are emitted on the thread
// that owns this object. The client API is never called from the callback.
//
// Usage:
//   MpvEngine engine(MpvEngine::headlessOptions() + myOptions, "[My Tag] ");
//   if (!engine.isValid()) ...                       // errorString()
//   engine.observe(MpvNames::Duration);              // -> propertyChanged("duration", 12.3)
//   engine.observe(MpvNames::TimePos, 250);          // at most one signal per 250 ms
//   engine.requestLogMessages("error");              // -> logMessage(prefix, level, text)
//   engine.command({"loadfile", url, "replace"});    // asynchronous -> commandFinished(id, err)
//   engine.setProperty(MpvNames::Pause, false);      // asynchronous
//   engine.observedValue(MpvNames::Duration);        // last observed value, no wait
//   engine.property(MpvNames::TimePos);              // synchronous read (tests, diagnostics)
//
// Headless use (tests, global audio): options vo=null / ao=null, or vid=no for
// audio-only players. Video on screen: vo=libmpv plus a render context
// (see MpvVideoItem), which shares the handle through handle().
#include "media/mpv/mpv_handle.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <atomic>
#include <memory>

class MpvEngine : public QObject
{
    Q_OBJECT
public:
    explicit MpvEngine(const MpvOptions &options, const QString &logTag, QObject *parent = nullptr);
    // Stops playback and lets go of the handle; the handle itself is destroyed
    // once a render context that shares it has been freed too.
    ~MpvEngine() override;

    // Options for a player without any audio or video device.
    static MpvOptions headlessOptions();

    bool isValid() const { return m_handle && m_handle->isValid(); }
    QString errorString() const { return m_handle ? m_handle->errorString() : QString(); }
    QStringList skippedOptions() const { return m_handle ? m_handle->skippedOptions() : QStringList(); }
    std::shared_ptr<MpvHandle> handle() const { return m_handle; }

    // Asynchronous command (positional arguments or a named-argument map).
    // Returns the id that commandFinished reports, 0 when it could not be sent.
    quint64 command(const QVariant &args);
    // Asynchronous property write.
    quint64 setProperty(const char *name, const QVariant &value);
    // Synchronous property read; an invalid variant when unavailable. It waits
    // for the player's core, which can be busy opening a stream: not for views.
    QVariant property(const char *name) const;
    // The latest value libmpv reported for an observed property (before any
    // coalescing of the signal); an invalid variant until the first report or
    // while the property is unavailable.
    QVariant observedValue(const char *name) const { return m_observed.value(QByteArray(name)); }

    // Observes a property; changes arrive as propertyChanged. With minIntervalMs
    // > 0, changes are coalesced: at most one signal per interval, always
    // ending with the latest value.
    void observe(const char *name, int minIntervalMs = 0);
    // Delivers engine log messages of this level and above ("error", "warn", ...).
    void requestLogMessages(const char *minLevel);

    // Players with vo=libmpv show no picture unless the render context exists
    // before a file is opened: the render item reports it here (or that it can
    // never exist, e.g. without OpenGL), and openers wait for isSurfaceSettled().
    void markSurfaceSettled();
    bool isSurfaceSettled() const { return m_surfaceSettled; }

signals:
    void propertyChanged(const QByteArray &name, const QVariant &value);
    void logMessage(const QString &prefix, const QString &level, const QString &text);
    void fileStarted();
    void fileLoaded();
    // reason: mpv_end_file_reason; error: mpv_error (0 without error).
    void fileEnded(int reason, int error);
    void playbackRestarted();
    void commandFinished(quint64 id, int error);
    void shutdown();
    void surfaceSettled();

private:
    static void onWakeup(void *ctx);
    void drainEvents();
    void handleEvent(const struct mpv_event *event);
    void deliverProperty(const QByteArray &name, const QVariant &value);
    void flushThrottled();

    struct Throttle
    {
        int intervalMs = 0;
        QElapsedTimer lastEmit;
        bool pending = false;
        QVariant pendingValue;
    };

    std::shared_ptr<MpvHandle> m_handle;
    QString m_logTag;
    std::atomic<bool> m_wakeupPending{false};
    quint64 m_nextId = 1;
    QHash<QByteArray, Throttle> m_throttles;
    QHash<QByteArray, QVariant> m_observed;
    QTimer m_throttleTimer;
    bool m_surfaceSettled = false;
};
