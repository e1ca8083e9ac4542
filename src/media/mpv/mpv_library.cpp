/*
 * Finds libmpv with dlopen and fills a table of function pointers, at most once per process. The
 * first load() runs openLibrary() under a once-flag and later calls just read the outcome, so a
 * failure stays final until the program restarts. The table, the error text and the success flag
 * share one function-local static. mpvLibrary() hands out that same table without looking at the
 * flag, so its callers depend on an earlier successful load().
 */
#include "media/mpv/mpv_library.h"

#include <QByteArray>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace {
// The release this program was built against names its library by the API's major
// version ("libmpv.so.2" for 2.x); the unversioned name is the development link.
const char *const kCandidates[] = {"libmpv.so.2", "libmpv.so"};

struct LoadState
{
    MpvLibrary library;
    QString error;
    // Written with release order after the table is filled and read with acquire order, so a
    // thread that sees true also sees the finished pointers.
    std::atomic<bool> loaded{false};
};

LoadState &state()
{
    static LoadState s;
    return s;
}

template<typename Fn>
bool resolve(void *handle, const char *name, Fn &slot, QString &missing)
{
    slot = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!slot)
        missing = QString::fromLatin1(name);
    return slot != nullptr;
}

void openLibrary(LoadState &s)
{
    void *handle = nullptr;
    QString reason;
    for (const char *name : kCandidates) {
        // Never unloaded: players live until the process ends.
        handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
        // dlerror() describes the latest failure, so the text for the first, versioned name is
        // kept and a later candidate does not replace it.
        if (reason.isEmpty())
            reason = QString::fromLocal8Bit(dlerror());
    }
    if (!handle) {
        s.error = QStringLiteral("libmpv could not be loaded: ") + reason;
        return;
    }
    MpvLibrary &l = s.library;
    QString missing;
    bool ok = true;
// The member name gives the symbol: create becomes "mpv_create". resolve() stands to the left of
// && so that it still runs after an earlier miss; with several symbols absent, the message names
// the last one.
#define VIREMO_MPV_RESOLVE(member) ok = resolve(handle, "mpv_" #member, l.member, missing) && ok
    VIREMO_MPV_RESOLVE(client_api_version);
    VIREMO_MPV_RESOLVE(create);
    VIREMO_MPV_RESOLVE(initialize);
    VIREMO_MPV_RESOLVE(terminate_destroy);
    VIREMO_MPV_RESOLVE(set_option_string);
    VIREMO_MPV_RESOLVE(error_string);
    VIREMO_MPV_RESOLVE(set_wakeup_callback);
    VIREMO_MPV_RESOLVE(wait_event);
    VIREMO_MPV_RESOLVE(command_async);
    VIREMO_MPV_RESOLVE(command_node_async);
    VIREMO_MPV_RESOLVE(set_property_async);
    VIREMO_MPV_RESOLVE(get_property);
    VIREMO_MPV_RESOLVE(free_node_contents);
    VIREMO_MPV_RESOLVE(observe_property);
    VIREMO_MPV_RESOLVE(request_log_messages);
    VIREMO_MPV_RESOLVE(render_context_create);
    VIREMO_MPV_RESOLVE(render_context_set_update_callback);
    VIREMO_MPV_RESOLVE(render_context_update);
    VIREMO_MPV_RESOLVE(render_context_render);
    VIREMO_MPV_RESOLVE(render_context_free);
#undef VIREMO_MPV_RESOLVE
    if (!ok) {
        s.error = QStringLiteral("libmpv lacks ") + missing;
        return;
    }
    // Same major version as the header: the structures and calls above mean the same.
    const unsigned long version = l.client_api_version();
    // The major number sits above the low 16 bits: 0x20003 is API 2.3, and shifting it right by 16
    // leaves 2. A differing minor number is accepted.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16)) {
        s.error = QStringLiteral("libmpv API %1.%2 is not the %3.x this program was built for")
                      .arg(version >> 16)
                      .arg(version & 0xffff)
                      .arg(MPV_CLIENT_API_VERSION >> 16);
        return;
    }
    s.loaded.store(true, std::memory_order_release);
}
} // namespace

const MpvLibrary *MpvLibrary::load()
{
    static std::once_flag once;
    LoadState &s = state();
    std::call_once(once, [&s] { openLibrary(s); });
    return s.loaded.load(std::memory_order_acquire) ? &s.library : nullptr;
}

QString MpvLibrary::loadError()
{
    // Makes the text available even when nobody has tried to load yet. It is empty after a
    // success.
    load();
    return state().error;
}

bool MpvLibrary::isLoaded()
{
    return state().loaded.load(std::memory_order_acquire);
}

QString MpvLibrary::errorText(int error)
{
    if (isLoaded())
        return QString::fromUtf8(state().library.error_string(error));
    return QStringLiteral("error %1").arg(error);
}

const MpvLibrary &mpvLibrary()
{
    return state().library;
}
