/*
 * Plays the click on the first press in the window this item belongs to. Entering a window puts an
 * event filter on it, and changing or leaving the window moves or removes that filter. The first
 * press sets the flag, queues the filter's removal and plays the click through the global
 * notifier; the flag also keeps later windows from being watched.
 */
#include "providers/audio/global_audio_unblock_wrapper.h"

#include "core/log.h"
#include "providers/audio/global_audio_notifier.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <exception>

GlobalAudioUnblockWrapper::GlobalAudioUnblockWrapper(QQuickItem *parent) : QQuickItem(parent) {}

GlobalAudioUnblockWrapper::~GlobalAudioUnblockWrapper() { watch(nullptr); }

void GlobalAudioUnblockWrapper::itemChange(ItemChange change, const ItemChangeData &data)
{
    // On leaving a window data.window is null, which takes the filter off the old one.
    if (change == ItemSceneChange)
        watch(_hasInteracted ? nullptr : data.window);
    QQuickItem::itemChange(change, data);
}

void GlobalAudioUnblockWrapper::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // The pointer clears itself when the window is destroyed, so a dead window is not touched.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool GlobalAudioUnblockWrapper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (!_hasInteracted)
            onFirstPointerDown();
        break;
    default:
        break;
    }
    return QQuickItem::eventFilter(watched, event); // never takes the event
}

void GlobalAudioUnblockWrapper::onFirstPointerDown()
{
    // Set before anything else, so another press that arrives before the queued removal does not
    // play the click again.
    _hasInteracted = true;
    // Stop watching once the event has been delivered.
    QMetaObject::invokeMethod(this, [this] { watch(nullptr); }, Qt::QueuedConnection);
    emit hasInteractedChanged();
    Log::dev(QStringLiteral("[Audio] First global interaction detected. Warmup and unlocking audio context..."));
    try {
        globalAudioProvider().playSFX(QString::fromLatin1(GlobalAudioNotifier::kClickSound));
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("[Audio] Failed global audio warmup: ") + QString::fromUtf8(e.what()));
    }
}
