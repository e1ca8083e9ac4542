#pragma once
// RAII owner of one libmpv player handle: mpv_create, the creation options,
// mpv_initialize, and mpv_terminate_destroy when the last owner lets go. That last
// step waits for the player's threads to stop, so it runs on a background thread
// (whichever thread lets go: GUI or render), never on the caller's.
//
// Shared ownership (std::shared_ptr<MpvHandle>) lets a render context keep the
// handle alive until it has been freed on the render thread: libmpv requires
// mpv_render_context_free before mpv_terminate_destroy.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

struct mpv_handle;

// One creation option, declared as data with why we set it.
struct MpvOption
{
    QByteArray name;
    QByteArray value;
    const char *reason = nullptr;
};
using MpvOptions = QList<MpvOption>;

class MpvHandle
{
public:
    // Creates and initialises a handle. Options the engine does not know (the
    // option set differs between releases) are skipped, with one log line per
    // option and process, prefixed by logTag; a rejected value is logged and skipped.
    // Sets LC_NUMERIC to "C" first, which libmpv requires.
    static std::shared_ptr<MpvHandle> create(const MpvOptions &options, const QString &logTag);

    ~MpvHandle();
    MpvHandle(const MpvHandle &) = delete;
    MpvHandle &operator=(const MpvHandle &) = delete;

    // Null when creation or initialisation failed; errorString() says why.
    mpv_handle *get() const { return m_handle; }
    bool isValid() const { return m_handle != nullptr; }
    QString errorString() const { return m_error; }
    // Names of the options that were skipped at creation.
    QStringList skippedOptions() const { return m_skipped; }

private:
    MpvHandle() = default;
    mpv_handle *m_handle = nullptr;
    QString m_error;
    QStringList m_skipped;
};
