#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # client libraries
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-webengine-dev
  libcurl4-openssl-dev libicu-dev libsodium-dev libsecret-1-dev
  # reference back end
  libcpp-httplib-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # running windows without a display; Chinese glyphs in screenshots
  xvfb xauth fonts-noto-cjk
  # X server checks in window tests; a private session bus (notifications, password key)
  libxcb1-dev dbus-daemon
  # pressing the line-change hotkey on a private X server in tests
  xdotool
  # network tests
  iproute2 procps fping
  # route table over rtnetlink
  libmnl-dev
  # dialling real servers: pppd, the PPTP helper and the userspace L2TP daemon
  ppp pptp-linux xl2tpd
  # .deb packages and their checks: dependencies, unit, menu entry, AppStream metadata
  dpkg-dev systemd desktop-file-utils appstream lintian
  # fuzz targets: clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
