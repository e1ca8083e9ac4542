#pragma once
// The channel through which the app asks the host to change its window: "setWindowTitle",
// "maximizeWindow", "toggleFullScreen". The host installs its handler under this name;
// start-up and screens invoke it.
namespace WindowChannel {

inline constexpr const char *kName = "com.quorvane.portal/window";

} // namespace WindowChannel
