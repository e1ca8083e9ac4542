#include "media/mpv/mpv_handle.h"

#include "core/log.h"
#include "media/media_engine_init.h"
#include "media/mpv/mpv_library.h"

#include <QMutex>
#include <QSet>
#include <condition_variable>
#include <deque>
#include <mpv/client.h>
#include <mutex>
#include <thread>

namespace {
// Each unknown option is reported once per process, not at every player creation.
bool firstReport(const QByteArray &name)
{
    static QMutex mutex;
    static QSet<QByteArray> reported;
    QMutexLocker lock(&mutex);
    if (reported.contains(name))
        return false;
    reported.insert(name);
    return true;
}

// mpv_terminate_destroy waits until the player has stopped its own threads (network
// reads, decoders, the sound device): tens of milliseconds, more under load, and a
// multi-view screen stops four players at once. One background thread does it, in
// the order handles are let go; the process waits for it at exit.
class HandleReaper
{
public:
    static HandleReaper &instance()
    {
        static HandleReaper reaper;
        return reaper;
    }

    void destroy(mpv_handle *handle)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.push_back(handle);
        }
        m_wake.notify_one();
    }

    ~HandleReaper()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

private:
    HandleReaper() : m_thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || !m_pending.empty(); });
            if (m_pending.empty())
                return; // quitting with nothing left
            mpv_handle *h = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            mpvLibrary().terminate_destroy(h);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<mpv_handle *> m_pending;
    bool m_quit = false;
    std::thread m_thread; // last: starts once the members it uses exist
};
} // namespace

std::shared_ptr<MpvHandle> MpvHandle::create(const MpvOptions &options, const QString &logTag)
{
    std::shared_ptr<MpvHandle> self(new MpvHandle);
    // libmpv refuses to run when numbers are formatted with a decimal comma.
    MediaEngineInit::ensureInitialized();
    if (!MpvLibrary::load()) {
        self->m_error = MpvLibrary::loadError();
        return self;
    }
    mpv_handle *h = mpvLibrary().create();
    if (!h) {
        self->m_error = QStringLiteral("mpv_create failed");
        return self;
    }
    for (const MpvOption &o : options) {
        const int rc = mpvLibrary().set_option_string(h, o.name.constData(), o.value.constData());
        if (rc == MPV_ERROR_OPTION_NOT_FOUND) {
            self->m_skipped << QString::fromUtf8(o.name);
            if (firstReport(o.name))
                Log::console(logTag + QStringLiteral("Engine option not supported, skipped: ") + QString::fromUtf8(o.name));
        } else if (rc < 0) {
            self->m_skipped << QString::fromUtf8(o.name);
            Log::console(logTag + QStringLiteral("Engine option rejected, skipped: ") + QString::fromUtf8(o.name)
                         + QStringLiteral(" (") + MpvLibrary::errorText(rc) + QLatin1Char(')'));
        }
    }
    const int rc = mpvLibrary().initialize(h);
    if (rc < 0) {
        self->m_error = QStringLiteral("mpv_initialize failed: ") + MpvLibrary::errorText(rc);
        mpvLibrary().terminate_destroy(h);
        return self;
    }
    self->m_handle = h;
    return self;
}

MpvHandle::~MpvHandle()
{
    if (m_handle)
        HandleReaper::instance().destroy(m_handle);
}
