#!/usr/bin/env bash
# Builds Velmora and runs every test, under a virtual display.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build

bash "$here/scripts/install-deps.sh"
# Line tables only (-g1): enough for a backtrace, and full debug info was
# a third of the build's time.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build"
cd "$build"
# -noreset: an X server whose last client leaves resets itself and drops
# the clients that connect meanwhile; the test programs come and go side
# by side, and on a busy machine one of them then finds no display.
xvfb-run -a -s "-noreset -screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)" "$@"
