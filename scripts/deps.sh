#!/usr/bin/env bash
# Installs what the build, the tests and the app need on Debian 12.
# One list for `make run`, `make test` and CI. Only missing packages are fetched.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config make
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qttest
  qcoro-qt6-dev qtkeychain-qt6-dev
  libmpv-dev libprotobuf-dev protobuf-compiler libplist-dev libqrencode-dev libgl-dev
  fonts-inter fonts-noto-color-emoji
  fonts-material-design-icons-iconfont
  xvfb xauth openbox xdotool ffmpeg mpv curl python3 iproute2 openssl dbus
  qt6-webengine-dev qml6-module-qtwebengine
  # The desktop's own file and folder dialogs where the session offers the portal.
  qt6-xdgdesktopportal-platformtheme
  qt6-image-formats-plugins
)
# `make fuzz` only: libFuzzer and AddressSanitizer builds need clang and its runtime.
if [ "${VIREMO_FUZZ_DEPS:-0}" = 1 ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
  $SUDO apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

# Node packages (test peers: fake receivers, mDNS responder, playlist checkers;
# benchmark peers) are installed again whenever their lock file changes.
for dir in tests/peers bench/peers; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.viremo-lock-stamp"
  want="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" > "$stamp"
  fi
done
