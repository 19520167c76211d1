#!/usr/bin/env bash
# Builds Velmora with Qt 5.15 and runs every test, twice: as x86-64 code in
# build-qt5/ and as 32-bit i386 code (the cross toolchain, the i386 Qt 5 and
# the i386 Firebird client with its embedded engine) in build-i386/.
# Arguments go to ctest in both legs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

die() { echo "test-legacy: $*" >&2; exit 1; }

bash "$here/scripts/install-deps.sh"
bash "$here/scripts/install-deps-legacy.sh"

# -noreset: as in scripts/test.sh.
xvfb() { xvfb-run -a -s "-noreset -screen 0 1600x1200x24" "$@"; }

# leg NAME BUILD-DIR LIBRARY-ARCH CMAKE-ARGS...: configure, build and test one leg
leg() {
  local name=$1 build=$2 arch=$3
  shift 3
  local start=$SECONDS
  # -g1: as in scripts/test.sh.
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DVELMORA_QT_MAJOR=5 "$@" >/dev/null
  grep -qx "Qt5Widgets_DIR:PATH=/usr/lib/$arch/cmake/Qt5Widgets" "$build/CMakeCache.txt" ||
    die "$name: the build did not pick the $arch Qt 5: $(grep '^Qt[56]Widgets_DIR' "$build/CMakeCache.txt")"
  cmake --build "$build"
  local built=$SECONDS
  if [ "$name" = i386 ]; then
    check_32bit "$build"
  fi
  (cd "$build" && xvfb ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}")
  timings+=("$name: build $((built - start)) s, tests $((SECONDS - built)) s")
}

# Everything the i386 leg produced must be 32-bit x86, and its tests must
# run on the 32-bit embedded engine, not find a 64-bit one somewhere.
check_32bit() {
  local build=$1 f out
  local outputs=("$build/bin/libVelmora.so" "$build/bin/velmora-host")
  while IFS= read -r f; do outputs+=("$f"); done < <(find "$build/tests" -maxdepth 1 -type f -name 'tst_*' -perm -u+x)
  [ ${#outputs[@]} -gt 2 ] || die "i386: no test programs in $build/tests"
  # readelf comes with binutils, which the build needs anyway.
  for f in "${outputs[@]}"; do
    out=$(LC_ALL=C readelf -h "$f" 2>&1 | sed -n 's/^ *\(Class\|Machine\): *//p' | paste -sd ' ')
    [ "$out" = "ELF32 Intel 80386" ] || die "i386: $f is not 32-bit x86: ${out:-not ELF}"
  done
  echo "test-legacy: ${#outputs[@]} outputs of the i386 build are ELF32 Intel 80386"
  out=$(cd "$build" && FIREBIRD_LOCK="$build/test-firebird-lock" VELMORA_TOOLS_FIREBIRD_LOCK="$build/test-firebird-lock-tools" QT_QPA_PLATFORM=offscreen \
    LD_DEBUG=files ./tests/tst_sqlconnection 2>&1 >/dev/null | grep -o '/[^ ]*/libEngine12\.so' | sort -u)
  [ "$out" = /usr/lib/i386-linux-gnu/firebird/3.0/plugins/libEngine12.so ] ||
    die "i386: the tests did not load the i386 embedded engine (loaded: ${out:-none})"
  echo "test-legacy: the i386 tests run on $out"
}

ctest_args=("$@")
timings=()
total=$SECONDS
leg qt5 "$here/build-qt5" x86_64-linux-gnu
leg i386 "$here/build-i386" i386-linux-gnu -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-linux-gnu.cmake"
printf 'test-legacy: %s\n' "${timings[@]}" "all: $((SECONDS - total)) s"
