#!/usr/bin/env bash
# Builds Velmora with AddressSanitizer, LeakSanitizer and UBSan in
# build-asan and runs every test under a virtual display, with
# AddressSanitizer and UBSan everywhere and the leak check in the tests that
# call ShowDlg over and over (tests/CMakeLists.txt says why). Any sanitizer
# report fails the test it occurs in; leaks inside Qt, fontconfig and
# Firebird are suppressed by tests/sanitizer/lsan.supp (reasons there).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build-asan

bash "$here/scripts/install-deps.sh"
# -g1 (line tables) is what the sanitizers' reports need, as in scripts/test.sh.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DBUILD_TESTING=ON \
  -DVELMORA_SANITIZE=ON >/dev/null
cmake --build "$build"
# The leak check is on only where tests/CMakeLists.txt says (the reason there).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitizer/ubsan.supp
cd "$build"
# -noreset: as in scripts/test.sh.
xvfb-run -a -s "-noreset -screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)" "$@"
