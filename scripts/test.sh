#!/usr/bin/env bash
# Builds Velmora and runs every test, under a virtual display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build "$build"
cd "$build"
# -noreset: an X server whose last client leaves resets itself and drops
# the clients that connect meanwhile; the test programs come and go side
# by side, and on a busy machine one of them then finds no display.
xvfb-run -a -s "-noreset -screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)" "$@"
