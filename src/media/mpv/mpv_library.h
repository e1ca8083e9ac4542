#pragma once
// libmpv, opened on first use instead of at start. It brings FFmpeg and some 160 more
// libraries (about 33 MB resident, and their start-up cost) that a user browsing lists,
// guides and the videoclub does not need until something plays; a machine without the
// library still starts and says why nothing plays.
//
// The entry points are those of <mpv/client.h> and <mpv/render.h>, resolved once, with
// the same names minus the "mpv_" prefix. Only the header is used at build time.
#include <QString>
#include <mpv/client.h>
#include <mpv/render.h>

struct MpvLibrary
{
    decltype(&::mpv_client_api_version) client_api_version = nullptr;
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_command_node_async) command_node_async = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_free_node_contents) free_node_contents = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_update) render_context_update = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;

    // Opens the library on the first call (thread-safe) and returns it; null when it
    // could not be opened or is an incompatible release (loadError() says which).
    static const MpvLibrary *load();
    static QString loadError();
    // True once load() has succeeded; nothing here opens the library.
    static bool isLoaded();

    // The library's text for an error code, or a plain one when it is not open.
    static QString errorText(int error);
};

// The opened library. Only for code that holds a player handle (which implies load()
// succeeded); everything else calls MpvLibrary::load() and checks it.
const MpvLibrary &mpvLibrary();
