#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pendra needs.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-models
  qml6-module-qtqml qml6-module-qtqml-workerscript
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  libsecret-1-dev libssl-dev gnome-keyring qcoro-qt6-dev nlohmann-json3-dev libsimdjson-dev libsqlite3-dev libsodium-dev libarchive-dev libbenchmark-dev
  minisign fonts-inter fonts-jetbrains-mono openssl procps tzdata python3 util-linux
  clang clang-format clang-tidy libclang-rt-14-dev libxcb1-dev libxcb-screensaver0-dev libxcb-shape0-dev dbus-daemon
  qt6-wayland weston xvfb x11-xkb-utils x11-xserver-utils openbox xdotool x11-utils trayer xcompmgr
  haskell-status-notifier-item-utils haskell-gtk-sni-tray-utils
  file python3-gi gir1.2-glib-2.0 desktop-file-utils xdg-utils appstream man-db librsvg2-bin at-spi2-core libglib2.0-bin systemd lintian dpkg-dev help2man
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
