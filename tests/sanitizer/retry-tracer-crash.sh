#!/bin/sh
# Runs a test program of the sanitized build. LeakSanitizer's own tracer
# sometimes dies at exit ("Tracer caught signal 11") after every test
# function has passed; that says nothing about the program, so such a run,
# and only such a run, is tried again (at most twice). Any other failure,
# and any report of AddressSanitizer, LeakSanitizer or UBSan, stands.
out=$(mktemp) || exit 1
trap 'rm -f "$out"' EXIT
try=1
while :; do
  "$@" >"$out" 2>&1
  status=$?
  cat "$out"
  [ "$status" -ne 0 ] || exit 0
  grep -q 'Tracer caught signal' "$out" || exit "$status"
  if grep -qE '^FAIL!|ERROR: (AddressSanitizer|LeakSanitizer): [a-z]|runtime error:|SUMMARY: ' "$out"; then
    exit "$status"
  fi
  [ "$try" -lt 3 ] || exit "$status"
  try=$((try + 1))
  echo "retry-tracer-crash: LeakSanitizer's tracer crashed after the test passed; run $try of 3"
done
