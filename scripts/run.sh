#!/usr/bin/env bash
# Builds Velmora and opens its window on the embedded sample ledger.
# Extra arguments go to velmora-host (a library path, a number of calls).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

# The embedded engine keeps its lock files in FIREBIRD_LOCK. Everything that
# opens the sample ledger goes through this one folder, which the user owns.
sample=$build/sample
export FIREBIRD_LOCK=$sample/firebird-lock
mkdir -p "$FIREBIRD_LOCK"
if [ ! -f "$sample/ledger.fdb" ]; then
  bash "$here/scripts/make-sample-ledger.sh" "$sample/ledger.fdb"
fi
bash "$here/scripts/write-config.sh" "$sample/config/Velmora" "$sample/ledger.fdb"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (DISPLAY and WAYLAND_DISPLAY are not set): the window needs one." >&2
  echo "Built and ready: $build/bin/velmora-host; the tests run without a display: scripts/test.sh" >&2
  exit 1
fi
# Qt tries Wayland first where there is a compositor and falls back to X11
# (XWayland) when it cannot use it; an explicit QT_QPA_PLATFORM wins.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="wayland;xcb"
fi
XDG_CONFIG_HOME=$sample/config exec "$build/bin/velmora-host" "$@"
