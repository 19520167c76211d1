#!/usr/bin/env bash
# Installs what the Qt 5.15 and 32-bit builds need on Debian 12 (x86-64 host):
#   - Qt 5 Widgets/Charts/Sql development packages and the Firebird Qt 5 driver
#     for x86-64;
#   - the same for i386, the i386 Firebird client with its embedded engine, and
#     the i686-linux-gnu cross compilers (use cmake/toolchain-i686-linux-gnu.cmake).
# Safe to run again: does nothing when everything is installed. Never removes
# packages: it stops if apt would remove any (e.g. the x86-64 Firebird server
# or utilities).
set -euo pipefail

native=(
  build-essential cmake ninja-build
  qtbase5-dev qtbase5-private-dev libqt5charts5-dev libqt5sql5-ibase
  firebird-dev
)
# --no-install-recommends matters here: with recommends apt drops the x86-64
# firebird3.0-server and firebird3.0-utils. g++-multilib conflicts with the
# cross compilers, so it is not used.
foreign=(
  qtbase5-dev:i386 qtbase5-private-dev:i386 libqt5charts5-dev:i386 libqt5sql5-ibase:i386
  libfbclient2:i386 firebird3.0-server-core:i386
  g++-i686-linux-gnu
)

die() { echo "install-deps-legacy: $*" >&2; exit 1; }
note() { echo "install-deps-legacy: $*" >&2; }

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${native[@]}" "${foreign[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# sudo drops the environment: the setting goes on the command line, or
# debconf could stop at a question and wait.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || die "run as root, or install sudo"
  as_root=(sudo "${as_root[@]}")
fi
# wait for another apt/dpkg run instead of failing
lock_wait=900
apt_install=(apt-get -o "DPkg::Lock::Timeout=$lock_wait" install -y -q --no-install-recommends)

# dpkg itself cannot wait for its lock
dpkg_waiting() {
  local out i
  for ((i = 0; i < lock_wait / 5; i++)); do
    if out=$("${as_root[@]}" dpkg "$@" 2>&1); then
      printf '%s\n' "$out"
      return 0
    fi
    grep -q 'locked by another process' <<<"$out" || { printf '%s\n' "$out" >&2; return 1; }
    sleep 5
  done
  printf '%s\n' "$out" >&2
  return 1
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  note "enabling the i386 architecture"
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get -o "DPkg::Lock::Timeout=$lock_wait" update -q

# Refuse a plan that removes anything.
plan=$(apt-get -s install --no-install-recommends "${missing[@]}" 2>&1) ||
  die "apt cannot satisfy: ${missing[*]}"$'\n'"$plan"
removals=$(grep '^Remv ' <<<"$plan" || true)
[ -z "$removals" ] || die "apt would remove packages, not going on:"$'\n'"$removals"

# libib-util:i386 and libib-util:amd64 are both Multi-Arch: same but ship
# different /usr/share/lintian/overrides/libib-util, so dpkg refuses to unpack
# the second one. Install it by hand without that file.
if ! installed libib-util:i386 && installed libib-util:amd64 &&
  grep -q '^Inst libib-util:i386 ' <<<"$plan"; then
  note "installing libib-util:i386 without its lintian override"
  version=$(dpkg-query -W -f='${Version}' libib-util:amd64)
  "${as_root[@]}" "${apt_install[@]}" libc6:i386
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # let apt's sandbox user write the download
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$tmp"; fi
  (cd "$tmp" && apt-get download -q "libib-util:i386=$version")
  dpkg_waiting --path-exclude=/usr/share/lintian/overrides/libib-util -i "$tmp"/libib-util_*_i386.deb ||
    die "cannot install libib-util:i386"
fi

"${as_root[@]}" "${apt_install[@]}" "${missing[@]}"

for p in "${native[@]}" "${foreign[@]}"; do
  installed "$p" || die "$p is still not installed"
done
