#!/usr/bin/env bash
# Installs every Debian package the build, the sample ledger, the tests and
# the other scripts need, through sudo when not run as root.
# Safe to run again: does nothing when everything is installed.
set -euo pipefail

packages=(
  build-essential binutils cmake ninja-build pkg-config procps
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-charts-dev libxkbcommon-dev libqt6sql6-ibase qt6-qpa-plugins libgl-dev
  qt6-wayland
  firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
  fontconfig fonts-noto-cjk fonts-dejavu-core
  # Fonts users have: Nimbus Sans (what fontconfig gives for "Arial" when it
  # is present) and Liberation, the metric stand-ins for Windows' fonts. The
  # window is tested with each of them (tests/CMakeLists.txt).
  fonts-urw-base35 fonts-liberation
  xvfb xauth xdotool
  # The screen-reader test: Orca, its speech through speech-dispatcher to
  # ALSA's null device, on a private D-Bus session and accessibility bus.
  orca speech-dispatcher speech-dispatcher-audio-plugins at-spi2-core dbus python3-pyatspi
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# sudo drops the environment: the setting goes on the command line, or
# debconf would stop at the Firebird package's question for a SYSDBA password.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: run as root, or install sudo" >&2; exit 1; }
  as_root=(sudo "${as_root[@]}")
fi
# Wait for another apt or dpkg run rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=900)

echo "install-deps: installing ${missing[*]}" >&2
"${as_root[@]}" "${apt[@]}" update -q
"${as_root[@]}" "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
