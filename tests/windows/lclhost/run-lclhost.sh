#!/usr/bin/env bash
# Drives the Object Pascal host (lclhost.exe) under Wine with real clicks
# and keys on the X display (xdotool), as a user would:
#   two rounds of: click the host's button; our window opens; click the
#   host's button again (it must not start a second call); optionally run a
#   Query and copy the grid; Escape; the call returns 0 and the host checks
#   its floating-point state and EZeroDivide. Then the host closes itself:
#   exit code 0, no FAIL line, exactly two calls, no crash dialog.
#
#   run-lclhost.sh APP_FOLDER WINDOWS_APP_FOLDER
# APP_FOLDER holds Velmora.dll, its deploy folder and lclhost.exe (the Linux
# path); WINDOWS_APP_FOLDER is the same folder as the program sees it
# (C:\Velmora). DISPLAY, WINEPREFIX and the rest of Wine's environment are
# set by the caller.
#
# The Query step runs when VELMORA_WINDOWS_CLIENT names a 32-bit Windows
# Firebird client library and VELMORA_WINDOWS_CONFIG a folder with
# dbxconnections.ini and dbxdrivers.ini for a server the Linux side reaches
# too: the client is put into APP_FOLDER under the name VendorLib gives, the
# two files beside it, and the grid's amounts for VELMORA_WINDOWS_PERIOD
# (default 2026/03) must equal isql's sums on the same database.
set -euo pipefail
app=$1
winapp=$2
log=$app/lclhost.log
period=${VELMORA_WINDOWS_PERIOD:-2026/03}
caption='月營收費用分析圖'

fail() { echo "lclhost: FAIL $*" >&2; failed=1; }
note() { echo "lclhost: $*" >&2; }
failed=

