/*
 * Creates, configures and destroys one libmpv player behind a shared owner. Options are set
 * between mpv_create and mpv_initialize, and one that libmpv turns down is logged and listed as
 * skipped without stopping the creation. If creating or initializing the player fails, the caller
 * still gets an object, holding an error text and no player.
 */
#include "apps/iptv_player/views/mpv/mpv_handle.h"

#include "core/log.h"
#include "core/media_engine_init.h"

#include <QMutex>
#include <QSet>
#include <mpv/client.h>

namespace {
// Each unknown option is reported once per process, not at every player creation.
bool firstReport(const QByteArray &name)
{
    // The set is shared by all calls in the process, so the lock covers both the lookup and the
    // insert.
    static QMutex mutex;
    static QSet<QByteArray> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(name))
        return false;
    reported.insert(name);
    return true;
}
} // namespace

std::shared_ptr<MpvHandle> MpvHandle::create(const MpvOptions &options, const QString &logTag)
{
    std::shared_ptr<MpvHandle> self(new MpvHandle);
    // libmpv refuses to run when numbers are formatted with a decimal comma.
    MediaEngineInit::ensureInitialized();
    mpv_handle *h = mpv_create();
    if (!h) {
        self->m_error = QStringLiteral("mpv_create failed");
        return self;
    }
    for (const MpvOption &o : options) {
        const int rc = mpv_set_option_string(h, o.name.constData(), o.value.constData());
        // An unknown name is logged once per process, while a rejected value is logged at each
        // creation; both are listed as skipped.
        if (rc == MPV_ERROR_OPTION_NOT_FOUND) {
            self->m_skipped << QString::fromUtf8(o.name);
            if (firstReport(o.name))
                Log::console(logTag + QStringLiteral("Engine option not supported, skipped: ") + QString::fromUtf8(o.name));
        } else if (rc < 0) {
            self->m_skipped << QString::fromUtf8(o.name);
            Log::console(logTag + QStringLiteral("Engine option rejected, skipped: ") + QString::fromUtf8(o.name)
                         + QStringLiteral(" (") + QString::fromUtf8(mpv_error_string(rc)) + QLatin1Char(')'));
        }
    }
    const int rc = mpv_initialize(h);
    if (rc < 0) {
        self->m_error = QStringLiteral("mpv_initialize failed: ") + QString::fromUtf8(mpv_error_string(rc));
        // self does not own h yet, so its destructor would not free it.
        mpv_terminate_destroy(h);
        return self;
    }
    self->m_handle = h;
    return self;
}

MpvHandle::~MpvHandle()
{
    if (m_handle)
        mpv_terminate_destroy(m_handle);
}