# Waits up to SECONDS for a line of the host's log matching the pattern.
wait_log() {
  local pattern=$1 limit=$2 i
  for ((i = 0; i < limit * 10; ++i)); do
    grep -qE "$pattern" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
our_window() { xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n1; }
wait_window() {
  local want=$1 limit=$2 i
  for ((i = 0; i < limit * 10; ++i)); do
    if [ "$want" = shown ] && [ -n "$(our_window)" ]; then return 0; fi
    if [ "$want" = gone ] && [ -z "$(our_window)" ]; then return 0; fi
    sleep 0.1
  done
  return 1
}
# (Without --sync: it waits for a motion that never comes when the pointer
# is already there. The server handles the move before the click anyway.)
click_host_button() { xdotool mousemove "$button_x" "$button_y" click 1; }

# --- the Query step's set-up ----------------------------------------------------------
query=
if [ -n "${VELMORA_WINDOWS_CLIENT:-}" ] || [ -n "${VELMORA_WINDOWS_CONFIG:-}" ]; then
  [ -f "${VELMORA_WINDOWS_CLIENT:-}" ] || { echo "lclhost: VELMORA_WINDOWS_CLIENT is no file" >&2; exit 2; }
  [ -f "${VELMORA_WINDOWS_CONFIG:-}/dbxconnections.ini" ] && [ -f "$VELMORA_WINDOWS_CONFIG/dbxdrivers.ini" ] ||
    { echo "lclhost: VELMORA_WINDOWS_CONFIG has no dbxconnections.ini and dbxdrivers.ini" >&2; exit 2; }
  ini_value() { tr -d '\r' <"$1" | sed -n "s/^$2=//Ip" | head -n1; }
  vendor=$(ini_value "$VELMORA_WINDOWS_CONFIG/dbxdrivers.ini" VendorLib)
  client=$app/${vendor:-$(basename "$VELMORA_WINDOWS_CLIENT")}
  # The folder's own files come back afterwards, and the client goes.
  saved=$(mktemp -d)
  for f in dbxconnections.ini dbxdrivers.ini; do [ ! -f "$app/$f" ] || cp "$app/$f" "$saved/"; done
  trap 'cp "$saved"/*.ini "$app/" 2>/dev/null || true; rm -rf "$saved" "$client"' EXIT
  cp "$VELMORA_WINDOWS_CONFIG/dbxconnections.ini" "$VELMORA_WINDOWS_CONFIG/dbxdrivers.ini" "$app/"
  cp "$VELMORA_WINDOWS_CLIENT" "$client"
  connections=$VELMORA_WINDOWS_CONFIG/dbxconnections.ini
  database=$(ini_value "$connections" Database)
  # The expected amounts, class by class, as the grid copies them.
  expected=$(printf '%s\n' "SET HEADING OFF;" \
    "SELECT c.code, COALESCE((SELECT SUM(R_AMOUNT) FROM ACC_MAST WHERE SUBSTRING(ACC_DATE FROM 1 FOR 7) = '$period'" \
    "  AND SUBSTRING(ACC_NO FROM 1 FOR 1) = c.code), 0) FROM (SELECT '4' AS code FROM RDB\$DATABASE" \
    "  UNION ALL SELECT '5' FROM RDB\$DATABASE UNION ALL SELECT '6' FROM RDB\$DATABASE" \
    "  UNION ALL SELECT '7' FROM RDB\$DATABASE UNION ALL SELECT '8' FROM RDB\$DATABASE) c;" |
    isql-fb -q -user "$(ini_value "$connections" User_Name)" -password "$(ini_value "$connections" Password)" \
      "$database" | awk 'NF == 2 { printf "%s %.2f\n", $1, $2 }')
  [ "$(wc -l <<<"$expected")" -eq 5 ] || { echo "lclhost: isql gave no sums for $period: $expected" >&2; exit 2; }
  query=1
  note "Query step on: $period on $database through $vendor"
fi

# --- the host -------------------------------------------------------------------------
rm -f "$log"
(cd "$app" && exec timeout 180 wine "$winapp\\lclhost.exe" "$winapp\\lclhost.log" 2 </dev/null >"$app/lclhost.out" 2>&1) &
host=$!
wait_log '^button ' 60 || { fail "the host's window did not come up"; kill "$host" 2>/dev/null; wait "$host"; exit 1; }
read -r _ button_x button_y < <(grep -m1 '^button ' "$log" | tr -d '\r')
note "host button at $button_x,$button_y"

for round in 1 2; do
  click_host_button
  wait_log "^call $round\b" 20 || { fail "round $round: the click started no call"; break; }
  wait_window shown 30 || { fail "round $round: our window did not appear"; break; }
  # The host's form is disabled behind ours: this click must start nothing.
  click_host_button
  sleep 1
  if [ -n "$query" ] && [ "$round" = 1 ]; then
    # The cursor starts in the year box.
    xdotool type --delay 50 "${period%%/*}"
    xdotool key Tab
    xdotool type --delay 50 "${period#*/}"
    xdotool key Return
    sleep 5
    # Tab past the button into the grid, which copies itself with Ctrl+C.
    xdotool key Tab Tab ctrl+c
    sleep 1
  fi
  xdotool key Escape
  if ! wait_log "^returned $round " 30; then
    # A message box has our caption too.
    boxes=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | wc -l)
    hint=
    [ "$boxes" -le 1 ] || hint=" ($boxes windows titled $caption: a message box is open)"
    fail "round $round: Escape did not end the call$hint"
    break
  fi
  wait_window gone 10 || fail "round $round: our window is still shown"
  if [ "$round" = 1 ]; then
    # A refused click must not be waiting to start a call once ours ends.
    sleep 2
    ! grep -qE '^call 2\b' "$log" || fail "a second call started without a click"
  fi
done

# A round that went wrong leaves the host waiting: end it.
if [ -n "$failed" ]; then
  sleep 2
  kill "$host" 2>/dev/null || true
fi
rc=0
wait "$host" || rc=$?
tr -d '\r' <"$log" | sed 's/^/  lclhost: /' >&2
[ "$rc" -eq 0 ] || fail "the host exited with $rc"
grep -q '^FAIL' "$log" && fail "the host's own checks failed"
[ "$(grep -c '^call ' "$log")" -eq 2 ] || fail "$(grep -c '^call ' "$log") calls, not 2"
[ "$(grep -c '^returned [12] 0' "$log")" -eq 2 ] || fail "ShowDlg did not return 0 twice"
grep -q '^done 0' "$log" || fail "the host did not close cleanly"
[ -z "$(xdotool search --name 'Program Error' 2>/dev/null)" ] || fail "Wine shows a crash dialog"
if [ -n "$query" ]; then
  # clipboard 1 類號\t類別\t金額|4\t營業收入\t1449607.39|...
  got=$(grep -m1 '^clipboard 1 ' "$log" | tr -d '\r' | cut -d' ' -f3- | tr '|' '\n' | tail -n +2 |
    awk -F'\\\\t' 'NF >= 3 { printf "%s %.2f\n", $1, $3 }')
  [ "$got" = "$expected" ] || fail "the grid's amounts for $period:"$'\n'"$got"$'\n'"isql's:"$'\n'"$expected"
fi
[ -z "$failed" ] || exit 1
note "passed"
